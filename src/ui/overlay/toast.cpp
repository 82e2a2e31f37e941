/*
 * A notification card in the window's bottom-right corner. The constructor lays it out, starts
 * m_slide running from 0 to 1, and starts a hide timer that calls dismiss. Every animation step
 * passes through applyProgress, which records progress, sets opacity, places the card at rest
 * through place() and then shifts it right. dismiss runs the same animation backward, and slidOut
 * fires when that backward run ends, which OverlayHost answers by deleting the toast. Success
 * toasts also watch pointer moves across the application and fade out of the way through yieldTo.
 */
#include "toast.h"

#include "common/tone_button.h"
#include "theme/app_theme.h"
#include "theme/icons.h"
#include "utils/shown_text.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ondrel {

namespace {

// card fills the body, accent colours the icon and title, and text colours the message.
struct ToastColors
{
    QColor card, accent, text;
};

// Only the error kind has its own colours; every other kind gets the success set.
ToastColors colorsFor(OverlayHost::ToastKind kind, const AppTheme& theme)
{
    if (kind == OverlayHost::ToastKind::error)
        return {theme.toastErrorBg, theme.toastError, theme.toastText};
    return {theme.toastSuccessBg, theme.toastSuccess, theme.toastText};
}

// In the window's bottom right corner, clear of the top bar's buttons it would cover at the top.
constexpr int kBottom = 20;
// The message length cap; setMessage appends an ellipsis beyond it.
constexpr qsizetype kMessageChars = 300;
constexpr int kRight = 16;
// How much of a toast shows while the pointer is over it: enough to see it is there.
constexpr qreal kYieldedOpacity = 0.15;

} // namespace

Toast::Toast(QWidget* window, const QString& message, const QString& title, OverlayHost::ToastKind kind, int durationMs)
    : QWidget(window), m_kind(kind), m_title(new QLabel(this)), m_message(new QLabel(this)),
      m_slide(new QVariantAnimation(this)), m_fade(new QGraphicsOpacityEffect(this))
{
    setObjectName(QStringLiteral("toast"));
    setAttribute(Qt::WA_TranslucentBackground);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 8, 12);
    row->setSpacing(10);
    auto* icon = new QLabel(this);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // A toast may quote a page title or a path: plain text, and no more of it than a toast can show.
    m_title->setTextFormat(Qt::PlainText);
    m_message->setTextFormat(Qt::PlainText);
    // The title is elided to 320 px, measured with the same bold 13 font set on the label just
    // below.
    m_title->setText(elidedLine(QFontMetrics(appFont(13, QFont::Bold)), title, 320));
    // Goes through setMessage so the first text gets the same cap as later updates.
    setMessage(message);
    m_title->setObjectName(QStringLiteral("toastTitle"));
    m_title->setFont(appFont(13, QFont::Bold));
    m_message->setObjectName(QStringLiteral("toastMessage"));
    m_message->setFont(appFont(12));
    m_message->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_message);
    row->addLayout(texts, 1);
    auto* close = new ToneToolButton(Tone::plain, this);
    m_close = close;
    close->setObjectName(QStringLiteral("toastClose"));
    close->setAutoRaise(true);
    // The close mark starts the same slide-out the hide timer does.
    connect(close, &QToolButton::clicked, this, &Toast::dismiss);
    row->addWidget(close, 0, Qt::AlignTop);
    followTheme(this, [this, icon, close](const AppTheme& theme) {
        const ToastColors colors = colorsFor(m_kind, theme);
        icon->setPixmap(glyphPixmap(m_kind == OverlayHost::ToastKind::error ? Glyph::errorCircle : Glyph::checkCircle,
                                    20, colors.accent, devicePixelRatioF()));
        setTextColor(m_title, colors.accent);
        setTextColor(m_message, colors.text);
        close->setIcon(glyphIcon(Glyph::close, 14, theme.toastClose));
    });

    // These limits match the clamp in place().
    setMinimumWidth(280);
    setMaximumWidth(340);
    setGraphicsEffect(m_fade);

    m_slide->setStartValue(0.0);
    m_slide->setEndValue(1.0);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { applyProgress(v.toReal()); });
    // finished fires in both directions; only the backward run begun by dismiss emits slidOut, so
    // the end of the slide-in does nothing.
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        if (m_dismissing && m_slide->direction() == QAbstractAnimation::Backward)
            emit slidOut();
    });
    m_slide->setDuration(kEnterMs);
    m_slide->start();
    // Applying progress 0 at once makes the first frame start shifted right and fully transparent.
    applyProgress(0);

    m_hideTimer.setSingleShot(true);
    // The card starts to leave kLeaveMs before the duration is up, but never sooner than 300 ms.
    m_hideTimer.setInterval(std::clamp(durationMs - kLeaveMs, 300, 60000));
    connect(&m_hideTimer, &QTimer::timeout, this, &Toast::dismiss);
    m_hideTimer.start();

    // Every pointer move over the window passes its window object, whatever widget is under it.
    if (kind == OverlayHost::ToastKind::success)
        QCoreApplication::instance()->installEventFilter(this);
}

