/*
 * Provides undo and redo both for the workspace's history and for the focused text field's own
 * typing, reached from a context menu, from shortcuts bound on a scope widget, and from an
 * application-wide event filter. Workspace history always goes through replay(), which asks the
 * provider to undo or redo and then shows a toast on the anchor's overlay host. Field history goes
 * through replayInField(), which runs the field's own undo or redo as a callback handed to
 * provider.replayInField(). The shortcuts try the focused field first and fall back to the
 * workspace. The event filter decides, per key event, whether a text field keeps the undo keys or
 * lets them reach those shortcuts.
 */
#include "shell/history_actions.h"

#include "core/models/hangul.h"
#include "core/providers/workspace_provider.h"
#include "overlay/overlay_host.h"
#include "theme/icons.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

namespace ondrel {

namespace {

// How long the undo and redo toasts stay up, in milliseconds.
constexpr int kToastMs = 2500;

// The provider returns the label of the change it replayed, or nothing when there was none, and in
// that case no toast is shown.
void replay(WorkspaceProvider& provider, QWidget* anchor, bool undoing)
{
    const std::optional<QString> label = undoing ? provider.undo() : provider.redo();
    if (!label)
        return;
    // The change has already been applied at this point, so a null anchor or a window with no
    // overlay host only skips the toast.
    OverlayHost* host = anchor ? OverlayHost::of(anchor) : nullptr;
    if (!host)
        return;
    // A change with an empty label falls back to a generic word, so the particle is always
    // attached to some noun.
    const QString what = withObjectParticle(label->isEmpty() ? QStringLiteral("변경") : *label);
    host->showToast(what + (undoing ? QStringLiteral(" 취소했습니다") : QStringLiteral(" 다시 실행했습니다")),
                    undoing ? QStringLiteral("실행 취소") : QStringLiteral("다시 실행"),
                    OverlayHost::ToastKind::success, kToastMs);
}

} // namespace

void undoLastChange(WorkspaceProvider& provider, QWidget* anchor)
{
    replay(provider, anchor, true);
}

void redoLastChange(WorkspaceProvider& provider, QWidget* anchor)
{
    replay(provider, anchor, false);
}

void addHistoryActions(QMenu* menu, WorkspaceProvider& provider, QWidget* anchor, const QColor& iconColor)
{
    // The action may fire after the anchor is gone. The QPointer turns null then, and the deferred
    // call checks it before replaying.
    QPointer<QWidget> guard(anchor);
    // The action's slot holds the provider by reference, so the provider must outlive every action
    // added here.
    auto add = [&](Glyph glyph, const QString& text, const char* name, QKeySequence keys, bool enabled, bool undoing) {
        QAction* a = menu->addAction(glyphIcon(glyph, 16, iconColor), text);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        a->setShortcutVisibleInContextMenu(true);
        a->setShortcutContext(Qt::WidgetShortcut); // a hint: the main screen owns the keys
        a->setEnabled(enabled);
        // The replay is deferred by a zero-length timer, so it runs after the menu's own trigger
        // handling has returned rather than inside it.
        QObject::connect(a, &QAction::triggered, anchor, [&provider, guard, undoing] {
            QTimer::singleShot(0, guard, [&provider, guard, undoing] {
                if (guard)
                    replay(provider, guard, undoing);
            });
        });
    };
    // The enabled state is read once, while the menu is built, from canUndo() and canRedo().
    add(Glyph::undo, QStringLiteral("실행 취소"), "undoAction", QKeySequence(Qt::CTRL | Qt::Key_Z), provider.canUndo(),
        true);
    add(Glyph::redo, QStringLiteral("다시 실행"), "redoAction", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
        provider.canRedo(), false);
}

namespace {

// The field that edits text at the keyboard focus `widget`, looking into a graphics view's focused
// proxy; null when the focus is not in one.
QWidget* textField(QWidget* widget)
{
    if (auto* view = qobject_cast<QGraphicsView*>(widget)) {
        QGraphicsItem* item = view->scene() ? view->scene()->focusItem() : nullptr;
        auto* proxy = item && item->isWidget() ? qgraphicsitem_cast<QGraphicsProxyWidget*>(item) : nullptr;
        // For a proxied form, focusWidget() is the child inside it that holds the focus, such as
        // one of its line edits.
        widget = proxy && proxy->widget() ? proxy->widget()->focusWidget() : nullptr;
    }
    if (!widget)
        return nullptr;
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        return line->isReadOnly() ? nullptr : widget;
    if (auto* text = qobject_cast<QTextEdit*>(widget))
        return text->isReadOnly() ? nullptr : widget;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        return plain->isReadOnly() ? nullptr : widget;
    // An editable combo box is answered with its line edit, which holds the undo history; a
    // non-editable one has no typing to take back.
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    // A spin box keeps its typing, and the undo of it, in a line edit of its own.
    return qobject_cast<QAbstractSpinBox*>(widget) ? widget->findChild<QLineEdit*>() : nullptr;
}

// The undo stack of the text field `field`, when it keeps one.
QTextDocument* fieldDocument(QWidget* field)
{
    if (auto* text = qobject_cast<QTextEdit*>(field))
        return text->document();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        return plain->document();
    return nullptr;
}

// A line edit keeps its own undo stack, while both text edit kinds keep theirs in their document.
// Any other widget has nothing to replay.
bool fieldCanReplay(QWidget* field, bool undoing)
{
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return undoing ? line->isUndoAvailable() : line->isRedoAvailable();
    QTextDocument* doc = fieldDocument(field);
    return doc && (undoing ? doc->isUndoAvailable() : doc->isRedoAvailable());
}

// Text fields claim the undo keys before any shortcut sees them, whether or not they have anything
// to take back. This gives the keys up for a field with nothing of its own, so the workspace's
// shortcut gets them; a field with something of its own replays it through the workspace, so its
// typing and the undo of it stay one step.
class FieldHistoryPassThrough : public QObject
{
public:
    FieldHistoryPassThrough(WorkspaceProvider& provider, QObject* owner) : QObject(owner), m_provider(provider) {}

protected:
    // The filter is installed on the application, so it sees every object's events. Only the two
    // key event types and widgets pass the first check, and Ctrl+Y counts as redo, as in
    // bindHistoryKeys().
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) ||
            !watched->isWidgetType())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeyCombination combination = key->keyCombination();
        const bool undoing = combination == QKeyCombination(Qt::CTRL, Qt::Key_Z);
        const bool redoing = combination == QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z) ||
                             combination == QKeyCombination(Qt::CTRL, Qt::Key_Y);
        if (!undoing && !redoing)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        QWidget* field = textField(widget);
        if (!field)
            return false;
        const bool fieldHasSome = fieldCanReplay(field, undoing);
        // On a KeyPress, a field with history of its own is replayed through the workspace and the
        // event is eaten, so the field's own handler does not undo a second time. A field without
        // history gets the key back.
        if (event->type() == QEvent::KeyPress)
            return fieldHasSome && replayInField(m_provider, widget, undoing);
        // Leaving the override alone lets the field accept it and keep the key.
        if (fieldHasSome)
            return false;
        // Ignoring the override and filtering it out keeps the field from claiming the key, so
        // shortcut matching goes on to the window's shortcuts.
        event->ignore();
        return true;
    }

