/*
 * Turns SIGTERM and SIGINT into an orderly quit. The handler writes a byte into a socket pair,
 * whose notifier on the UI thread quits the event loop. The handler also posts a semaphore that
 * wakes the watchdog thread. The watchdog then waits up to the grace period for the destructor to
 * set m_ended. Failing that, it runs the last-words callback and re-raises the signal with its
 * default action.
 */
#include "quit_on_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <semaphore.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ondrel {

namespace {

// Shared with the handler, which may only touch these (write and sem_post are async-signal-safe).
int g_pipe[2] = {-1, -1};
sem_t g_armed;
volatile sig_atomic_t g_signal = 0;

void onSignal(int signal)
{
    // errno is kept for the interrupted code, since write and sem_post may change it.
    const int saved = errno;
    g_signal = signal;
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(g_pipe[0], &byte, 1);
    ::sem_post(&g_armed);
    errno = saved;
}

} // namespace

QuitOnSignals::QuitOnSignals(std::function<void()> lastWords, std::chrono::milliseconds grace)
    : m_lastWords(std::move(lastWords)), m_grace(grace)
{
    // Without the socket pair no handler is installed and no watchdog starts, so the destructor
    // returns at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    ::sem_init(&g_armed, 0, 0);
    auto* notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [notifier] {
        char byte = 0;
        [[maybe_unused]] const auto n = ::read(g_pipe[1], &byte, 1);
        // After the first byte the notifier stays off, so later signals do not quit again.
        notifier->setEnabled(false);
        QCoreApplication::quit();
    });
    m_watchdog = std::thread([this] { watch(); });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

QuitOnSignals::~QuitOnSignals()
{
    if (!m_watchdog.joinable())
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_endedChanged.notify_all();
    ::sem_post(&g_armed);
    m_watchdog.join();
    ::sem_destroy(&g_armed);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void QuitOnSignals::watch()
{
    while (::sem_wait(&g_armed) != 0 && errno == EINTR) {
    }
    {
        std::unique_lock lock(m_mutex);
        if (m_endedChanged.wait_for(lock, m_grace, [this] { return m_ended; }))
            return;
    }
    // The UI thread is stuck: what the writer thread holds is still saved, then the signal ends it all.
    if (m_lastWords)
        m_lastWords();
    const int signal = g_signal ? g_signal : SIGTERM;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    // The default action is restored so raise ends the process as the signal would; _exit follows
    // if raise returns.
    sigaction(signal, &action, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

} // namespace ondrel
