#pragma once

class QWidget;

namespace ondrel {

class WorkspaceProvider;

// Tells the user, once after a start whose stored workspace could not be read, that the default
// workspace stands in and the old text was kept, and offers to write that text to a file. Stays
// until closed; does nothing when nothing was kept aside.
void showKeptAsideNotice(WorkspaceProvider& provider, QWidget* anchor);

// Tells the user, once after a start on a store that can only be read, that changes will not be
// saved, and offers to export the workspace to a file. Does nothing for a writable store.
void showReadOnlyNotice(WorkspaceProvider& provider, QWidget* anchor);

} // namespace ondrel
