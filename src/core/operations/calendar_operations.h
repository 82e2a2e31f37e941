#pragma once

#include "../models/calendar_schedule.h"
#include "workspace_edit.h"

#include <QString>

#include <utility>
#include <vector>

namespace ondrel {

// Calendar. A value that is not an object with a text "id" is refused (nothing changes).
void addCalendarSchedule(WorkspaceEdit& edit, const QString& dateKey, const Json& schedule);
void deleteCalendarSchedule(WorkspaceEdit& edit, const QString& dateKey, const QString& scheduleId);

// What adding many schedules at once came to: how many were added, and how many were already there
// (the same title and times on the same day).
struct ScheduleImportCount
{
    qsizetype added = 0;
    qsizetype duplicates = 0;
};

// Adds schedules (each under its date key) as one step, each with a new id, in the order given. One
// with the same title and times as a schedule already on its day, or added before it, is left out.
ScheduleImportCount addCalendarSchedules(WorkspaceEdit& edit,
                                         const std::vector<std::pair<QString, CalendarSchedule>>& schedules);

void addCalendarSchedule(WorkspaceProvider& provider, const QString& dateKey, const Json& schedule);
void deleteCalendarSchedule(WorkspaceProvider& provider, const QString& dateKey, const QString& scheduleId);
ScheduleImportCount addCalendarSchedules(WorkspaceProvider& provider,
                                         const std::vector<std::pair<QString, CalendarSchedule>>& schedules);

} // namespace ondrel
