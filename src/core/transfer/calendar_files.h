#pragma once

#include "../services/file_access.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ondrel {

class WorkspaceProvider;

// How an export of the schedules ended.
struct CalendarExportResult
{
    FileResult file = {};                // the path written; none when cancelled, refused or failed (error)
    std::optional<QString> refusal = {}; // why nothing was offered to write (Korean)
    qsizetype events = 0;
    QStringList notes = {}; // what the user should know about the written file (Korean)
};

// How an import of an iCalendar file ended. Nothing changed unless `message` is set; neither is set
// when the user picked no file.
struct CalendarImportResult
{
    std::optional<QString> refusal = {}; // why the file was refused (Korean)
    QString message = {};                // what was added, and what was left out (Korean)
};

// Asks where to save the workspace's schedules as an .ics file and writes it there.
void exportCalendarToFile(WorkspaceProvider& provider, std::function<void(CalendarExportResult)> done);
// Asks for an .ics file, reads it on a worker thread, and adds its events as one undoable step.
// `done` is not called once the provider is gone.
void importCalendarFromFile(WorkspaceProvider& provider, std::function<void(CalendarImportResult)> done);

} // namespace ondrel
