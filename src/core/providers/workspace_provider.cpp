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
    // A few milliseconds per turn of the event loop: typing or scrolling meanwhile stays smooth.
    m_searchWarmTimer.setSingleShot(true);
    m_searchWarmTimer.setInterval(0);
    connect(&m_searchWarmTimer, &QTimer::timeout, this, [this] {
        if (!m_isLoading && !m_searchIndex.warm(m_store, std::chrono::milliseconds(4)))
            m_searchWarmTimer.start();
    });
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

std::optional<QString> WorkspaceProvider::undo()
{
    return replay(true);
}

std::optional<QString> WorkspaceProvider::redo()
{
    return replay(false);
}

void WorkspaceProvider::replayInField(const std::function<void()>& replay)
{
    const bool outer = m_replayingField;
    m_replayingField = true;
    try {
        replay();
    } catch (...) {
        m_replayingField = outer;
        throw;
    }
    m_replayingField = outer;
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

    // Undo puts back whole records, so it announces every record it put back, more widely than an edit.
    Announcement change{.tree = inverse.touchesRoots() || !inverse.pageIds().isEmpty(),
                        .pages = inverse.pageIds(),
                        .days = inverse.dayKeys()};
    // The pages whose blocks changed: those of the blocks as they were and as they are now, and the
    // pages whose records (and so block lists) changed.
    change.blocksOf = inverse.pagesOfBlocks();
    for (const QStringList& more : {pagesOfKeptBlocks, change.pages})
        for (const QString& id : more)
            if (!change.blocksOf.contains(id))
                change.blocksOf << id;
    for (const QString& id : std::as_const(change.blocksOf))
        m_searchIndex.forget(id);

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

    const std::optional<QString> movedPageId =
        inverse.movesSubject && showable(inverse.subjectPageId) ? std::optional(inverse.subjectPageId) : std::nullopt;
    if (undoing)
        m_history.pushUndone(std::move(inverse));
    else
        m_history.pushRedone(std::move(inverse));
    announce(change);
    emit historyChanged();
    if (!restoredBlocks.isEmpty())
        emit blocksRestored(restoredBlocks);
    if (movedPageId)
        emit pageMoveReplayed(*movedPageId);
    return label;
}

void WorkspaceProvider::announce(const Announcement& change)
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
    m_searchIndex.forgetAll();
    m_searchWarmTimer.start();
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
    if (!m_store.pages.contains(pageId))
        return;
    // The last visit is no part of the history: the edit leaves no step.
    WorkspaceEdit edit(*this);
    edit.show(pageId);
    edit.editPage(pageId)->lastVisitedAt = now();
    edit.finish();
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
    WorkspaceEdit edit(*this);
    edit.settings().theme = theme;
    edit.finish();
}

void WorkspaceProvider::updateWorkspaceName(const QString& name)
{
    const QString trimmed = name.trimmed();
    WorkspaceEdit edit(*this);
    edit.setWorkspaceName(trimmed.isEmpty() ? QStringLiteral("My Ondrel") : trimmed);
    edit.finish();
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
