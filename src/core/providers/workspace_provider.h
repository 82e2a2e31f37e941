#pragma once

#include "../models/workspace_store.h"
#include "../operations/workspace_edit.h"
#include "../search/search_index.h"
#include "../services/file_access.h"
#include "../services/storage_service.h"
#include "workspace_history.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace ondrel {

struct PreparedImport;

struct ImportResult
{
    bool replaced = false;        // false when the user picked no file
    std::optional<QString> error; // why the file was refused or could not be stored
};

// The one state object: owns the document and its storage, its history, what is shown and the save
// state. The document changes only through a WorkspaceEdit (src/core/operations): an operation opens
// one, changes records through it, and when it ends the edit restarts the 600 ms save timer and says
// what changed: first the narrow signals (a page's record, a page's blocks, the tree, …), then
// changed(). A view connects to the narrowest signals that cover what it shows, plus reset().
class WorkspaceProvider final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkspaceProvider)

public:
    static constexpr int kAutoSaveDelayMs = 600;

    explicit WorkspaceProvider(std::unique_ptr<StorageService> storage, QObject* parent = nullptr);
    // Writes a pending automatic save before it goes.
    ~WorkspaceProvider() override;

    const WorkspaceStore& store() const { return m_store; }
    StorageService& storage() { return *m_storage; }
    const QString& currentPageId() const { return m_currentPageId; } // null when none
    bool isLoading() const { return m_isLoading; }
    bool isSaving() const { return m_savesInFlight > 0; }
    bool showCalendar() const { return m_showCalendar; }
    const PageModel* currentPage() const;

    // The last save failed and nothing has been saved since; the document is still in memory.
    bool saveFailed() const { return m_lastSaveError.has_value(); }
    QString lastSaveError() const { return m_lastSaveError.value_or(QString()); }
    // The store could not be opened at start; nothing is shown but this reason, and nothing is written.
    const std::optional<StorageFailure>& startFailure() const { return m_startFailure; }
    // The stored text could not be read and was copied aside under this key (empty otherwise).
    const QString& keptAsideKey() const { return m_keptAsideKey; }
    // Why the stored text could not be read, when it was kept aside.
    const QString& keptAsideReason() const { return m_keptAsideReason; }
    // The store could only be opened for reading: the workspace is shown, and every save fails.
    bool isReadOnly() const { return m_readOnly; }
    bool hasPendingAutoSave() const { return m_autoSaveTimer.isActive(); }
    // An import file is being decoded and checked, or its document written.
    bool isImporting() const { return m_importsDecoding > 0 || m_importing; }

    void initialize();
    void saveNow();
    void navigateToPage(const QString& pageId);
    void navigateToCalendar();
    void setTheme(const QString& theme);
    void updateWorkspaceName(const QString& name);
    // Writes a pending automatic save and waits until every save is in the store. Safe to call twice.
    void dispose();

    // History: every operation that changes the document is one step (typing in one field is
    // one step per burst). Undoing puts back what the step replaced, saved and announced like any
    // change, and shows the page it was about. Both return the step's label, or nullopt when there
    // was nothing to undo or redo. An import or a load starts the history afresh.
    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    QString undoLabel() const { return m_history.undoLabel(); }
    QString redoLabel() const { return m_history.redoLabel(); }
    const WorkspaceHistory& history() const { return m_history; }
    // What searches have read of the blocks, kept until the pages it covers change.
    SearchIndex& searchIndex() const { return m_searchIndex; }
    std::optional<QString> undo();
    std::optional<QString> redo();
    // Off: operations keep nothing for undoing (tools that change a document in bulk, measurements).
    void setRecordingHistory(bool on) { m_recordingHistory = on; }
    // Runs a text field's own undo or redo. The typing it changes joins that field's newest step,
    // however long ago it was, and steps it has taken all back are gone: the workspace's next undo
    // then changes something.
    void replayInField(const std::function<void()>& replay);

    // Files. The dialogs come from `files`; results arrive through the callbacks, on this thread.
    void setFileAccess(std::shared_ptr<FileAccess> files) { m_files = std::move(files); }
    // The dialogs given, or null (a provider without a window, the CLI's); exports and imports of
    // other formats ask through them too.
    FileAccess* fileAccess() const { return m_files.get(); }
    // Where the times stamped on records come from: the wall clock unless a test gives its own.
    using Clock = std::function<LocalDateTime()>;
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void exportToJsonFile(std::function<void(FileResult)> done);
    void importFromJsonFile(std::function<void(ImportResult)> done);
    static QString exportFileName(const LocalDateTime& date);
    // Writes the text kept aside at start, as it was stored, to a file the user picks, so it can be
    // repaired and imported.
    void exportKeptAside(std::function<void(FileResult)> done);

