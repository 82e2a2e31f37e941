#include "design_content_widget.h"

#include "canvas/canvas_notice.h"
#include "canvas/canvas_source.h"
#include "common/confirm_dialog.h"
#include "common/ime_line_edit.h"
#include "common/panel.h"
#include "common/unreadable_notice.h"
#include "core/operations/canvas_operations.h"
#include "core/providers/workspace_provider.h"
#include "design_canvas.h"
#include "design_layer_list.h"
#include "design_properties_panel.h"
#include "design_toolbar.h"
#include "overlay/overlay_host.h"
#include "theme/app_theme.h"
#include "utils/shown_text.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace ondrel {

namespace {

bool isTextField(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

} // namespace

DesignContentWidget::DesignContentWidget(WorkspaceProvider& provider, const QString& pageId, QWidget* parent)
    : PageView(provider, pageId, parent), m_layers(new DesignLayerList(*this, this)),
      m_toolbar(new DesignToolbar(this)), m_canvas(new DesignCanvas(*this, this)), m_canvasColumn(new QWidget(this))
{
    setObjectName(QStringLiteral("designView"));
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_layers);
    auto* column = new QVBoxLayout(m_canvasColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // In a narrow window the toolbar gives up its width (its right end is cut) rather than pushing
    // the properties panel out of the window.
    m_toolbar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(m_toolbar);
    column->addWidget(m_canvas, 1);
    row->addWidget(m_canvasColumn, 1);

    connect(m_toolbar, &DesignToolbar::toolChosen, this, &DesignContentWidget::setTool);
    connect(m_toolbar, &DesignToolbar::resetView, m_canvas, &DesignCanvas::resetView);
    connect(m_canvas, &DesignCanvas::viewChanged, this,
            [this] { m_toolbar->showState(m_tool, m_canvas->viewport().percent()); });
    m_source = new CanvasSource(
        m_provider, m_pageId, BlockType::designCanvas,
        [this](const QString& text, std::string_view utf8, QString* why) {
            auto read = DesignDocument::read(text, utf8, why);
            m_read = read ? std::move(*read) : DesignDocument();
            return read.has_value();
        },
        this);
    connect(m_source, &CanvasSource::loaded, this, &DesignContentWidget::showLoaded);
    m_source->load();
}

DesignContentWidget::~DesignContentWidget()
{
    // Leaving the page while a field is still composing a syllable keeps it, like any edit.
    if (m_panel)
        m_panel->commitComposition();
}

DesignPropertiesPanel* DesignContentWidget::propertiesPanel() const
{
    return m_panel;
}

const DesignElement* DesignContentWidget::selectedElement() const
{
    return m_document.find(m_selectedId);
}

bool DesignContentWidget::isUnreadable() const
{
    return m_source->isUnreadable();
}

const QString& DesignContentWidget::unreadableReason() const
{
    return m_source->reason();
}

bool DesignContentWidget::canEdit() const
{
    return m_source->canEdit();
}

void DesignContentWidget::showLoaded()
{
    // A drawing that changed under the view (an undo): an element that came back or changed is
    // brought into view.
    QHash<QString, QRectF> before;
    const bool underneath = m_shown;
    if (underneath)
        for (const DesignElement& e : m_document.elements())
            before.insert(e.id, QRectF(e.x, e.y, e.width, e.height));
    m_canvas->cancelGesture();
    m_liveId.clear();
    // The elements that did not change keep their encoded text for the next save.
    m_read.reuseEncodings(std::move(m_document));
    m_document = std::exchange(m_read, DesignDocument());
    m_shown = true;
    if (!selectedElement())
        m_selectedId.clear();
    ++m_revision;
    m_canvas->painter().dropCaches();
    m_toolbar->setEnabled(canEdit());
    showUnreadableNotice();
    showChanges(true);
    if (!underneath)
        return;
    for (const DesignElement& e : m_document.elements()) {
        const QRectF bounds(e.x, e.y, e.width, e.height);
        if (const auto it = before.constFind(e.id); it == before.cend() || *it != bounds) {
            m_canvas->reveal(bounds.normalized());
            break;
        }
    }
}

void DesignContentWidget::save(const EditLabel& label)
{
    if (!canEdit())
        return;
    // A stored text newer than the one shown is loaded instead of being written over.
    if (m_source->write(m_document.encode(), label) == CanvasSource::Written::failed)
        if (OverlayHost* host = OverlayHost::of(this))
            host->showToast(QStringLiteral("이 페이지의 블록을 읽을 수 없어 그림을 저장하지 못했습니다."),
                            QStringLiteral("저장 실패"), OverlayHost::ToastKind::error);
}

void DesignContentWidget::showChanges(bool structure)
{
    m_layers->sync();
    if (structure)
        showSelectionPanel();
    else if (const DesignElement* e = selectedElement(); e && m_panel)
        m_panel->sync(*e);
    m_canvas->update();
    m_toolbar->showState(m_tool, m_canvas->viewport().percent());
    emit stateChanged();
}

void DesignContentWidget::showSelectionPanel()
{
    const DesignElement* e = selectedElement();
    if (m_panel && (!e || m_panel->elementId() != e->id)) {
        // The keyboard leaves with the panel rather than going nowhere.
        const bool hadFocus = m_panel->isAncestorOf(QApplication::focusWidget());
        m_panel->hide();
        m_panel->deleteLater();
        m_panel = nullptr;
        if (hadFocus)
            setFocus(Qt::OtherFocusReason);
    }
    if (e && !m_panel) {
        m_panel = new DesignPropertiesPanel(*this, *e, this);
        static_cast<QHBoxLayout*>(layout())->addWidget(m_panel);
        m_panel->show();
    } else if (e) {
        m_panel->sync(*e);
    }
}

void DesignContentWidget::setTool(DesignTool tool)
{
    m_tool = tool;
    m_canvas->updateCursor();
    m_toolbar->showState(m_tool, m_canvas->viewport().percent());
    emit stateChanged();
}

void DesignContentWidget::select(const QString& id)
{
    if (id == m_selectedId)
        return;
    // What the panel's fields are still composing belongs to the element they show.
    if (m_panel)
        m_panel->commitComposition();
    m_selectedId = id;
    m_canvas->update();
    showChanges(true);
    m_layers->revealSelected();
}

void DesignContentWidget::updateEl(const std::function<bool(DesignDocument&, const QString&)>& change,
                                   const QString& gesture)
{
    if (!canEdit() || !m_document.find(m_selectedId))
        return;
    change(m_document, m_selectedId);
    if (m_liveId != m_selectedId)
        ++m_revision;
    showChanges(false);
    // A burst of edits by one control (a slider dragged, a name typed) is one step; a swatch clicked
    // after it is a step of its own.
    save({QStringLiteral("속성 변경"),
          gesture.isEmpty() ? QString() : QStringLiteral("design:%1:%2").arg(m_selectedId, gesture)});
}

void DesignContentWidget::deleteSelected()
{
    if (m_selectedId.isEmpty() || !canEdit())
        return;
    if (m_panel)
        m_panel->commitComposition();
    const QString id = m_selectedId;
    m_document.remove(id);
    m_selectedId.clear();
    m_liveId.clear();
    ++m_revision;
    showChanges(true);
    save({QStringLiteral("요소 삭제")});
}

void DesignContentWidget::toggleVisible(const QString& id)
{
    if (!canEdit())
        return;
    if (!m_document.toggleVisible(id))
        return;
    ++m_revision;
    showChanges(false);
    save({m_document.find(id)->visible ? QStringLiteral("보이기") : QStringLiteral("숨기기")});
}

void DesignContentWidget::addElement(const DesignElement& element)
{
    if (!canEdit())
        return;
    if (m_panel)
        m_panel->commitComposition();
    m_document.add(element);
    m_selectedId = element.id;
    m_tool = DesignTool::select;
    ++m_revision;
    m_canvas->updateCursor();
    showChanges(true);
    m_layers->revealSelected();
    save({element.type == QLatin1String("text") ? QStringLiteral("텍스트 추가") : QStringLiteral("도형 추가")});
}

void DesignContentWidget::addText(QPointF at)
{
    OverlayHost* host = OverlayHost::of(this);
    if (!host || !canEdit()) {
        setTool(DesignTool::select);
        return;
    }
    const DialogParts dialog =
        makeDialogPanel(host->window(), QStringLiteral("designTextDialog"), 360, QStringLiteral("텍스트 입력"), {});
    dialog.text->hide();
    auto* field = new ImeLineEdit(dialog.panel);
    field->setObjectName(QStringLiteral("designTextDialogField"));
    field->setPlaceholderText(QStringLiteral("텍스트를 입력하세요"));
    field->setFont(appFont(14));
    followTheme(field, [field](const AppTheme& theme) {
        field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                                            " border-radius: 8px; padding: 8px 10px; }"
                                            "QLineEdit:focus { border-color: %4; }")
                                 .arg(cssColor(theme.inputBg), cssColor(theme.primaryText),
                                      cssColor(theme.controlBorder), cssColor(theme.accent)));
    });
    static_cast<QVBoxLayout*>(dialog.panel->layout())->insertWidget(1, field);
    auto* cancel = dialog.addButton(QStringLiteral("취소"), "designTextCancel", DialogParts::Tone::muted);
    auto* add = dialog.addButton(QStringLiteral("추가"), "designTextAdd", DialogParts::Tone::accent);
    Panel* panel = dialog.panel;
    QPointer<DesignContentWidget> self(this);
    // The one place the answer arrives: it is ignored when the view went away meanwhile.
    auto finish = [self, at](std::optional<QString> value) {
        if (!self)
            return;
        self->setTool(DesignTool::select);
        if (!value || value->isEmpty() || !self->canEdit())
            return;
        self->addElement(design_geometry::textElement(at, *value, self->elements()));
    };
    QPointer<OverlayHost> hostGuard(host);
    auto answer = [hostGuard, panel, field, finish] {
        field->commitPreedit();
        const QString text = field->text();
        if (hostGuard)
            hostGuard->close(panel);
        finish(text);
    };
    connect(field, &QLineEdit::returnPressed, panel, answer);
    connect(add, &QPushButton::clicked, panel, answer);
    connect(cancel, &QPushButton::clicked, panel, [hostGuard, panel, finish] {
        if (hostGuard)
            hostGuard->close(panel);
        finish(std::nullopt);
    });
    host->showModal(panel, [finish] { finish(std::nullopt); });
    field->setFocus(Qt::OtherFocusReason);
}

