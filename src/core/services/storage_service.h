#pragma once

#include "../models/workspace_store.h"
#include "preference_store.h"
#include "serial_worker.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ondrel {

inline constexpr char kWorkspaceKey[] = "ondrel_workspace";

struct LoadResult
{
    WorkspaceStore store;
    // The stored text could not be read: the default workspace stands in, and the text was copied
    // under `keptAsideKey` so the first save does not destroy it.
    bool unreadable = false;
    QString unreadableReason;
    QString keptAsideKey;
    // The store can only be read: every save will be refused.
    bool readOnly = false;
};

struct StorageFailure
{
    bool locked = false; // another Ondrel holds the store
    QString message;
};

// Keeps the workspace document in a PreferenceStore. Every access to the store runs on one writer
// thread in the order asked; results come back on the thread of the given context object, and are
// dropped when that object is gone.
// Hands memory freed after reading a large document back to the system: the reading thread's
// allocator arena would otherwise keep the parse's peak for the life of the process.
void returnFreedMemory();

class StorageService
{
public:
    using Opener = std::function<std::unique_ptr<PreferenceStore>()>;

    explicit StorageService(Opener opener);
    // The writer thread finishes every queued write before the store is closed (member order).
    ~StorageService();
    StorageService(const StorageService&) = delete;
    StorageService& operator=(const StorageService&) = delete;

    // Opens the store (if not yet open) and reads the document; the default workspace when there is
    // none or it cannot be read.
    void loadWorkspace(QObject* context,
                       std::function<void(std::optional<LoadResult>, std::optional<StorageFailure>)> done);

    // Stamps lastSyncedAt, encodes on the calling thread and hands the text to the writer thread.
    // `done` receives an error message when the write failed.
    void saveWorkspace(WorkspaceStore& store, QObject* context, std::function<void(std::optional<QString>)> done);

    // Reads the text stored under `key`: none when the key is absent or the store cannot be read.
    void readText(const QString& key, QObject* context, std::function<void(std::optional<std::string>)> done);
    // Hands an already encoded document to the writer thread, as saveWorkspace does.
    void saveEncoded(std::string text, QObject* context, std::function<void(std::optional<QString>)> done);

    // Blocks until every write asked for so far is in the store.
    void waitForWrites();
    // The same, giving up after `timeout`; true when every write is in. Safe from any thread.
    bool waitForWritesFor(std::chrono::milliseconds timeout);

    static WorkspaceStore createDefault();

    // The synchronous core of loadWorkspace, for callers that already own a store (the CLI).
    static LoadResult readWorkspace(PreferenceStore& prefs);

private:
    PreferenceStore& ensureOpen(); // writer thread only

    Opener m_opener;
    std::unique_ptr<PreferenceStore> m_prefs; // touched on the writer thread only
    SerialWorker m_worker;                    // declared last: joined first, while m_prefs still lives
};

} // namespace ondrel
