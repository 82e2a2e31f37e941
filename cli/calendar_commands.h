#pragma once

#include <QString>

namespace ondrel {
struct WorkspaceStore;
}

namespace ondrel::cli {

// export --format ics: the schedules of `store` as an iCalendar file at `out` ("-": standard output).
int exportCalendar(const WorkspaceStore& store, const QString& out);
// import-ics: adds the events of the iCalendar file at `path` to the workspace stored at `storePath`.
int importCalendar(const QString& path, const QString& storePath);

} // namespace ondrel::cli
