#pragma once

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace ondrel {

// SIGTERM and SIGINT (a logout, a kill, Ctrl+C in a terminal) quit through the event loop, so a
// pending save is still written as on any quit. Should the UI thread be too busy to quit within
// `grace`, a watchdog thread runs `lastWords` (which lets the writer thread finish the saves it was
// given: a document is never written from here, as only the UI thread may read it) and the process
// then ends by the signal. One at a time per process; it is the last owner of the handlers.
class QuitOnSignals final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuitOnSignals)
public:
    static constexpr std::chrono::milliseconds kGrace{3000};

    explicit QuitOnSignals(std::function<void()> lastWords, std::chrono::milliseconds grace = kGrace);
    // The UI thread got here: the watchdog stands down, and the signals have their default effect again.
    ~QuitOnSignals() override;

private:
    void watch();

    std::function<void()> m_lastWords;
    std::chrono::milliseconds m_grace;
    std::mutex m_mutex;
    std::condition_variable m_endedChanged;
    bool m_ended = false;
    std::thread m_watchdog;
};

} // namespace ondrel
