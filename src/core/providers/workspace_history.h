#pragma once

#include "../models/workspace_store.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

namespace ondrel {

// What an edit is called in the history ("카드 삭제"), and which edits make one step: consecutive
// edits with the same non-empty merge key, each soon after the one before, are undone together (the
// keystrokes of one field, the steps of one slider drag).
struct EditLabel
{
    QString text;
    QString mergeKey = {};
};

// The records one operation replaced, as they were just before it replaced them: pages, blocks,
// schedule days and the root page list. Putting them back undoes the operation; what they replaced
// is itself kept, as the step that does it again.
class HistoryStep
{
public:
    QString label;
    QString mergeKey;
    LocalDateTime lastEdit;
    QString subjectPageId; // the page the change is about, shown again when it is undone
    QString viewPageId;    // what was shown when the change was made
    bool viewCalendar = false;
    bool movesSubject = false; // the change moved its page to another place in the tree

    // Each keeps the record as it is in `store` now (or that it is not there), once per step: the
    // first keeping wins. Call before changing the record.
    void keepPage(const WorkspaceStore& store, const QString& id);
    void keepBlock(const WorkspaceStore& store, const QString& id);
    // The same for a block about to be replaced by a new value: its old value moves here instead of
    // being copied.
    void keepBlockBeingReplaced(WorkspaceStore& store, const QString& id);
    void keepDay(const WorkspaceStore& store, const QString& key);
    void keepRootPageIds(const WorkspaceStore& store);

    bool empty() const;
    // Forgets the records that `store` holds unchanged: an operation that changed nothing leaves an
    // empty step.
    void dropUnchanged(const WorkspaceStore& store);
    // Whether `store` holds every kept record unchanged: putting them back would change nothing.
    bool keepsAsIn(const WorkspaceStore& store) const;
    // Takes in the step made just after this one: the records it kept that this one did not. The
    // two then undo as one.
    void absorbNewer(HistoryStep newer);
    // Puts every kept record back in `store`, each where it stood; returns the step that puts back
    // what this one replaced. A record's last visit is not part of the history and stays as it is.
    HistoryStep restore(WorkspaceStore& store);

    QStringList pageIds() const;
    QStringList blockIds() const;
    QStringList dayKeys() const;
    bool touchesRoots() const { return m_roots.has_value(); }
    // The pages whose blocks are among the kept ones (as kept; the inverse step knows the others).
    QStringList pagesOfBlocks() const;
    // About how many bytes the kept records hold.
    qsizetype weight() const { return m_weight; }

private:
    template <typename V> struct Kept
    {
        QString key;
        std::optional<V> value; // nullopt: the record was not there
        QString next;           // the key that followed it, where it was there
    };
    // Most steps keep a record or two: their keys are looked up in the list itself, and in a set
    // only once there are many.
    template <typename V> struct KeptList
    {
        static constexpr size_t kScanLimit = 8;
        std::vector<Kept<V>> items;
        QSet<QString> keys; // filled once there are more than kScanLimit items

        bool contains(const QString& key) const;
        QStringList keyList() const;
        void add(Kept<V> kept);
        void rebuildKeys();
    };
    template <typename V> void keep(KeptList<V>& list, const OrderedMap<V>& map, const QString& key);
    template <typename V, typename Keep>
    static qsizetype restoreInto(OrderedMap<V>& map, KeptList<V>& list, KeptList<V>& inverse, Keep keepLive);
    template <typename V> static bool isSame(const Kept<V>& kept, const OrderedMap<V>& map);
    template <typename V> static void dropSame(KeptList<V>& list, const OrderedMap<V>& map);
    template <typename V> void absorb(KeptList<V>& list, KeptList<V>& newer);

    KeptList<PageModel> m_pages;
    KeptList<StoredBlock> m_blocks;
    KeptList<std::vector<Json>> m_days;
    std::optional<QStringList> m_roots;
    qsizetype m_weight = 0;
};

// The steps that can be undone and redone, newest last. Bounded in steps and in the bytes they keep;
// the oldest steps go first.
class WorkspaceHistory
{
public:
    static constexpr qsizetype kMaxSteps = 500;
    static constexpr qsizetype kMaxWeight = qsizetype(96) * 1024 * 1024;
    // Keystrokes further apart than this start a new step.
    static constexpr qint64 kMergeWindowMs = 1500;

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    QString undoLabel() const { return m_undo.empty() ? QString() : m_undo.back().label; }
    QString redoLabel() const { return m_redo.empty() ? QString() : m_redo.back().label; }
    qsizetype undoCount() const { return static_cast<qsizetype>(m_undo.size()); }
    qsizetype weight() const { return m_weight; }

    // The newest step, when an edit made at `at` under `mergeKey` belongs to it.
    HistoryStep* mergeTarget(const QString& mergeKey, const LocalDateTime& at);
    // A new step: what can be redone is gone.
    void push(HistoryStep step);
    // The same for an edit that a text field's own undo or redo made: it joins the field's newest
    // step however long ago that was.
    HistoryStep* replayTarget(const QString& mergeKey, const LocalDateTime& at);
    // The merged step grew by `grownBy` bytes.
    void grew(qsizetype grownBy);
    // Drops the newest steps under `mergeKey` that, taken together, `store` already shows undone (a
    // field's own undo took their typing back). Returns whether any went.
    bool dropTakenBack(const QString& mergeKey, const WorkspaceStore& store);
    std::optional<HistoryStep> takeUndo() { return takeNewest(m_undo); }
    std::optional<HistoryStep> takeRedo() { return takeNewest(m_redo); }
    void pushUndone(HistoryStep inverse);
    void pushRedone(HistoryStep inverse);
    void clear();

private:
    std::optional<HistoryStep> takeNewest(std::deque<HistoryStep>& steps);
    void trim();

    std::deque<HistoryStep> m_undo;
    std::deque<HistoryStep> m_redo;
    qsizetype m_weight = 0;
    bool m_mergeOpen = false; // the newest undo step may still take edits
};

} // namespace ondrel
