#pragma once

#include "overlay_host.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QVariantAnimation;
class QGraphicsOpacityEffect;

namespace ondrel {

// A card at the window's bottom right that slides in, stays, and slides out; its close mark ends it
// early. A success toast never stands between the pointer and what is under it: while the pointer is
// over it (but for its close mark) it fades and lets clicks through. An error toast stays solid, so
// its details can be read from its tooltip.
class Toast final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kEnterMs = 480;
    static constexpr int kLeaveMs = 320;

    Toast(QWidget* window, const QString& message, const QString& title, OverlayHost::ToastKind kind, int durationMs);

    // Starts the slide-out unless it already runs.
    void dismiss();
    bool isDismissing() const { return m_dismissing; }
    int hideDelayMs() const { return m_hideTimer.interval(); }
    void place();
    QString title() const;
    QString message() const;
    // A toast that follows work under way (an export's share done) says so in place.
    void setMessage(const QString& message);
    OverlayHost::ToastKind kind() const { return m_kind; }
    // Whether the toast has faded out of the pointer's way.
    bool isYielding() const { return m_yielding; }

signals:
    void slidOut();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyProgress(qreal t);
    void yieldTo(QPoint globalPointer);

    OverlayHost::ToastKind m_kind;
    QLabel* m_title;
    QLabel* m_message;
    QWidget* m_close;
    QVariantAnimation* m_slide;
    QGraphicsOpacityEffect* m_fade;
    QTimer m_hideTimer;
    bool m_dismissing = false;
    bool m_yielding = false;
    qreal m_progress = 0;
};

// Shows a toast in the window of `anyWidget`.
void showTopRightToast(const QWidget* anyWidget, const QString& message, const QString& title, int durationMs = 3000);
// `details`, the technical reason, shows as the toast's tooltip.
void showErrorToast(const QWidget* anyWidget, const QString& message, const QString& title,
                    const QString& details = QString());

} // namespace ondrel