DesignElement* DesignContentWidget::selectedForDrag()
{
    return canEdit() ? m_document.edit(m_selectedId) : nullptr;
}

void DesignContentWidget::dragChanged()
{
    // Shown, not saved: the end of the drag saves.
    if (m_panel)
        if (const DesignElement* e = selectedElement())
            m_panel->sync(*e);
    m_canvas->update();
}

void DesignContentWidget::dragEnded(bool saveNow, bool resized)
{
    setLive(QString());
    if (saveNow)
        save({resized ? QStringLiteral("크기 조절") : QStringLiteral("이동")});
}

void DesignContentWidget::setLive(const QString& id)
{
    if (m_liveId == id)
        return;
    m_liveId = id;
    ++m_revision;
    m_canvas->update();
}

void DesignContentWidget::startOver()
{
    if (m_source->state() != CanvasSource::State::unreadable)
        return;
    m_source->startOver();
    m_document = DesignDocument();
    m_selectedId.clear();
    ++m_revision;
    m_toolbar->setEnabled(canEdit());
    showUnreadableNotice();
    showChanges(true);
    save({QStringLiteral("새로 시작")});
}

void DesignContentWidget::showUnreadableNotice()
{
    // A notice says why the text last read cannot be; another text (an import) brings its own.
    delete m_notice;
    if (!isUnreadable())
        return;
    m_notice =
        makeCanvasNotice(*m_source, m_canvas, CanvasNoticeText::of(QStringLiteral("design"), QStringLiteral("그림")),
                         [this] { startOver(); });
}

