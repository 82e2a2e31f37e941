#include "workspace_provider.h"

#include <QPointer>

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
    saveJsonFile(*m_files, exportFileName(LocalDateTime::now()), encodeWorkspace(m_store), std::move(done));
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

void WorkspaceProvider::importFromJsonFile(std::function<void(ImportResult)> done)
{
    if (!m_files)
        return done({false, QStringLiteral("no file dialogs are available")});
    QPointer<WorkspaceProvider> self(this);
    pickAndReadJsonFile(*m_files, [self, done](ReadResult read) {
        if (!self)
            return;
        if (read.error)
            return done({false, read.error});
        if (!read.text)
            return done({false, std::nullopt});

        auto incoming = std::make_shared<WorkspaceStore>();
        try {
            *incoming = decodeWorkspace(*read.text);
        } catch (const DocumentError& e) {
            return done({false, e.message()});
        }

        // Store the new document first and swap it in only once the store has it, so a failed write
        // leaves the workspace as it was, in memory and on disk.
        self->m_importing = true;
        self->m_autoSaveTimer.stop();
        self->m_storage->saveWorkspace(*incoming, self, [self, incoming, done](std::optional<QString> error) {
            WorkspaceProvider& p = *self;
            p.m_importing = false;
            if (!error) {
                p.m_store = std::move(*incoming);
                p.m_currentPageId = QString();
                p.m_lastSaveError.reset();
            }
            if (p.m_saveDeferred || (error && p.hasPendingAutoSave())) {
                p.m_saveDeferred = false;
                p.scheduleAutoSave();
            }
            emit p.changed();
            done({!error, error});
        });
    });
}

} // namespace ondrel
