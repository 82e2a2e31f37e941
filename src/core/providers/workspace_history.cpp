/*
 * Keeps undo and redo history for the workspace store. A HistoryStep holds, per page, block or
 * calendar day, the state it had before its first change in the step (or its absence) with the key
 * that followed it, plus the root id list; restore() writes those back and returns the inverse
 * step. WorkspaceHistory stacks steps for undo and redo, merges keyed bursts of edits, drops runs
 * that were taken back, and trims by count and estimated byte weight.
 */
#include "workspace_history.h"

#include <algorithm>

namespace ondrel {

namespace {

constexpr qsizetype kRecordBytes = 160; // what any kept record costs besides its texts
constexpr qsizetype kIdBytes = 48;      // an id in a list

// A rough byte count: a 10-character title with 2 children and 3 blocks weighs 160 + 20 + 5 × 48 =
// 420.
qsizetype weightOf(const PageModel& page)
{
    return kRecordBytes + 2 * page.title.size() + kIdBytes * (page.children.size() + page.blockIds.size());
}

qsizetype weightOf(const StoredBlock& block)
{
    return block.heldBytes();
}

qsizetype weightOf(const std::vector<Json>& day)
{
    qsizetype bytes = kRecordBytes;
    for (const Json& schedule : day)
        bytes += jsonHeldBytes(schedule);
    return bytes;
}

qint64 msecsBetween(const LocalDateTime& from, const LocalDateTime& to)
{
    return (to.sortKey() - from.sortKey()) / 1000;
}

} // namespace

// Up to kScanLimit items a linear scan decides; above it the keys set mirrors items and is used
// instead.
template <typename V> bool HistoryStep::KeptList<V>::contains(const QString& key) const
{
    if (items.size() > kScanLimit)
        return keys.contains(key);
    return std::any_of(items.begin(), items.end(), [&](const Kept<V>& kept) { return kept.key == key; });
}

template <typename V> void HistoryStep::KeptList<V>::add(Kept<V> kept)
{
    items.push_back(std::move(kept));
    // Crossing the limit fills the set with every key; after that keys are added one by one, and
    // at or below the limit the set stays empty.
    if (items.size() == kScanLimit + 1)
        rebuildKeys();
    else if (items.size() > kScanLimit + 1)
        keys.insert(items.back().key);
}

template <typename V> void HistoryStep::KeptList<V>::rebuildKeys()
{
    keys.clear();
    if (items.size() > kScanLimit)
        for (const Kept<V>& kept : items)
            keys.insert(kept.key);
}

// Only a key's first keep in a step counts, so the step holds the state before its earliest
// change. A present value is copied with the key after it, for putting a re-created record back in
// place; an absent one is kept valueless, so restore removes the key.
template <typename V> void HistoryStep::keep(KeptList<V>& list, const OrderedMap<V>& map, const QString& key)
{
    if (list.contains(key))
        return;
    Kept<V> kept{key, std::nullopt, QString()};
    if (const V* value = map.find(key)) {
        kept.value = *value;
        kept.next = map.keyAfter(key);
        m_weight += weightOf(*value);
    } else {
        m_weight += kRecordBytes;
    }
    list.add(std::move(kept));
}

void HistoryStep::keepPage(const WorkspaceStore& store, const QString& id)
{
    keep(m_pages, store.pages, id);
}

void HistoryStep::keepBlock(const WorkspaceStore& store, const QString& id)
{
    keep(m_blocks, store.blocks, id);
}

// Unlike keepBlock, which copies, this takes the object out of the live block with takeObject, and
// only if the id is not kept yet.
void HistoryStep::keepBlockBeingReplaced(WorkspaceStore& store, const QString& id)
{
    StoredBlock* value = store.blocks.find(id);
    if (!value) {
        keepBlock(store, id);
        return;
    }
    if (m_blocks.contains(id))
        return;
    // Only the object is kept: the caches made from it (its decoded record, its saved text, its search
    // texts) are several times its size and are made again if the step is ever undone.
    StoredBlock kept = value->takeObject();
    m_weight += weightOf(kept);
    m_blocks.add({id, std::move(kept), store.blocks.keyAfter(id)});
}

void HistoryStep::keepDay(const WorkspaceStore& store, const QString& key)
{
    keep(m_days, store.calendarSchedules, key);
}

void HistoryStep::keepRootPageIds(const WorkspaceStore& store)
{
    if (m_roots)
        return;
    m_roots = store.rootPageIds;
    m_weight += kIdBytes * m_roots->size();
}

bool HistoryStep::empty() const
{
    return m_pages.items.empty() && m_blocks.items.empty() && m_days.items.empty() && !m_roots;
}

namespace {

// Records that differ in their stamps alone are the same to the history: the last visit is not part
// of it, and a change taken back (a field's own undo) leaves only a later "updatedAt".
bool sameRecord(const PageModel& a, const PageModel& b)
{
    // So a title changed and changed back, differing only in updatedAt, counts as the same page.
    if (a == b)
        return true;
    PageModel restamped = a;
    restamped.lastVisitedAt = b.lastVisitedAt;
    restamped.updatedAt = b.updatedAt;
    return restamped == b;
}

bool sameRecord(const StoredBlock& a, const StoredBlock& b)
{
    if (a.isEncoded() && b.isEncoded() && a.encoded() == b.encoded())
        return true;
    return a.read([&](const Json& x) {
        return b.read([&](const Json& y) {
            if (x == y)
                return true;
            // Objects of equal size match if every key of x other than updatedAt is in y with the
            // same value.
            if (!x.is_object() || !y.is_object() || x.size() != y.size())
                return false;
            for (auto it = x.begin(); it != x.end(); ++it) {
                if (it.key() == "updatedAt")
                    continue;
                const auto other = y.find(it.key());
                if (other == y.end() || *other != it.value())
                    return false;
            }
            return true;
        });
    });
}

template <typename V> bool sameRecord(const V& a, const V& b)
{
    return a == b;
}

} // namespace

// A record kept as absent matches only while still absent; a kept value matches only a present
// record that sameRecord accepts. The key after it is not compared.
template <typename V> bool HistoryStep::isSame(const Kept<V>& kept, const OrderedMap<V>& map)
{
    const V* now = map.find(kept.key);
    // A record that is there both times never moved: the maps change values in place.
    return kept.value ? now && sameRecord(*now, *kept.value) : !now;
}

template <typename V> void HistoryStep::dropSame(KeptList<V>& list, const OrderedMap<V>& map)
{
    const size_t before = list.items.size();
    std::erase_if(list.items, [&](const Kept<V>& kept) { return isSame(kept, map); });
    if (list.items.size() != before)
        list.rebuildKeys();
}

// True when restoring would change nothing but stamps: every kept record matches the store, as
// does the root list if kept.
bool HistoryStep::keepsAsIn(const WorkspaceStore& store) const
{
    const auto all = [](const auto& list, const auto& map) {
        return std::all_of(list.items.begin(), list.items.end(), [&](const auto& kept) { return isSame(kept, map); });
    };
    return all(m_pages, store.pages) && all(m_blocks, store.blocks) && all(m_days, store.calendarSchedules) &&
           (!m_roots || *m_roots == store.rootPageIds);
}

template <typename V> void HistoryStep::absorb(KeptList<V>& list, KeptList<V>& newer)
{
    // What this step kept is older and wins; the newer records follow in the order they were kept,
    // which is the order restore() walks back through.
    for (Kept<V>& kept : newer.items)
        if (!list.contains(kept.key)) {
            m_weight += kept.value ? weightOf(*kept.value) : kRecordBytes;
            list.add(std::move(kept));
        }
    newer.items.clear();
}

void HistoryStep::absorbNewer(HistoryStep newer)
{
    absorb(m_pages, newer.m_pages);
    absorb(m_blocks, newer.m_blocks);
    absorb(m_days, newer.m_days);
    // The root list comes from the newer step only if this one kept none; lastEdit becomes the
    // later of the two.
    if (!m_roots && newer.m_roots) {
        m_roots = std::move(newer.m_roots);
        m_weight += kIdBytes * m_roots->size();
    }
    if (newer.lastEdit.sortKey() > lastEdit.sortKey())
        lastEdit = newer.lastEdit;
}

void HistoryStep::dropUnchanged(const WorkspaceStore& store)
{
    dropSame(m_pages, store.pages);
    dropSame(m_blocks, store.blocks);
    dropSame(m_days, store.calendarSchedules);
    if (m_roots && *m_roots == store.rootPageIds)
        m_roots.reset();
}

template <typename V, typename Keep>
qsizetype HistoryStep::restoreInto(OrderedMap<V>& map, KeptList<V>& list, KeptList<V>& inverse, Keep keepLive)
{
    // Last kept first: each record was kept just before it was changed, so going backwards meets
    // every state of the map in turn, and a record that went comes back before the key that
    // followed it then, which is back in place by that time.
    qsizetype weight = 0;
    // Each record's live state is kept in the inverse just before being overwritten, so the
    // inverse lists keys in reverse and its own restore walks them first to last. A page kept as
    // absent is removed here, and the inverse keeps its live value and following key, so redo
    // re-inserts it there.
    for (auto it = list.items.rbegin(); it != list.items.rend(); ++it) {
        Kept<V> current{it->key, std::nullopt, QString()};
        if (const V* value = map.find(it->key)) {
            current.value = *value;
            current.next = map.keyAfter(it->key);
            weight += weightOf(*value);
        } else {
            weight += kRecordBytes;
        }
        if (!it->value) {
            map.remove(it->key);
        } else if (V* live = map.find(it->key)) {
            keepLive(*it->value, *live);
            *live = std::move(*it->value);
        } else {
            map.insertBefore(it->next, it->key, std::move(*it->value));
        }
        inverse.add(std::move(current));
    }
    return weight;
}

// Consumes the step: its kept values are moved into the store and the step is reset, so only the
// returned inverse is of use.
HistoryStep HistoryStep::restore(WorkspaceStore& store)
{
    HistoryStep inverse;
    inverse.label = label;
    inverse.lastEdit = lastEdit;
    inverse.subjectPageId = subjectPageId;
    inverse.viewPageId = viewPageId;
    inverse.viewCalendar = viewCalendar;
    inverse.movesSubject = movesSubject;
    // Restored pages keep the live lastVisitedAt, so undo never changes when a page was last
    // visited.
    inverse.m_weight +=
        restoreInto(store.pages, m_pages, inverse.m_pages,
                    [](PageModel& restored, const PageModel& live) { restored.lastVisitedAt = live.lastVisitedAt; });
    inverse.m_weight += restoreInto(store.blocks, m_blocks, inverse.m_blocks, [](StoredBlock&, const StoredBlock&) {});
    inverse.m_weight += restoreInto(store.calendarSchedules, m_days, inverse.m_days,
                                    [](std::vector<Json>&, const std::vector<Json>&) {});
    if (m_roots) {
        inverse.m_roots = store.rootPageIds;
        inverse.m_weight += kIdBytes * inverse.m_roots->size();
        store.rootPageIds = std::move(*m_roots);
    }
    *this = HistoryStep();
    return inverse;
}

template <typename V> QStringList HistoryStep::KeptList<V>::keyList() const
{
    QStringList out;
    out.reserve(static_cast<qsizetype>(items.size()));
    for (const Kept<V>& kept : items)
        out << kept.key;
    return out;
}

QStringList HistoryStep::pageIds() const
{
    return m_pages.keyList();
}

QStringList HistoryStep::blockIds() const
{
    return m_blocks.keyList();
}

QStringList HistoryStep::dayKeys() const
{
    return m_days.keyList();
}

QStringList HistoryStep::pagesOfBlocks() const
{
    QStringList out;
    for (const auto& kept : m_blocks.items)
        if (kept.value)
            if (auto pageId = kept.value->pageId(); pageId && !out.contains(*pageId))
                out << *pageId;
    return out;
}

HistoryStep* WorkspaceHistory::mergeTarget(const QString& mergeKey, const LocalDateTime& at)
{
    // The newest undo step is extended only while merging is open, its non-empty key matches, and
    // at is no earlier than its lastEdit and within kMergeWindowMs of it; moving lastEdit to at
    // lets a burst last as long as each edit follows the previous within the window.
    if (!m_mergeOpen || mergeKey.isEmpty() || m_undo.empty())
        return nullptr;
    HistoryStep& newest = m_undo.back();
    if (newest.mergeKey != mergeKey)
        return nullptr;
    const qint64 gap = msecsBetween(newest.lastEdit, at);
    if (gap < 0 || gap > kMergeWindowMs)
        return nullptr;
    newest.lastEdit = at;
    return &newest;
}

HistoryStep* WorkspaceHistory::replayTarget(const QString& mergeKey, const LocalDateTime& at)
{
    // As mergeTarget but without the window; lastEdit only moves forward.
    if (!m_mergeOpen || mergeKey.isEmpty() || m_undo.empty() || m_undo.back().mergeKey != mergeKey)
        return nullptr;
    HistoryStep& newest = m_undo.back();
    if (at.sortKey() > newest.lastEdit.sortKey())
        newest.lastEdit = at;
    return &newest;
}

bool WorkspaceHistory::dropTakenBack(const QString& mergeKey, const WorkspaceStore& store)
{
    if (mergeKey.isEmpty())
        return false;
    // The steps above each one are folded into it in turn: a field's undo may take back several
    // bursts of its typing at once, and only all of them together read as undone.
    std::optional<HistoryStep> folded;
    size_t depth = 0;
    // Example: one step turns title X into Xa (keeping X), the next Xa into Xab (keeping Xa). If
    // the field's undo brings back X, the newest step alone fails, but folded into the older one
    // it keeps X, which matches the store, so both are popped. Each step is copied, so the stack
    // changes only on a match.
    for (auto it = m_undo.rbegin(); it != m_undo.rend() && it->mergeKey == mergeKey; ++it) {
        HistoryStep older = *it;
        if (folded)
            older.absorbNewer(std::move(*folded));
        folded = std::move(older);
        ++depth;
        if (folded->keepsAsIn(store)) {
            for (size_t i = 0; i < depth; ++i) {
                m_weight -= m_undo.back().weight();
                m_undo.pop_back();
            }
            m_mergeOpen = false;
            return true;
        }
    }
    return false;
}

void WorkspaceHistory::push(HistoryStep step)
{
    // A keyed step opens merging, an unkeyed one closes it; every new step discards the redo stack
    // and its weight.
    m_mergeOpen = !step.mergeKey.isEmpty();
    m_weight += step.weight();
    m_undo.push_back(std::move(step));
    for (const HistoryStep& gone : m_redo)
        m_weight -= gone.weight();
    m_redo.clear();
    trim();
}

void WorkspaceHistory::grew(qsizetype grownBy)
{
    m_weight += grownBy;
    trim();
}

std::optional<HistoryStep> WorkspaceHistory::takeNewest(std::deque<HistoryStep>& steps)
{
    // Taking a step from either stack closes merging, even when it is empty.
    m_mergeOpen = false;
    if (steps.empty())
        return std::nullopt;
    HistoryStep step = std::move(steps.back());
    steps.pop_back();
    m_weight -= step.weight();
    return step;
}

void WorkspaceHistory::pushUndone(HistoryStep inverse)
{
    // Unlike push(), neither this nor pushRedone clears redo or opens merging.
    m_weight += inverse.weight();
    m_redo.push_back(std::move(inverse));
    trim();
}

void WorkspaceHistory::pushRedone(HistoryStep inverse)
{
    m_weight += inverse.weight();
    m_undo.push_back(std::move(inverse));
    trim();
}

void WorkspaceHistory::clear()
{
    m_undo.clear();
    m_redo.clear();
    m_weight = 0;
    m_mergeOpen = false;
}

// Weight is the total of both stacks, so a step heavier than kMaxWeight survives when it is the
// only one: undo always keeps one step, and redo keeps one only when undo is empty.
void WorkspaceHistory::trim()
{
    // The oldest undo steps go first, then the furthest redo steps; the newest step always stays.
    while ((static_cast<qsizetype>(m_undo.size()) > kMaxSteps || m_weight > kMaxWeight) && m_undo.size() > 1) {
        m_weight -= m_undo.front().weight();
        m_undo.pop_front();
    }
    while ((static_cast<qsizetype>(m_redo.size()) > kMaxSteps || m_weight > kMaxWeight) && !m_redo.empty() &&
           m_undo.size() + m_redo.size() > 1) {
        m_weight -= m_redo.front().weight();
        m_redo.pop_front();
    }
}

} // namespace ondrel
