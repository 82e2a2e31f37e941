/*
 * Makes identifiers: prefixed random UUID hex strings for pages, blocks and workspaces, and
 * clock-based timestamps. Each timestamp function passes the current time through nextAfter with
 * its own atomic last value, so its results strictly increase within a process even when the clock
 * stalls or steps back.
 */
#include "ids.h"

#include <QUuid>

#include <atomic>
#include <chrono>

namespace ondrel {

namespace {

QString uuidDigits()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

// Returns max(now, last + 1) and remembers it, lock-free.
qint64 nextAfter(std::atomic<qint64>& last, qint64 now)
{
    qint64 prev = last.load(std::memory_order_relaxed);
    qint64 next = 0;
    // When another thread stored first, compare_exchange_weak reloads prev and the maximum is
    // recomputed, so no two callers get one value.
    do {
        // With last at 1000 and now 1000 (same tick) this gives 1001, and a second call in that
        // tick gives 1002.
        next = now > prev ? now : prev + 1;
    } while (!last.compare_exchange_weak(prev, next, std::memory_order_relaxed));
    return next;
}

std::atomic<qint64> g_lastMillis{0};
std::atomic<qint64> g_lastMicros{0};

} // namespace

QString newPageId()
{
    return QStringLiteral("page_") + uuidDigits();
}

QString newBlockId()
{
    return QStringLiteral("block_") + uuidDigits();
}

QString newWorkspaceId()
{
    return QStringLiteral("ws_") + uuidDigits();
}

qint64 nextTimeMillis()
{
    using namespace std::chrono;
    return nextAfter(g_lastMillis, duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

qint64 nextTimeMicros()
{
    using namespace std::chrono;
    return nextAfter(g_lastMicros, duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

} // namespace ondrel
