#pragma once

#include <QApplication>

namespace ondrel {

// The application object of Ondrel: the last guard of the event loop. An exception that leaves an
// event handler (a slot, a timer, a paint) is caught here, reported, and the event is dropped; the
// window stays open and the document stays as the operation left it.
class GuardedApplication final : public QApplication
{
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

signals:
    // An exception reached the guard; it was reported and the event dropped.
    void exceptionCaught(const QString& details);
};

// Tells the user that an action failed: a toast over the window of `anchor` (or the active window),
// else a warning on the console. `details` is the technical reason, shown on demand.
void reportFailure(const QWidget* anchor, const QString& message, const QString& details);

// Runs a change the user asked for. A failure (a block of a hand-edited file that cannot be read) is
// reported over `anchor`'s window instead of reaching the event loop. Returns whether it went through.
template <typename Fn> bool runGuarded(const QWidget* anchor, Fn&& fn)
{
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        reportFailure(anchor, QStringLiteral("저장된 내용 일부를 읽을 수 없어 이 작업을 하지 못했습니다."),
                      QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace ondrel