// Always returns false, so no event is consumed; only events sent to window objects are looked at.
bool Toast::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWindowType())
        return false;
    if (event->type() == QEvent::MouseMove)
        yieldTo(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    else if (event->type() == QEvent::Leave)
        yieldTo(QPoint(-100000, -100000)); // the pointer left the window
    return false;
}

void Toast::yieldTo(QPoint globalPointer)
{
    // Card and close-mark rectangles in global coordinates, comparable with the pointer; the close
    // mark keeps its clicks even over the card.
    const QRect card(mapToGlobal(QPoint(0, 0)), size());
    const QRect close(m_close->mapToGlobal(QPoint(0, 0)), m_close->size());
    const bool yielding = card.contains(globalPointer) && !close.contains(globalPointer);
    if (yielding == m_yielding)
        return;
    m_yielding = yielding;
    // Clicks pass through to the widgets beneath while yielding. Reapplying the current progress
    // updates the opacity without moving the animation.
    setAttribute(Qt::WA_TransparentForMouseEvents, yielding);
    applyProgress(m_progress);
}

QString Toast::title() const
{
    return m_title->text();
}

QString Toast::message() const
{
    return m_message->text();
}

// A 301-character message gets "…" after the prefix shownPrefix returns, while one of exactly 300
// characters does not.
void Toast::setMessage(const QString& message)
{
    m_message->setText(shownPrefix(message, kMessageChars) +
                       (message.size() > kMessageChars ? QStringLiteral("…") : QString()));
}

void Toast::dismiss()
{
    // Later calls are ignored, so the timer and the close mark cannot restart a leave already
    // under way.
    if (m_dismissing)
        return;
    m_dismissing = true;
    m_hideTimer.stop();
    // Reverse from wherever the slide is, over the leaving time.
    const qreal at = m_progress;
    m_slide->stop();
    m_slide->setDirection(QAbstractAnimation::Backward);
    m_slide->setDuration(kLeaveMs);
    // From full progress 1.0 this starts at 320 ms and runs the whole leave; a dismissal at 0.5
    // starts at 160 ms and takes only 160 ms to reach 0.
    m_slide->setCurrentTime(static_cast<int>(at * kLeaveMs));
    m_slide->start();
}

void Toast::applyProgress(qreal t)
{
    m_progress = t;
    const qreal slide = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
    m_fade->setOpacity(QEasingCurve(QEasingCurve::OutQuad).valueForProgress(t) * (m_yielding ? kYieldedOpacity : 1));
    place();
    move(x() + qRound((1 - slide) * 1.3 * width()), y());
}

// The width is the size hint clamped to 280–340; the height follows heightForWidth when the
// wrapped message provides one, otherwise the size hint. The card never goes above the window's
// top.
void Toast::place()
{
    if (!parentWidget())
        return;
    const int w = std::clamp(sizeHint().width(), 280, 340);
    resize(w, heightForWidth(w) > 0 ? heightForWidth(w) : sizeHint().height());
    move(parentWidget()->width() - kRight - w, std::max(0, parentWidget()->height() - kBottom - height()));
}

// Three rounded rectangles with alpha 3, 2 and 1 times the shadow's are drawn largest first. The
// card goes on top, inset 2 px at the bottom to leave room for the shadow; the translucent
// background lets its corners show through.
void Toast::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -2);
    const AppTheme& theme = AppTheme::of(this);
    for (int i = 3; i > 0; --i) { // a soft shadow
        QColor step = theme.shadow;
        step.setAlpha(theme.shadow.alpha() * i);
        p.setPen(Qt::NoPen);
        p.setBrush(step);
        p.drawRoundedRect(r.adjusted(-i + 2, -i + 3, i - 2, i - 1), 12 + i, 12 + i);
    }
    p.setBrush(colorsFor(m_kind, theme).card);
    p.drawRoundedRect(r, 12, 12);
}

// Without a host in the widget's window, nothing is shown.
void showTopRightToast(const QWidget* anyWidget, const QString& message, const QString& title, int durationMs)
{
    if (OverlayHost* host = OverlayHost::of(anyWidget))
        host->showToast(message, title, OverlayHost::ToastKind::success, durationMs);
}

// Error toasts last 6000 ms, and the details tooltip goes on the toast just created, which is now
// the active one.
void showErrorToast(const QWidget* anyWidget, const QString& message, const QString& title, const QString& details)
{
    if (OverlayHost* host = OverlayHost::of(anyWidget)) {
        host->showToast(message, title, OverlayHost::ToastKind::error, 6000);
        if (Toast* toast = host->activeToast())
            toast->setToolTip(plainToolTip(details));
    }
}

} // namespace ondrel
