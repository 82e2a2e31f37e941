#include "workspace_provider.h"

#include <algorithm>
#include <tuple>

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
    announceReset();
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
        announceReset();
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
    return stored->model();
}

void WorkspaceProvider::commit(const Change& change)
{
    scheduleAutoSave();
    if (change.settings)
        emit settingsChanged();
    if (change.tree)
        emit pageTreeChanged();
    for (const QString& id : change.pages)
        if (!id.isEmpty())
            emit pageChanged(id);
    for (const QString& id : change.blocksOf)
        if (!id.isEmpty())
            emit blocksChanged(id);
    if (!change.day.isNull())
        emit schedulesChanged(change.day, change.day);
    if (m_currentPageId != m_shownPageId || m_showCalendar != m_shownCalendar) {
        m_shownPageId = m_currentPageId;
        m_shownCalendar = m_showCalendar;
        emit currentPageChanged();
    }
    emit changed();
}

void WorkspaceProvider::announceReset()
{
    m_shownPageId = m_currentPageId;
    m_shownCalendar = m_showCalendar;
    emit reset();
    emit saveStateChanged();
    emit settingsChanged();
    emit pageTreeChanged();
    emit currentPageChanged();
    emit schedulesChanged(QStringLiteral("0000-01-01"), QStringLiteral("9999-12-31"));
    emit changed();
}

void WorkspaceProvider::setSaveState(const std::function<void()>& update)
{
    const auto state = [this] { return std::tuple(isSaving(), saveFailed(), lastSaveError(), isImporting()); };
    const auto before = state();
    update();
    if (state() != before)
        emit saveStateChanged();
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
    setSaveState([this] { ++m_savesInFlight; });
    m_storage->saveWorkspace(m_store, this, [this](std::optional<QString> error) {
        setSaveState([&] {
            --m_savesInFlight;
            // Saves finish in the order they started, so the last one to finish says how things stand.
            m_lastSaveError = std::move(error);
        });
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
    commit({.pages = {pageId}});
}

void WorkspaceProvider::navigateToCalendar()
{
    m_showCalendar = true;
    m_currentPageId = QString();
    if (!m_shownCalendar || !m_shownPageId.isNull()) {
        m_shownPageId = QString();
        m_shownCalendar = true;
        emit currentPageChanged();
        emit changed();
    }
}

void WorkspaceProvider::setTheme(const QString& theme)
{
    m_store.settings.theme = theme;
    commit({.settings = true});
}

void WorkspaceProvider::updateWorkspaceName(const QString& name)
{
    const QString trimmed = name.trimmed();
    m_store.workspaceName = trimmed.isEmpty() ? QStringLiteral("My Ondrel") : trimmed;
    commit({.settings = true});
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
