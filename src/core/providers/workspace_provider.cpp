#include "workspace_provider.h"

#include <algorithm>

namespace ondrel {

WorkspaceProvider::WorkspaceProvider(std::unique_ptr<StorageService> storage, QObject* parent)
    : QObject(parent), m_storage(std::move(storage)), m_store(WorkspaceStore::create())
{
    m_autoSaveTimer.setSingleShot(true);
    m_autoSaveTimer.setInterval(kAutoSaveDelayMs);
    connect(&m_autoSaveTimer, &QTimer::timeout, this, &WorkspaceProvider::startSave);
}

WorkspaceProvider::~WorkspaceProvider()
{
    dispose();
}

const PageModel* WorkspaceProvider::currentPage() const
{
    return m_currentPageId.isNull() ? nullptr : m_store.pages.find(m_currentPageId);
}

void WorkspaceProvider::initialize()
{
    m_isLoading = true;
    emit changed();
    m_storage->loadWorkspace(this, [this](std::optional<LoadResult> result, std::optional<StorageFailure> failure) {
        if (failure) {
            m_startFailure = std::move(failure);
        } else {
            m_store = std::move(result->store);
            m_keptAsideKey = result->keptAsideKey;
            m_keptAsideReason = result->unreadableReason;
            if (!m_store.rootPageIds.isEmpty()) {
                const PageModel* latest = nullptr;
                for (const auto& [id, page] : m_store.pages) {
                    if (page.isArchived || !page.lastVisitedAt)
                        continue;
                    // Strictly later only: among equal times the first in document order wins.
                    if (!latest || *page.lastVisitedAt > *latest->lastVisitedAt)
                        latest = &page;
                }
                m_currentPageId = latest ? latest->id : m_store.rootPageIds.first();
            }
        }
        m_isLoading = false;
        emit changed();
        emit loaded();
    });
}

void WorkspaceProvider::storeBlock(const BlockModel& block)
{
    m_store.blocks.insertOrAssign(block.id, block.toJson());
}

std::optional<BlockModel> WorkspaceProvider::block(const QString& blockId) const
{
    const StoredBlock* stored = m_store.blocks.find(blockId);
    if (!stored)
        return std::nullopt;
    return BlockModel::fromJson(stored->json());
}

void WorkspaceProvider::commit()
{
    scheduleAutoSave();
    emit changed();
}

void WorkspaceProvider::scheduleAutoSave()
{
    if (m_disposed || m_startFailure)
        return;
    m_autoSaveTimer.start(); // restarts a pending timer
}

void WorkspaceProvider::startSave()
{
    if (m_startFailure || m_isLoading)
        return;
    if (m_importing) {
        // Encoding the old document now would queue it behind the import's write and undo it.
        m_saveDeferred = true;
        return;
    }
    ++m_savesInFlight;
    emit changed();
    m_storage->saveWorkspace(m_store, this, [this](std::optional<QString> error) {
        --m_savesInFlight;
        // Saves finish in the order they started, so the last one to finish says how things stand.
        m_lastSaveError = std::move(error);
        emit changed();
    });
}

void WorkspaceProvider::saveNow()
{
    m_autoSaveTimer.stop();
    startSave();
}

void WorkspaceProvider::navigateToPage(const QString& pageId)
{
    PageModel* page = m_store.pages.find(pageId);
    if (!page)
        return;
    m_showCalendar = false;
    m_currentPageId = pageId;
    page->lastVisitedAt = now();
    commit();
}

void WorkspaceProvider::navigateToCalendar()
{
    m_showCalendar = true;
    m_currentPageId = QString();
    emit changed();
}

void WorkspaceProvider::setTheme(const QString& theme)
{
    m_store.settings.theme = theme;
    commit();
}

void WorkspaceProvider::updateWorkspaceName(const QString& name)
{
    const QString trimmed = name.trimmed();
    m_store.workspaceName = trimmed.isEmpty() ? QStringLiteral("My Ondrel") : trimmed;
    commit();
}

void WorkspaceProvider::dispose()
{
    if (m_disposed)
        return;
    if (m_autoSaveTimer.isActive()) {
        m_autoSaveTimer.stop();
        startSave();
    }
    m_disposed = true;
    m_storage->waitForWrites();
}

} // namespace ondrel
