#include "workspace_provider.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>

namespace ondrel {

QString WorkspaceProvider::exportFileName(const LocalDateTime& date)
{
    return QStringLiteral("ondrel_%1%2%3.json")
        .arg(date.year)
        .arg(date.month, 2, 10, QLatin1Char('0'))
        .arg(date.day, 2, 10, QLatin1Char('0'));
}

void WorkspaceProvider::exportToJsonFile(std::function<void(FileResult)> done)
{
    if (!m_files)
        return done({std::nullopt, QStringLiteral("no file dialogs are available")});
    // The document as it is in memory now; the export neither saves nor stamps lastSyncedAt.
    saveJsonFile(*m_files, exportFileName(now()), encodeWorkspace(m_store), std::move(done));
}

void WorkspaceProvider::exportKeptAside(std::function<void(FileResult)> done)
{
    if (m_keptAsideKey.isEmpty())
        return done({std::nullopt, QStringLiteral("nothing was kept aside")});
    if (!m_files)
        return done({std::nullopt, QStringLiteral("no file dialogs are available")});
    QPointer<WorkspaceProvider> self(this);
    m_storage->readText(m_keptAsideKey, this, [self, done](std::optional<std::string> text) {
        if (!self)
            return;
        if (!text)
            return done({std::nullopt, QStringLiteral("the kept text could not be read from the store")});
        saveJsonFile(*self->m_files, QStringLiteral("ondrel_unreadable_workspace.json"), *text, done);
    });
}

// What the worker thread makes of an import file: the document and its text as it will be stored,
// or why it was refused.
struct PreparedImport
{
    WorkspaceStore store;
    std::string text;
    std::optional<QString> error;
};

namespace {

PreparedImport prepareImport(const QString& path, LocalDateTime syncedAt)
{
    PreparedImport prepared;
    ReadResult read = readJsonFile(path);
    if (read.error) {
        prepared.error = read.error;
        return prepared;
    }
    try {
        prepared.store = decodeWorkspace(*read.text);
        read.text.reset(); // the file's text is not needed past here; a large one is freed at once
        prepared.store.lastSyncedAt = syncedAt;
        prepared.text = encodeVerified(prepared.store);
    } catch (const DocumentError& e) {
        prepared.error = e.message();
    }
    read.text.reset();
    returnFreedMemory();
    return prepared;
}

} // namespace

void WorkspaceProvider::importFromJsonFile(std::function<void(ImportResult)> done)
{
    if (!m_files)
        return done({false, QStringLiteral("no file dialogs are available")});
    QPointer<WorkspaceProvider> self(this);
    pickJsonFile(*m_files, [self, done](std::optional<QString> path) {
        if (!self)
            return;
        if (!path)
            return done({false, std::nullopt});

        // A file of many megabytes takes seconds to read, decode and check: that runs on a worker
        // thread, and only the swap into memory comes back here. The watcher goes with the provider,
        // so a result that arrives after it is dropped.
        auto promise = std::make_shared<QPromise<PreparedImport>>();
        auto* watcher = new QFutureWatcher<PreparedImport>(self);
        QObject::connect(watcher, &QFutureWatcherBase::finished, self, [self, watcher, done] {
            watcher->deleteLater();
            self->setSaveState([&] { --self->m_importsDecoding; });
            self->finishImport(watcher->future().takeResult(), done);
        });
        watcher->setFuture(promise->future());
        self->setSaveState([&] { ++self->m_importsDecoding; });
        promise->start();
        QThreadPool::globalInstance()->start([promise, path = *path, syncedAt = self->now()] {
            promise->addResult(prepareImport(path, syncedAt));
            promise->finish();
        });
    });
}

void WorkspaceProvider::finishImport(PreparedImport prepared, const std::function<void(ImportResult)>& done)
{
    if (prepared.error)
        return done({false, prepared.error});
    // Store the new document first and swap it in only once the store has it, so a failed write
    // leaves the workspace as it was, in memory and on disk.
    auto incoming = std::make_shared<WorkspaceStore>(std::move(prepared.store));
    const bool hadPendingSave = m_autoSaveTimer.isActive();
    setSaveState([this] { m_importing = true; });
    m_autoSaveTimer.stop();
    QPointer<WorkspaceProvider> self(this);
    auto stored = [self, incoming, done, hadPendingSave](std::optional<QString> error) {
        WorkspaceProvider& p = *self;
        p.setSaveState([&] {
            p.m_importing = false;
            if (!error)
                p.m_lastSaveError.reset();
        });
        if (!error) {
            p.m_store = std::move(*incoming);
            p.m_currentPageId = QString();
        }
        // A failed import leaves the edits made before it unsaved: their save is due again.
        if (p.m_saveDeferred || (error && (hadPendingSave || p.hasPendingAutoSave()))) {
            p.m_saveDeferred = false;
            p.scheduleAutoSave();
        }
        if (!error)
            p.announceReset();
        done({!error, error});
    };
    m_storage->saveEncoded(std::move(prepared.text), this, std::move(stored));
}

} // namespace ondrel
