/*
 * Bridges the workspace and iCalendar files for two CLI commands. Export renders the schedules
 * once through exportCalendarIcs and writes the text to standard output or a file. Import runs
 * inside editStoredWorkspace: it reads the file in the workspace's time zone, adds the schedules
 * through the provider, and returns a StoredEdit that carries either a report or a refusal. Both
 * commands return exit codes, 0 on success and 1 otherwise.
 */
#include "calendar_commands.h"

#include "core/providers/workspace_provider.h"
#include "core/services/file_access.h"
#include "core/transfer/calendar_ics.h"
#include "stored_workspace.h"

#include <QDateTime>

#include <cstdio>

namespace ondrel::cli {

int exportCalendar(const WorkspaceStore& store, const QString& out)
{
    const IcsExport ics = exportCalendarIcs(store, QDateTime::currentDateTimeUtc());
    // Notes go to stderr before any outcome is decided, so they print even when the export then
    // fails.
    for (const QString& note : ics.notes())
        std::fprintf(stderr, "note: %s\n", note.toUtf8().constData());
    // With no events nothing is written, not even an empty calendar, and the exit code is 1.
    if (ics.events == 0) {
        printErr(QStringLiteral("the workspace has no schedules to export"));
        return 1;
    }
    if (out == QLatin1String("-")) {
        std::fwrite(ics.text.data(), 1, ics.text.size(), stdout);
        // fwrite only buffers the text, so the flush result decides the exit code for output to
        // standard output.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // writeWholeFile returns an error text on failure and nothing on success.
    if (const auto error = writeWholeFile(out, ics.text)) {
        printErr(QStringLiteral("cannot write %1").arg(*error));
        return 1;
    }
    std::printf("exported: %lld schedules to %s\n", static_cast<long long>(ics.events), out.toUtf8().constData());
    return 0;
}

int importCalendar(const QString& path, const QString& storePath)
{
    return editStoredWorkspace(storePath, QStringLiteral("import"), [&](WorkspaceProvider& provider) -> StoredEdit {
        try {
            // Times in the file are read against the workspace's own time-zone setting.
            const IcsCalendar calendar = readCalendarIcsFile(path, provider.store().settings.timezone);
            const ScheduleImportCount count = addCalendarSchedules(provider, calendar.schedules);
            // If no schedule was added, the result is a refusal whose reason comes from
            // icsNothingToImport.
            if (count.added == 0)
                return {.refusal =
                            QStringLiteral("%1 would not import: %2").arg(path, icsNothingToImport(calendar, count))};
            return {.report = QStringLiteral("imported: ") + icsImportSummary(calendar, count)};
        } catch (const IcsRefusal& e) {
            return {.refusal = QStringLiteral("%1 would not import: %2").arg(path, e.reason())};
        }
    });
}

} // namespace ondrel::cli