private:
    // Held by reference, so the provider must outlive this filter, which lives as long as its
    // owner.
    WorkspaceProvider& m_provider;
};

} // namespace

// The field is found again from the focus widget and checked before anything runs. The field's
// undo or redo is passed as a callback to provider.replayInField(), and true is returned once it
// has been handed over.
bool replayInField(WorkspaceProvider& provider, QWidget* widget, bool undoing)
{
    QWidget* field = textField(widget);
    if (!field || !fieldCanReplay(field, undoing))
        return false;
    provider.replayInField([&] {
        if (auto* line = qobject_cast<QLineEdit*>(field))
            undoing ? line->undo() : line->redo();
        else if (QTextDocument* doc = fieldDocument(field))
            undoing ? doc->undo() : doc->redo();
    });
    return true;
}

// Each shortcut is parented to the scope and is active while the focus is anywhere inside it. The
// provider is captured by reference and must outlive the scope.
void bindHistoryKeys(WorkspaceProvider& provider, QWidget* scope)
{
    auto bind = [&](QKeySequence keys, bool undoing) {
        auto* shortcut = new QShortcut(keys, scope);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, scope, [&provider, scope, undoing] {
            // The focus at the moment of activation, not the scope, picks the field. A field with
            // nothing to replay falls through to the workspace, whose toast is anchored on the
            // scope.
            if (!replayInField(provider, QApplication::focusWidget(), undoing))
                replay(provider, scope, undoing);
        });
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_Z), true);
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), false);
    bind(QKeySequence(Qt::CTRL | Qt::Key_Y), false);
}

void passFieldHistoryKeysOn(WorkspaceProvider& provider, QObject* owner)
{
    // The filter is parented to the owner, so it is deleted together with the owner.
    QCoreApplication::instance()->installEventFilter(new FieldHistoryPassThrough(provider, owner));
}

} // namespace ondrel
