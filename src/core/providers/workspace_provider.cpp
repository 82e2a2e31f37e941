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
            m_readOnly = result->readOnly;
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

WorkspaceProvider::Recording::Recording(WorkspaceProvider& provider, const EditLabel& label,
                                        const QString& subjectPageId)
    : m_provider(provider)
{
    // An operation made of others is recorded as the outer one.
    if (provider.m_recording || !provider.m_recordingHistory) {
        m_nested = true;
        return;
    }
    // Only an edit that may join the step before it needs the time.
    const LocalDateTime at = label.mergeKey.isEmpty() ? LocalDateTime() : provider.now();
    m_merged = label.mergeKey.isEmpty() ? nullptr : provider.m_history.mergeTarget(label.mergeKey, at);
    if (m_merged) {
        m_weightBefore = m_merged->weight();
        provider.m_recording = m_merged;
        return;
    }
    m_fresh.emplace();
    m_fresh->label = label.text;
    m_fresh->mergeKey = label.mergeKey;
    m_fresh->lastEdit = at;
    m_fresh->subjectPageId = subjectPageId;
    m_fresh->viewPageId = provider.m_currentPageId;
    m_fresh->viewCalendar = provider.m_showCalendar;
    provider.m_recording = &*m_fresh;
}

WorkspaceProvider::Recording::~Recording()
{
    if (m_nested)
        return;
    m_provider.m_recording = nullptr;
    if (m_merged) {
        m_provider.m_history.grew(m_merged->weight() - m_weightBefore);
        return;
    }
    m_fresh->dropUnchanged(m_provider.m_store);
    if (m_fresh->empty())
        return;
    m_provider.m_history.push(std::move(*m_fresh));
    emit m_provider.historyChanged();
}

void WorkspaceProvider::keepPage(const QString& id)
{
    if (m_recording)
        m_recording->keepPage(m_store, id);
}

void WorkspaceProvider::keepBlock(const QString& id)
{
    if (m_recording)
        m_recording->keepBlock(m_store, id);
}

void WorkspaceProvider::keepDay(const QString& key)
{
    if (m_recording)
        m_recording->keepDay(m_store, key);
}

void WorkspaceProvider::keepRootPageIds()
{
    if (m_recording)
        m_recording->keepRootPageIds(m_store);
}

PageModel* WorkspaceProvider::editPage(const QString& id)
{
    PageModel* page = m_store.pages.find(id);
    if (page)
        keepPage(id);
    return page;
}

void WorkspaceProvider::putPage(const PageModel& page)
{
    keepPage(page.id);
    m_store.pages.insertOrAssign(page.id, page);
}

void WorkspaceProvider::removePage(const QString& id)
{
    keepPage(id);
    m_store.pages.remove(id);
}

void WorkspaceProvider::removeBlock(const QString& id)
{
    keepBlock(id);
    m_store.blocks.remove(id);
}

void WorkspaceProvider::storeBlock(const BlockModel& block)
{
    if (m_recording)
        m_recording->keepBlockBeingReplaced(m_store, block.id);
    m_store.blocks.insertOrAssign(block.id, block.toJson());
}

std::optional<QString> WorkspaceProvider::undo()
{
    return replay(true);
}

std::optional<QString> WorkspaceProvider::redo()
{
    return replay(false);
}

std::optional<QString> WorkspaceProvider::replay(bool undoing)
{
    if (m_isLoading || m_startFailure || m_recording)
        return std::nullopt;
    // A step whose records are already as it would put them (the field's own undo took the typing
    // back) is passed over: each undo changes something.
    std::optional<HistoryStep> step;
    bool passedOver = false;
    while ((step = undoing ? m_history.takeUndo() : m_history.takeRedo())) {
        step->dropUnchanged(m_store);
        if (!step->empty())
            break;
        passedOver = true;
    }
    if (!step) {
        if (passedOver)
            emit historyChanged();
        return std::nullopt;
    }
    const QString label = step->label;
    QStringList restoredBlocks;
    const QStringList pagesOfKeptBlocks = step->pagesOfBlocks();
    HistoryStep inverse = step->restore(m_store);
    for (const QString& id : inverse.blockIds())
        if (m_store.blocks.contains(id))
            restoredBlocks << id;

    Change change{.tree = inverse.touchesRoots() || !inverse.pageIds().isEmpty(),
                  .pages = inverse.pageIds(),
                  .days = inverse.dayKeys()};
    // The pages whose blocks changed: those of the blocks as they were and as they are now, and the
    // pages whose records (and so block lists) changed.
    change.blocksOf = inverse.pagesOfBlocks();
    for (const QStringList& more : {pagesOfKeptBlocks, change.pages})
        for (const QString& id : more)
            if (!change.blocksOf.contains(id))
                change.blocksOf << id;

    // Show what came back: the page the step is about when it can be shown, else what was shown when
    // the change was made, else whatever is still there.
    auto showable = [this](const QString& id) {
        const PageModel* page = id.isEmpty() ? nullptr : m_store.pages.find(id);
        return page && !page->isArchived && (page->parentId || m_store.rootPageIds.contains(id));
    };
    if (showable(inverse.subjectPageId)) {
        m_currentPageId = inverse.subjectPageId;
        m_showCalendar = false;
    } else if (inverse.viewCalendar) {
        m_currentPageId = QString();
        m_showCalendar = true;
    } else if (showable(inverse.viewPageId)) {
        m_currentPageId = inverse.viewPageId;
        m_showCalendar = false;
    } else if (!m_showCalendar && !showable(m_currentPageId)) {
        m_currentPageId = QString();
        for (const QString& id : m_store.rootPageIds)
            if (showable(id)) {
                m_currentPageId = id;
                break;
            }
    }

    if (undoing)
        m_history.pushUndone(std::move(inverse));
    else
        m_history.pushRedone(std::move(inverse));
    commit(change);
    emit historyChanged();
    if (!restoredBlocks.isEmpty())
        emit blocksRestored(restoredBlocks);
    return label;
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
    for (const QString& day : change.days)
        emit schedulesChanged(day, day);
    if (m_currentPageId != m_shownPageId || m_showCalendar != m_shownCalendar) {
        m_shownPageId = m_currentPageId;
        m_shownCalendar = m_showCalendar;
        emit currentPageChanged();
    }
    emit changed();
}

void WorkspaceProvider::announceReset()
{
    // Another document: the steps recorded were of the one it replaced.
    m_history.clear();
    emit historyChanged();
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
