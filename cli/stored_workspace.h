#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace ondrel {
class WorkspaceProvider;
}

namespace ondrel::cli {

// "ondrel-cli: MESSAGE" on standard error.
void printErr(const QString& message);

// What an operation on the stored workspace came to.
struct StoredEdit
{
    std::optional<QString> refusal = {}; // printed on standard error; nothing is written
    QString report = {};                 // printed on standard output once the store has the change
    bool changed = true;                 // false: nothing to write (the report is printed all the same)
};

// Runs `edit` with a provider over the workspace stored at `storePath`: the app's own operations on
// the document as stored, whose save (stamped as every save is) goes back into the store. The store
// is opened for writing first, so while Ondrel runs (and holds it) the command is refused before
// anything is read; `verb` names the command in that refusal. Returns the exit status.
int editStoredWorkspace(const QString& storePath, const QString& verb,
                        const std::function<StoredEdit(WorkspaceProvider&)>& edit);

} // namespace ondrel::cli
