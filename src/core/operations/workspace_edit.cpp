#include "workspace_edit.h"

#include "../providers/workspace_provider.h"

#include <QSet>

namespace ondrel {

namespace {

void addOnce(QStringList& list, const QString& id)
{
    if (!id.isEmpty() && !list.contains(id))
        list << id;
}

bool placeDiffers(const PageModel& a, const PageModel& b)
{
    return a.isArchived != b.isArchived || a.parentId != b.parentId || a.children != b.children ||
           a.isFavorite != b.isFavorite;
}

bool recordDiffers(const PageModel& a, const PageModel& b)
{
    return a.title != b.title || a.icon != b.icon || a.isFavorite != b.isFavorite ||
           a.lastVisitedAt != b.lastVisitedAt || a.updatedAt != b.updatedAt;
}

} // namespace

WorkspaceEdit::WorkspaceEdit(WorkspaceProvider& provider) : m_provider(provider) {}

WorkspaceEdit::~WorkspaceEdit()
{
    // Unwinding from an operation that threw: what it changed stays a step of its own, unannounced,
    // as the next change announces the document anyway.
    if (!m_finished)
        closeStep();
}

void WorkspaceEdit::describe(const EditLabel& label, const QString& subjectPageId, EditKind kind)
{
    if (m_described)
        return;
    m_described = true;
    m_label = label;
    m_subjectPageId = subjectPageId;
    m_kind = kind;
}

void WorkspaceEdit::markMoved(const QString& pageId)
{
    if (pageId != m_subjectPageId)
        return; // a move inside a larger operation: the step is about something else
    m_subjectMoved = true;
    if (m_fresh)
        m_fresh->movesSubject = true;
}

const WorkspaceStore& WorkspaceEdit::store() const
{
    return m_provider.m_store;
}

LocalDateTime WorkspaceEdit::now() const
{
    return m_provider.now();
}

const QString& WorkspaceEdit::currentPageId() const
{
    return m_provider.m_currentPageId;
}

void WorkspaceEdit::start()
{
    m_touched = true;
    if (m_started)
        return;
    m_started = true;
    WorkspaceProvider& p = m_provider;
    // An edit made while another is under way (a view answering the other's announcement) is
    // recorded as part of the other's step.
    if (p.m_recording || !p.m_recordingHistory) {
        m_nested = true;
        return;
    }
    // Only an edit that may join the step before it needs the time.
    const LocalDateTime at = m_label.mergeKey.isEmpty() ? LocalDateTime() : p.now();
    if (!m_label.mergeKey.isEmpty())
        m_merged = p.m_replayingField ? p.m_history.replayTarget(m_label.mergeKey, at)
                                      : p.m_history.mergeTarget(m_label.mergeKey, at);
    if (m_merged) {
        m_weightBefore = m_merged->weight();
        p.m_recording = m_merged;
        return;
    }
    m_fresh.emplace();
    m_fresh->label = m_label.text;
    m_fresh->mergeKey = m_label.mergeKey;
    m_fresh->lastEdit = at;
    m_fresh->subjectPageId = m_subjectPageId;
    m_fresh->viewPageId = p.m_currentPageId;
    m_fresh->viewCalendar = p.m_showCalendar;
    m_fresh->movesSubject = m_subjectMoved;
    p.m_recording = &*m_fresh;
}

void WorkspaceEdit::closeStep()
{
    if (!m_started || m_nested)
        return;
    m_started = false;
    WorkspaceProvider& p = m_provider;
    p.m_recording = nullptr;
    if (m_merged) {
        p.m_history.grew(m_merged->weight() - m_weightBefore);
    } else {
        m_fresh->dropUnchanged(p.m_store);
        if (m_fresh->empty())
            return;
        p.m_history.push(std::move(*m_fresh));
    }
    if (p.m_replayingField)
        p.m_history.dropTakenBack(m_label.mergeKey, p.m_store);
    if (!m_merged || p.m_replayingField)
        emit p.historyChanged();
}

void WorkspaceEdit::keepPage(const QString& id)
{
    start();
    m_provider.m_searchIndex.forget(id);
    if (m_provider.m_recording)
        m_provider.m_recording->keepPage(m_provider.m_store, id);
    if (m_pagesBefore.contains(id))
        return;
    const PageModel* page = m_provider.m_store.pages.find(id);
    m_pagesBefore.insert(id, page ? std::optional(*page) : std::nullopt);
    m_pageOrder << id;
}

PageModel* WorkspaceEdit::editPage(const QString& id)
{
    if (!m_provider.m_store.pages.contains(id))
        return nullptr;
    keepPage(id);
    return m_provider.m_store.pages.find(id);
}

void WorkspaceEdit::putPage(const PageModel& page)
{
    keepPage(page.id);
    m_provider.m_store.pages.insertOrAssign(page.id, page);
}

void WorkspaceEdit::removePage(const QString& id)
{
    keepPage(id);
    m_provider.m_store.pages.remove(id);
}

void WorkspaceEdit::noteBlockPage(const std::optional<QString>& pageId)
{
    if (!pageId)
        return;
    m_provider.m_searchIndex.forget(*pageId);
    addOnce(m_blockPages, *pageId);
}

void WorkspaceEdit::storeBlock(const BlockModel& block)
{
    start();
    WorkspaceStore& store = m_provider.m_store;
    if (const StoredBlock* stored = store.blocks.find(block.id))
        noteBlockPage(stored->pageId());
    if (m_provider.m_recording)
        m_provider.m_recording->keepBlockBeingReplaced(store, block.id);
    store.blocks.insertOrAssign(block.id, block.toJson());
    noteBlockPage(block.pageId);
}

void WorkspaceEdit::removeBlock(const QString& id)
{
    start();
    WorkspaceStore& store = m_provider.m_store;
    if (const StoredBlock* stored = store.blocks.find(id))
        noteBlockPage(stored->pageId());
    if (m_provider.m_recording)
        m_provider.m_recording->keepBlock(store, id);
    store.blocks.remove(id);
}

QStringList& WorkspaceEdit::rootPageIds()
{
    start();
    WorkspaceStore& store = m_provider.m_store;
    if (m_provider.m_recording)
        m_provider.m_recording->keepRootPageIds(store);
    if (!m_rootsBefore)
        m_rootsBefore = store.rootPageIds;
    return store.rootPageIds;
}

void WorkspaceEdit::putDay(const QString& dateKey, std::vector<Json> schedules)
{
    start();
    WorkspaceStore& store = m_provider.m_store;
    if (m_provider.m_recording)
        m_provider.m_recording->keepDay(store, dateKey);
    store.calendarSchedules.insertOrAssign(dateKey, std::move(schedules));
    if (!m_days.contains(dateKey))
        m_days << dateKey;
}

WorkspaceSettings& WorkspaceEdit::settings()
{
    // Settings are no part of the history: they change nothing a step keeps.
    m_touched = true;
    m_settings = true;
    return m_provider.m_store.settings;
}

void WorkspaceEdit::setWorkspaceName(const QString& name)
{
    m_touched = true;
    m_settings = true;
    m_provider.m_store.workspaceName = name;
}

void WorkspaceEdit::show(const QString& pageId)
{
    // The step remembers what was shown before the edit moved it.
    start();
    m_provider.m_currentPageId = pageId;
    m_provider.m_showCalendar = false;
}

Announcement WorkspaceEdit::derive() const
{
    const WorkspaceStore& store = m_provider.m_store;
    Announcement out{
        .tree = m_rootsBefore && *m_rootsBefore != store.rootPageIds, .days = m_days, .settings = m_settings};
    QSet<QString> cameOrWent;
    for (const QString& id : m_pageOrder) {
        const std::optional<PageModel>& before = m_pagesBefore[id];
        const PageModel* after = store.pages.find(id);
        if (before && after) {
            out.tree = out.tree || placeDiffers(*before, *after);
            if (recordDiffers(*before, *after))
                addOnce(out.pages, id);
            if (before->blockIds != after->blockIds)
                addOnce(out.blocksOf, id);
            continue;
        }
        if (!before && !after)
            continue;
        // A page that goes from outside the tree (a card's page) is announced itself: a view may be
        // showing it. One that comes there is reached through its card, which its board announces.
        cameOrWent.insert(id);
        const PageModel& page = before ? *before : *after;
        const QStringList& roots = before && m_rootsBefore ? *m_rootsBefore : store.rootPageIds;
        if (page.parentId || roots.contains(id))
            out.tree = true;
        else if (before)
            addOnce(out.pages, id);
    }
    for (const QString& id : m_blockPages)
        if (!cameOrWent.contains(id))
            addOnce(out.blocksOf, id);
    return out;
}

void WorkspaceEdit::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    // Announced while the step is still open, so a view that answers with an edit of its own adds
    // to this step; the step closes after.
    if (m_touched) {
        if (m_kind == EditKind::change)
            m_provider.announce(derive());
        else
            m_provider.scheduleAutoSave();
    }
    closeStep();
}

} // namespace ondrel
