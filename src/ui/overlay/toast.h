#pragma once

#include "overlay_host.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QVariantAnimation;
class QGraphicsOpacityEffect;

namespace ondrel {

// A card at the window's top right that slides in, stays, and slides out; its close mark ends it early.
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
    OverlayHost::ToastKind kind() const { return m_kind; }

signals:
    void slidOut();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyProgress(qreal t);

    OverlayHost::ToastKind m_kind;
    QLabel* m_title;
    QLabel* m_message;
    QVariantAnimation* m_slide;
    QGraphicsOpacityEffect* m_fade;
    QTimer m_hideTimer;
    bool m_dismissing = false;
    qreal m_progress = 0;
};

// Shows a toast in the window of `anyWidget`.
void showTopRightToast(const QWidget* anyWidget, const QString& message, const QString& title, int durationMs = 3000);
// `details`, the technical reason, shows as the toast's tooltip.
void showErrorToast(const QWidget* anyWidget, const QString& message, const QString& title,
                    const QString& details = QString());

} // namespace ondrel
