/*
 * Runs posted jobs one at a time, in posting order, on a thread the object owns. m_mutex guards
 * the queue and both flags, m_wake wakes the worker, and m_idle wakes the waiters.
 */
#include "serial_worker.h"

namespace ondrel {

// m_thread is declared last, so the mutex, queue and flags exist before run() starts.
SerialWorker::SerialWorker() : m_thread([this] { run(); }) {}

SerialWorker::~SerialWorker()
{
    {
        std::lock_guard lock(m_mutex);
        // run() returns only once the queue is empty, so jobs posted before destruction still run.
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void SerialWorker::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void SerialWorker::waitForIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

bool SerialWorker::waitForIdleFor(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, timeout, [this] { return m_jobs.empty() && !m_busy; });
}

void SerialWorker::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty()) {
            if (m_stopping)
                return;
            continue;
        }
        auto job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // m_busy stops waitForIdle from returning between popping a job and finishing it. The lock
        // is released while the job runs, so post() is not blocked.
        m_busy = true;
        lock.unlock();
        job();
        lock.lock();
        m_busy = false;
        if (m_jobs.empty())
            m_idle.notify_all();
    }
}

} // namespace ondrel
