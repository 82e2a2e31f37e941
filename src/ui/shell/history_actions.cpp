#include "shell/history_actions.h"

#include "core/models/hangul.h"
#include "core/providers/workspace_provider.h"
#include "overlay/overlay_host.h"
#include "theme/icons.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

namespace ondrel {

namespace {

constexpr int kToastMs = 2500;

void replay(WorkspaceProvider& provider, QWidget* anchor, bool undoing)
{
    const std::optional<QString> label = undoing ? provider.undo() : provider.redo();
    if (!label)
        return;
    OverlayHost* host = anchor ? OverlayHost::of(anchor) : nullptr;
    if (!host)
        return;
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
    QPointer<QWidget> guard(anchor);
    auto add = [&](Glyph glyph, const QString& text, const char* name, QKeySequence keys, bool enabled, bool undoing) {
        QAction* a = menu->addAction(glyphIcon(glyph, 16, iconColor), text);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        a->setShortcutVisibleInContextMenu(true);
        a->setShortcutContext(Qt::WidgetShortcut); // a hint: the main screen owns the keys
        a->setEnabled(enabled);
        QObject::connect(a, &QAction::triggered, anchor, [&provider, guard, undoing] {
            QTimer::singleShot(0, guard, [&provider, guard, undoing] {
                if (guard)
                    replay(provider, guard, undoing);
            });
        });
    };
    add(Glyph::undo, QStringLiteral("실행 취소"), "undoAction", QKeySequence(Qt::CTRL | Qt::Key_Z), provider.canUndo(),
        true);
    add(Glyph::redo, QStringLiteral("다시 실행"), "redoAction", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
        provider.canRedo(), false);
}

bool editsText(QWidget* widget)
{
    if (auto* view = qobject_cast<QGraphicsView*>(widget)) {
        QGraphicsItem* item = view->scene() ? view->scene()->focusItem() : nullptr;
        auto* proxy = item && item->isWidget() ? qgraphicsitem_cast<QGraphicsProxyWidget*>(item) : nullptr;
        widget = proxy && proxy->widget() ? proxy->widget()->focusWidget() : nullptr;
    }
    if (!widget)
        return false;
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        return !line->isReadOnly();
    if (auto* text = qobject_cast<QTextEdit*>(widget))
        return !text->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->isEditable();
    return qobject_cast<QAbstractSpinBox*>(widget) != nullptr;
}

} // namespace ondrel
