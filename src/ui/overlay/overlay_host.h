#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace ondrel {

class Toast;

// In-window modal panels over a barrier, and toasts above everything. One host per top-level
// window; views find it with OverlayHost::of(this). Dialogs answer through callbacks, never through
// a nested event loop.
class OverlayHost final : public QObject
{
    Q_OBJECT
public:
    explicit OverlayHost(QWidget* window);

    static OverlayHost* of(const QWidget* widget);

    // Tall: as wide as the panel asks (80 px from the window's sides at least) and as tall as the window
    // less 40 px above and below. Anchored: its top where it would stand centred at its greatest height,
    // so it grows and shrinks downward and what is at its top stays put.
    enum class Placement { Center, Top, Tall, Anchored };

    // Shows `panel` over a barrier (the theme's, unless `barrier` is a valid colour). Esc or a click on
    // the barrier dismisses it and calls `dismissed`; close() removes it without that call. The host
    // takes ownership of the panel.
    void showModal(QWidget* panel, std::function<void()> dismissed = {}, Placement placement = Placement::Center,
                   QColor barrier = QColor());
    void close(QWidget* panel);
    bool hasModal() const;
    QWidget* topModal() const;

    enum class ToastKind { success, error };
    // One toast at a time: a new one replaces the one shown at once.
    void showToast(const QString& message, const QString& title, ToastKind kind = ToastKind::success,
                   int durationMs = 3000);
    Toast* activeToast() const;

    QWidget* window() const { return m_window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutAll();
    void raiseToast();

    QWidget* m_window;
    QPointer<Toast> m_toast;
};

// The barrier of one modal panel: dims the window and closes the panel on Esc or a click outside it.
class ModalBarrier final : public QWidget
{
    Q_OBJECT
public:
    ModalBarrier(QWidget* window, QWidget* panel, QColor color, OverlayHost::Placement placement,
                 std::function<void()> dismissed);
    QWidget* panel() const { return m_panel; }
    // Closed, by an answer or a dismissal; it is deleted on the next turn of the event loop.
    bool finished() const { return m_finished; }
    // Closes with the dismissal callback (Esc, a click outside).
    void dismiss();
    // Closes without it (the panel gave its answer). Either way the focus goes back.
    void finish();
    void relayout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* m_panel;
    QColor m_color;
    OverlayHost::Placement m_placement;
    std::function<void()> m_dismissed;
    QPointer<QWidget> m_previousFocus;
    QPointer<QWidget> m_lastInside; // the panel's widget that last had the keyboard
    bool m_finished = false;
};

} // namespace ondrel
