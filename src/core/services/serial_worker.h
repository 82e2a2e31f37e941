#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace ondrel {

// One background thread that runs jobs in the order they were posted.
class SerialWorker
{
public:
    SerialWorker();
    // Runs every job still queued, then joins.
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    void post(std::function<void()> job);
    // Blocks until every job posted before this call has run.
    void waitForIdle();
    // The same, giving up after `timeout`; true when the worker is idle.
    bool waitForIdleFor(std::chrono::milliseconds timeout);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace ondrel