signals:
    // Something in the document changed, or what is shown did. For views that show a little of
    // everything; the signals below say what changed.
    void changed();
    // Emitted once the document is loaded (or failed to load).
    void loaded();
    // The whole document was replaced (loaded or imported): everything may differ.
    void reset();
    // Saving, a failed save or an import started or ended (isSaving, saveFailed, isImporting).
    void saveStateChanged();
    // Another page is shown, or the calendar (currentPageId, showCalendar).
    void currentPageChanged();
    // Which pages there are and where: created, moved, archived, restored, deleted, (un)favourited.
    void pageTreeChanged();
    // One page's record: title, icon, favourite, last visit.
    void pageChanged(const QString& pageId);
    // One page's blocks: created, deleted, reordered, converted, checked; a board's columns and cards.
    // Typed text is not announced: the view that typed shows it already.
    void blocksChanged(const QString& pageId);
    // The schedules of the days from firstDateKey to lastDateKey ("yyyy-MM-dd", both included).
    void schedulesChanged(const QString& firstDateKey, const QString& lastDateKey);
    // The workspace name or the theme.
    void settingsChanged();
    // What can be undone or redone changed.
    void historyChanged();
    // An undo or redo put these blocks back (after the change is announced): views scroll to them.
    void blocksRestored(const QStringList& blockIds);
    // An undo or redo moved this page in the tree (after the change is announced): the tree shows
    // it where it now stands.
    void pageMoveReplayed(const QString& pageId);

private:
    // The edit is the one writer of the store, the history step and what is shown.
    friend class WorkspaceEdit;

    LocalDateTime now() const { return m_clock ? m_clock() : LocalDateTime::now(); }
    // Schedules the save and announces the change, then whether what is shown moved.
    void announce(const Announcement& change);
    void announceReset();
    void setSaveState(const std::function<void()>& update);
    std::optional<QString> replay(bool undoing);
    void scheduleAutoSave();
    void startSave();
    void finishImport(PreparedImport prepared, const std::function<void(ImportResult)>& done);

    std::unique_ptr<StorageService> m_storage;
    WorkspaceStore m_store;
    QString m_currentPageId;
    bool m_isLoading = true;
    bool m_showCalendar = false;
    QString m_shownPageId; // what currentPageChanged() last announced
    bool m_shownCalendar = false;
    bool m_disposed = false;
    int m_savesInFlight = 0;
    std::optional<QString> m_lastSaveError;
    std::optional<StorageFailure> m_startFailure;
    QString m_keptAsideKey;
    QString m_keptAsideReason;
    bool m_readOnly = false;
    QTimer m_autoSaveTimer;
    std::shared_ptr<FileAccess> m_files;
    Clock m_clock;
    int m_importsDecoding = 0;   // import files being decoded on a worker thread
    bool m_importing = false;    // an import is being written: automatic saves wait for it
    bool m_saveDeferred = false; // a save came due while importing
    WorkspaceHistory m_history;
    HistoryStep* m_recording = nullptr; // the step of the edit under way
    bool m_recordingHistory = true;
    bool m_replayingField = false;
    mutable SearchIndex m_searchIndex;
    QTimer m_searchWarmTimer; // reads the index a little at a time while the event loop is idle
};

} // namespace ondrel
