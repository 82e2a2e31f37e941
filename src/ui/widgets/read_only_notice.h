#pragma once

class QWidget;

namespace ondrel {

class WorkspaceProvider;

// Tells the user, once after a start on a store that can only be read, that changes will not be
// saved, and offers to export the workspace to a file. Does nothing for a writable store.
void showReadOnlyNotice(WorkspaceProvider& provider, QWidget* anchor);

} // namespace ondrel
