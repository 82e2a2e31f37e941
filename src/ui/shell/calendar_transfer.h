#pragma once

class QWidget;

namespace ondrel {

class WorkspaceProvider;

// The sidebar's iCalendar entries: a file dialog, then a toast with what was written or added, or
// why not. `anchor` places the toast; nothing is shown once it is gone.
void exportCalendarFile(QWidget* anchor, WorkspaceProvider& provider);
void importCalendarFile(QWidget* anchor, WorkspaceProvider& provider);

} // namespace ondrel