void DesignContentWidget::showEvent(QShowEvent* event)
{
    PageView::showEvent(event);
    // The canvas takes the keyboard when it first shows, for its tool keys. Only a field being typed
    // in elsewhere (the sidebar's rename field, a dialog's) keeps it: a button or row that holds it
    // only because the previous page's field went away with its page gives it up, or the tool keys
    // would do nothing until a first click.
    // Asked on the next turn: the screens around it take the keyboard as they show, after their
    // children.
    if (m_tookFocus)
        return;
    m_tookFocus = true;
    QTimer::singleShot(0, this, [this] {
        QWidget* focus = QApplication::focusWidget();
        const bool typingElsewhere =
            focus && focus != this && !isAncestorOf(focus) && focus->isVisible() && isTextField(focus);
        if (isVisible() && !typingElsewhere && !QApplication::activePopupWidget())
            setFocus(Qt::OtherFocusReason);
    });
}

void DesignContentWidget::setSpaceHeld(bool held)
{
    if (held == m_spaceHeld)
        return;
    m_spaceHeld = held;
    m_canvas->updateCursor();
}

void DesignContentWidget::keyPressEvent(QKeyEvent* event)
{
    // A text field of the panel keeps its keys; what it does not use passes on.
    if (isTextField(QApplication::focusWidget())) {
        event->ignore();
        return;
    }
    const int key = event->key();
    if (key == Qt::Key_Space) {
        setSpaceHeld(true);
        event->accept();
        return;
    }
    const bool ours =
        key == Qt::Key_Delete || key == Qt::Key_Backspace || key == Qt::Key_Escape || designToolForKey(key).has_value();
    if (!ours) {
        PageView::keyPressEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat())
        return;
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        deleteSelected();
    } else if (key == Qt::Key_Escape) {
        select(QString());
        setTool(DesignTool::select);
    } else {
        setTool(*designToolForKey(key));
    }
}

void DesignContentWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && !isTextField(QApplication::focusWidget())) {
        if (!event->isAutoRepeat())
            setSpaceHeld(false);
        event->accept();
        return;
    }
    PageView::keyReleaseEvent(event);
}

void DesignContentWidget::focusOutEvent(QFocusEvent* event)
{
    // The release of a Space held while the keyboard went elsewhere never comes here.
    setSpaceHeld(false);
    PageView::focusOutEvent(event);
}

} // namespace ondrel
