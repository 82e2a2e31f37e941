#pragma once

#include "workspace_edit.h"

#include <QString>

namespace ondrel {

// Calendar. A value that is not an object with a text "id" is refused (nothing changes).
void addCalendarSchedule(WorkspaceEdit& edit, const QString& dateKey, const Json& schedule);
void deleteCalendarSchedule(WorkspaceEdit& edit, const QString& dateKey, const QString& scheduleId);

void addCalendarSchedule(WorkspaceProvider& provider, const QString& dateKey, const Json& schedule);
void deleteCalendarSchedule(WorkspaceProvider& provider, const QString& dateKey, const QString& scheduleId);

} // namespace ondrel
