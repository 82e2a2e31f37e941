#pragma once

class QWidget;

namespace ondrel {

class WorkspaceProvider;

// Tells the user, once after a start whose stored workspace could not be read, that the default
// workspace stands in and the old text was kept, and offers to write that text to a file. Stays
// until closed; does nothing when nothing was kept aside.
void showKeptAsideNotice(WorkspaceProvider& provider, QWidget* anchor);

} // namespace ondrel
