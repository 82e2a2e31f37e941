#pragma once

#include <QString>

namespace ondrel {

// "page_", "block_" or "ws_" followed by the 32 lower-case hex digits of a random UUID.
QString newPageId();
QString newBlockId();
QString newWorkspaceId();

// Time-based ids: the current time since the Unix epoch, but never the same value twice in one
// process, even when called twice within one clock tick.
qint64 nextTimeMillis();
qint64 nextTimeMicros();

} // namespace ondrel
