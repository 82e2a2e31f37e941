#include "overlay_host.h"

#include "theme/app_theme.h"
#include "toast.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace ondrel {

OverlayHost::OverlayHost(QWidget* window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("overlayHost"));
    window->installEventFilter(this);
}

OverlayHost* OverlayHost::of(const QWidget* widget)
{
    return widget ? widget->window()->findChild<OverlayHost*>(QStringLiteral("overlayHost"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        layoutAll();
    return QObject::eventFilter(watched, event);
}

void OverlayHost::layoutAll()
{
    for (ModalBarrier* b : m_window->findChildren<ModalBarrier*>(Qt::FindDirectChildrenOnly))
        b->relayout();
    if (m_toast)
        m_toast->place();
}

void OverlayHost::showModal(QWidget* panel, std::function<void()> dismissed, Placement placement, QColor barrier)
{
    auto* b = new ModalBarrier(m_window, panel, barrier, placement, std::move(dismissed));
    b->show();
    b->raise();
    raiseToast();
}

void OverlayHost::close(QWidget* panel)
{
    for (ModalBarrier* b : m_window->findChildren<ModalBarrier*>(Qt::FindDirectChildrenOnly))
        if (b->panel() == panel)
            b->finish();
}

bool OverlayHost::hasModal() const
{
    return topModal() != nullptr;
}

QWidget* OverlayHost::topModal() const
{
    // The newest barrier not yet closed, also while it is being made and not shown yet.
    const auto barriers = m_window->findChildren<ModalBarrier*>(Qt::FindDirectChildrenOnly);
    for (auto it = barriers.crbegin(); it != barriers.crend(); ++it)
        if (!(*it)->finished())
            return (*it)->panel();
    return nullptr;
}

void OverlayHost::showToast(const QString& message, const QString& title, ToastKind kind, int durationMs)
{
    if (m_toast)
        delete m_toast.data(); // replaced at once, without sliding out
    auto* toast = new Toast(m_window, message, title, kind, durationMs);
    m_toast = toast;
    connect(toast, &Toast::slidOut, this, [toast] { toast->deleteLater(); });
    toast->show();
    raiseToast();
}

Toast* OverlayHost::activeToast() const
{
    return m_toast.data();
}

void OverlayHost::raiseToast()
{
    if (m_toast) {
        m_toast->place();
        m_toast->raise();
    }
}

ModalBarrier::ModalBarrier(QWidget* window, QWidget* panel, QColor color, OverlayHost::Placement placement,
                           std::function<void()> dismissed)
    : QWidget(window), m_panel(panel), m_color(color), m_placement(placement), m_dismissed(std::move(dismissed)),
      m_previousFocus(QApplication::focusWidget())
{
    setObjectName(QStringLiteral("modalBarrier"));
    setFocusPolicy(Qt::StrongFocus);
    panel->setParent(this);
    panel->show();
    relayout();
    // The panel's first field takes the focus; a panel without one gets the barrier's, for Esc.
    // Not as a popup: a text field that loses the focus to a popup keeps drawing its caret.
    QWidget* first = panel->focusWidget() ? panel->focusWidget() : panel->nextInFocusChain();
    if (first && panel->isAncestorOf(first) && first->focusPolicy() != Qt::NoFocus)
        first->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
    // While this is the top dialog the keyboard stays in it. A menu that closed after opening it, or
    // the window manager giving the window back its focus, would otherwise hand the keys to the
    // widget behind, where Esc and typing go unseen. Menus and other windows keep theirs.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now || now == this)
            return;
        if (m_panel->isAncestorOf(now)) {
            m_lastInside = now;
            return;
        }
        if (m_finished || !isVisible() || now->window() != this->window())
            return;
        // Only the newest dialog holds the keys: one opened over this one (still being made) takes them.
        const OverlayHost* host = OverlayHost::of(this);
        if (!host || host->topModal() != m_panel)
            return;
        if (m_lastInside && m_lastInside->isVisible() && m_lastInside->isEnabled())
            m_lastInside->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
    });
}

void ModalBarrier::relayout()
{
    setGeometry(parentWidget()->rect());
    if (m_placement == OverlayHost::Placement::Tall) {
        const int w = std::max(0, std::min(m_panel->sizeHint().width(), width() - 160));
        m_panel->setGeometry((width() - w) / 2, 40, w, std::max(0, height() - 80));
        return;
    }
    const QSize hint = m_panel->sizeHint().expandedTo(m_panel->minimumSizeHint());
    const QSize max = m_panel->maximumSize();
    const int w = std::min({hint.width(), max.width(), width() - 80});
    const int h = std::min(
        {m_panel->hasHeightForWidth() ? m_panel->heightForWidth(w) : hint.height(), max.height(), height() - 160});
    const int x = (width() - w) / 2;
    int y = 80;
    if (m_placement == OverlayHost::Placement::Center)
        y = (height() - h) / 2;
    else if (m_placement == OverlayHost::Placement::Anchored)
        y = (height() - std::min(max.height(), height() - 160)) / 2;
    m_panel->setGeometry(x, std::max(0, y), std::max(w, 0), std::max(h, 0));
}

void ModalBarrier::finish()
{
    if (!isVisible())
        return;
    m_finished = true;
    hide();
    // The focus goes back where it was; when that widget is gone or hidden (the dialog's answer
    // changed the page), to the window, whose focus proxy is the current screen, so the window's
    // shortcuts keep working.
    if (m_previousFocus && m_previousFocus->isVisible() && m_previousFocus->isEnabled() &&
        m_previousFocus->window() == window())
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    else
        window()->setFocus(Qt::OtherFocusReason);
    deleteLater();
}

void ModalBarrier::dismiss()
{
    if (!isVisible())
        return;
    auto dismissed = std::move(m_dismissed);
    finish();
    if (dismissed)
        dismissed();
}

void ModalBarrier::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), m_color.isValid() ? m_color : AppTheme::of(this).barrier);
}

void ModalBarrier::mousePressEvent(QMouseEvent* event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()))
        dismiss();
}

void ModalBarrier::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace ondrel
