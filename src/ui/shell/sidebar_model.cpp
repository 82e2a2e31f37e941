/*
 * Serves the sidebar as a tree model built from the workspace store. sync() first places every
 * shown page under one parent (placeTree) and counts favourites and trash. It then reconciles the
 * wanted top-level rows against the existing Node tree, emitting only the insertions, removals and
 * moves needed, and recurses into expanded pages through syncChildren. Nodes are owned by their
 * parent's children vector, and m_byPage maps each page id to every node showing it, since a page
 * can be both a favourite and a tree row. Tree changes and resets mark the model stale and
 * schedule a refresh. Record and current-page changes only emit dataChanged.
 */
#include "shell/sidebar_model.h"

#include "core/models/page_model.h"
#include "core/providers/workspace_provider.h"
#include "utils/page_labels.h"
#include "utils/shown_text.h"

#include <QMimeData>

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace ondrel {

namespace {

// What a screen reader is given of a long title.
constexpr qsizetype kAccessibleChars = 200;

} // namespace

// One row. Its parent's children vector owns it, and `row` must equal its index there, which
// renumber() restores after every change.
struct SidebarModel::Node
{
    SidebarRowKind kind = SidebarRowKind::page;
    QString pageId;
    QString key; // what the row is, for keeping it across changes: its kind, section, gap and page
    Node* parent = nullptr;
    int row = 0;
    int level = 0;
    bool inFavorites = false;
    bool topGap = false;
    bool hasChildren = false;
    std::vector<std::unique_ptr<Node>> children;
};

namespace {

// Builds the row key: one character from the kind, F or T for the favourites section, + or - for
// the gap, then the page id. Because the prefix always has three characters, two keys match only
// when all four parts match. A favourite page "p1" with no gap gets its kind letter, 'F', '-' and
// "p1".
QString rowKey(SidebarRowKind kind, bool inFavorites, bool topGap, const QString& pageId)
{
    QString key;
    key.reserve(pageId.size() + 3);
    key += QChar(u'a' + int(kind));
    key += inFavorites ? QLatin1Char('F') : QLatin1Char('T');
    key += topGap ? QLatin1Char('+') : QLatin1Char('-');
    key += pageId;
    return key;
}

// Returns null for a page that is missing or archived. Either way, no tree row shows it.
const PageModel* shownPage(const WorkspaceStore& store, const QString& id)
{
    const PageModel* page = store.pages.find(id);
    return page && !page->isArchived ? page : nullptr;
}

} // namespace

// The refresh callback syncs only while still stale. A direct sync in between (setOpen, reveal)
// clears the flag and makes the queued refresh do nothing.
SidebarModel::SidebarModel(WorkspaceProvider& provider, QObject* parent)
    : QAbstractItemModel(parent), m_provider(provider), m_root(std::make_unique<Node>()),
      m_current(provider.currentPageId()), m_refresh(this, [this] {
          if (m_stale)
              sync();
      })
{
    // The root's level is −1, so top-level rows, made at parent level + 1, get level 0.
    m_root->level = -1;
    const auto stale = [this] {
        m_stale = true;
        m_refresh.schedule();
    };
    // A tree change only marks the model stale and schedules the refresh. No rows change inside
    // the signal.
    connect(&m_provider, &WorkspaceProvider::pageTreeChanged, this, stale);
    // After a reset, the current page is read again first, so the old and new current rows
    // repaint. Then the model is marked stale.
    connect(&m_provider, &WorkspaceProvider::reset, this, [this, stale] {
        currentChanged();
        stale();
    });
    // A changed page record moves no rows, so only the rows showing it repaint.
    connect(&m_provider, &WorkspaceProvider::pageChanged, this, &SidebarModel::pageRecordChanged);
    connect(&m_provider, &WorkspaceProvider::currentPageChanged, this, &SidebarModel::currentChanged);
    // The first sync builds every row before any view asks.
    sync();
}

SidebarModel::~SidebarModel() = default;

SidebarModel::Node* SidebarModel::nodeOf(const QModelIndex& index) const
{
    // The internal pointer is the Node itself. It stays valid only while that node is in the tree,
    // and an invalid index stands for the root.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root.get();
}

QModelIndex SidebarModel::indexOf(const Node* node) const
{
    // The root is the invisible top, so it has no index.
    return node == m_root.get() ? QModelIndex() : createIndex(node->row, 0, const_cast<Node*>(node));
}

QModelIndex SidebarModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* p = nodeOf(parent);
    // Only column 0 exists, and rows outside the parent's children give an invalid index.
    if (column != 0 || row < 0 || row >= int(p->children.size()))
        return {};
    return createIndex(row, 0, p->children[size_t(row)].get());
}

QModelIndex SidebarModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    return indexOf(nodeOf(child)->parent);
}

int SidebarModel::rowCount(const QModelIndex& parent) const
{
    // Following Qt's rule, cells beyond column 0 have no children.
    return parent.column() > 0 ? 0 : int(nodeOf(parent)->children.size());
}

int SidebarModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool SidebarModel::hasChildren(const QModelIndex& parent) const
{
    const Node* n = nodeOf(parent);
    // A collapsed page holds no rows yet still has pages to show: the view may expand it.
    return n == m_root.get() ? !n->children.empty() : n->hasChildren;
}

SidebarRowKind SidebarModel::kind(const QModelIndex& index) const
{
    return nodeOf(index)->kind;
}

QString SidebarModel::pageId(const QModelIndex& index) const
{
    return index.isValid() ? nodeOf(index)->pageId : QString();
}

QVariant SidebarModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Node* n = nodeOf(index);
    // The view asks every row's kind and gap whenever its rows change (for their heights): only the
    // roles that show the page look it up.
    const bool showsPage = role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == IconRole;
    // Headers and the add row have no page id, so their lookup is skipped and the page is null.
    const PageModel* page = showsPage && !n->pageId.isEmpty() ? m_provider.store().pages.find(n->pageId) : nullptr;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        QString text;
        switch (n->kind) {
        case SidebarRowKind::favoritesHeader: text = QStringLiteral("즐겨찾기"); break;
        case SidebarRowKind::pagesHeader: text = QStringLiteral("페이지"); break;
        case SidebarRowKind::trashHeader: text = QStringLiteral("휴지통 (%1)").arg(m_trashCount); break;
        case SidebarRowKind::addPage: text = QStringLiteral("새 페이지"); break;
        case SidebarRowKind::page:
        // A page missing from the store shows an empty title, not a stale one.
        case SidebarRowKind::trashPage: text = page ? pageTitleLabel(page->title) : QString(); break;
        }
        // Screen readers get at most kAccessibleChars (200) characters. The display role gets the
        // whole title.
        return role == Qt::AccessibleTextRole ? shownPrefix(text, kAccessibleChars) : text;
    }
    case IconRole: return page ? shownIcon(pageIconLabel(*page)) : QString();
    case KindRole: return int(n->kind);
    case PageIdRole: return n->pageId;
    case LevelRole: return n->level;
    case HasChildrenRole: return n->hasChildren;
    case ExpandedRole: return n->kind == SidebarRowKind::page && m_expanded.contains(n->pageId);
    // A page shown both in favourites and in the tree reports current on both rows.
    case CurrentRole: return n->kind == SidebarRowKind::page && !m_current.isEmpty() && n->pageId == m_current;
    case OpenRole: return SidebarRowGeometry::isHeader(n->kind) && isOpen(n->kind);
    case TopGapRole: return n->topGap;
    case InFavoritesRole: return n->inFavorites;
    default: return {};
    }
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Pages are moved by the view's own pointer handling (SidebarTreeView), not by Qt's drag and drop.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only page rows may hold children. Headers, the add row and trash rows never do.
    if (nodeOf(index)->kind != SidebarRowKind::page)
        f |= Qt::ItemNeverHasChildren;
    return f;
}

QStringList SidebarModel::mimeTypes() const
{
    return {QString::fromLatin1(kPageIdsMime)};
}

// Only page rows are included; headers and trash rows are skipped. The ids are joined by newlines
// as UTF-8, and with no page row selected no data is made.
QMimeData* SidebarModel::mimeData(const QModelIndexList& indexes) const
{
    QStringList ids;
    for (const QModelIndex& i : indexes)
        if (kind(i) == SidebarRowKind::page)
            ids << pageId(i);
    if (ids.isEmpty())
        return nullptr;
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kPageIdsMime), ids.join(QLatin1Char('\n')).toUtf8());
    return mime;
}

bool SidebarModel::isOpen(SidebarRowKind header) const
{
    switch (header) {
    case SidebarRowKind::favoritesHeader: return m_favoritesOpen;
    case SidebarRowKind::pagesHeader: return m_pagesOpen;
    case SidebarRowKind::trashHeader: return m_trashOpen;
    default: return false;
    }
}

void SidebarModel::setOpen(SidebarRowKind header, bool open)
{
    // The header kind picks its open flag. Any other kind gives no flag and is ignored.
    bool* flag = header == SidebarRowKind::favoritesHeader ? &m_favoritesOpen
                 : header == SidebarRowKind::pagesHeader   ? &m_pagesOpen
                 : header == SidebarRowKind::trashHeader   ? &m_trashOpen
                                                           : nullptr;
    // Setting the state a header already has skips the sync.
    if (!flag || *flag == open)
        return;
    *flag = open;
    // Syncs at once, not through the queued refresh, so rows appear or vanish before the caller
    // continues.
    sync();
}

void SidebarModel::setExpanded(const QString& pageId, bool expanded)
{
    if (m_expanded.contains(pageId) == expanded)
        return;
    if (expanded)
        m_expanded.insert(pageId);
    else
        m_expanded.remove(pageId);
    // Every row of the page changes: its favourite row and its tree row. Trash rows are skipped.
    const QList<Node*> nodes = m_byPage.value(pageId);
    for (Node* n : nodes) {
        if (n->kind != SidebarRowKind::page)
            continue;
        // syncChildren adds or drops the child rows, and the row change repaints its arrow.
        syncChildren(n);
        emitRowChanged(n);
    }
    emit rowsSettled();
}

QModelIndexList SidebarModel::indexesOf(const QString& pageId) const
{
    QModelIndexList out;
    for (const Node* n : m_byPage.value(pageId))
        out << indexOf(n);
    return out;
}

QModelIndexList SidebarModel::expandedIndexes() const
{
    QModelIndexList out;
    // Only expanded pages that currently show child rows are listed, so a view can expand exactly
    // those indexes.
    for (const QString& id : m_expanded)
        for (const Node* n : m_byPage.value(id))
            if (n->kind == SidebarRowKind::page && !n->children.empty())
                out << indexOf(n);
    return out;
}

QModelIndex SidebarModel::headerIndex(SidebarRowKind header) const
{
    for (const auto& n : m_root->children)
        if (n->kind == header)
            return indexOf(n.get());
    return {};
}

QModelIndex SidebarModel::currentPageIndex() const
{
    const Node* found = nullptr;
    // The tree row is preferred. A favourite row found first is replaced by the next page row, and
    // a tree row once found is kept.
    for (const Node* n : m_byPage.value(m_current))
        if (n->kind == SidebarRowKind::page && (!found || found->inFavorites))
            found = n;
    return found ? indexOf(found) : QModelIndex();
}

QModelIndex SidebarModel::treeIndex(const QString& pageId) const
{
    for (const Node* n : m_byPage.value(pageId))
        if (n->kind == SidebarRowKind::page && !n->inFavorites)
            return indexOf(n);
    return {};
}

QModelIndex SidebarModel::reveal(const QString& pageId)
{
    // Syncing first brings the placements up to date and leaves no stale refresh queued.
    sync();
    if (const QModelIndex shown = treeIndex(pageId); shown.isValid())
        return shown;
    // The tree places a page under the first parent met from the roots; walking up the recorded
    // places finds the rows to expand.
    QHash<QString, QString> placedParent;
    // m_placedChildren lists each child under one parent only, so inverting it gives each child
    // one parent.
    for (auto it = m_placedChildren.cbegin(); it != m_placedChildren.cend(); ++it)
        for (const QString& child : it.value())
            placedParent.insert(child, it.key());
    // Opening the Pages section alone counts as a change that needs a sync.
    bool changed = !m_pagesOpen;
    m_pagesOpen = true;
    // Walks from the page's parent up to a root, where value() returns an empty id. Ancestors
    // already expanded are skipped, but the walk goes on above them.
    for (QString id = placedParent.value(pageId); !id.isEmpty(); id = placedParent.value(id)) {
        if (m_expanded.contains(id))
            continue;
        m_expanded.insert(id);
        changed = true;
    }
    // The model is synced again only if something was opened. A page that is archived, missing or
    // unreachable from the roots still yields an invalid index.
    if (changed)
        sync();
    return treeIndex(pageId);
}

void SidebarModel::placeTree()
{
    const WorkspaceStore& store = m_provider.store();
    m_placedChildren.clear();
    m_placedRoots.clear();
    // Every tree change places every page again: one lookup per page, and the pages met kept by their
    // records' addresses (a string's hash costs as much as the lookup itself).
    std::unordered_set<const PageModel*> seen;
    // Reserving for every page keeps the set from growing during the walk.
    seen.reserve(size_t(store.pages.size()));
    const auto place = [&](const QString& id) -> const PageModel* {
        const PageModel* page = shownPage(store, id);
        return page && seen.insert(page).second ? page : nullptr; // met before: placed there
    };
    // The roots first: a root that a bad file also lists as a child stays at the top level.
    std::vector<const PageModel*> todo;
    for (const QString& id : store.rootPageIds)
        if (const PageModel* root = place(id)) {
            m_placedRoots << id;
            todo.push_back(root);
        }
    std::reverse(todo.begin(), todo.end());
    while (!todo.empty()) {
        const PageModel* page = todo.back();
        todo.pop_back();
        if (page->children.isEmpty())
            continue;
        QStringList placed;
        const size_t first = todo.size();
        for (const QString& child : page->children)
            if (const PageModel* shown = place(child)) {
                placed << child;
                todo.push_back(shown);
            }
        // Reversing only the pushed children makes the first child pop next. The walk is
        // depth-first in listed order, so a page listed under two parents goes under the first one
        // met.
        std::reverse(todo.begin() + qsizetype(first), todo.end());
        // Only non-empty lists are stored, which computeHasChildren relies on.
        if (!placed.isEmpty())
            m_placedChildren.insert(page->id, std::move(placed));
    }
}

QList<SidebarModel::Wanted> SidebarModel::topLevel() const
{
    const WorkspaceStore& store = m_provider.store();
    const QStringList& favorites = m_favorites;
    QList<Wanted> out;
    // The reserve is an estimate: the rows of each open section, plus 4 for the three headers and
    // the add row.
    out.reserve((m_favoritesOpen ? favorites.size() : 0) + (m_pagesOpen ? m_placedRoots.size() : 0) +
                (m_trashOpen ? m_trashCount : 0) + 4);
    // The favourites section appears only when some shown page is a favourite.
    if (!favorites.isEmpty()) {
        out << Wanted{SidebarRowKind::favoritesHeader, {}, false, false};
        if (m_favoritesOpen)
            for (const QString& id : favorites)
                out << Wanted{SidebarRowKind::page, id, true, false};
    }
    // The Pages header is always present. It has a gap above it only when the favourites section
    // is above it.
    out << Wanted{SidebarRowKind::pagesHeader, {}, false, !favorites.isEmpty()};
    if (m_pagesOpen) {
        for (const QString& id : m_placedRoots)
            out << Wanted{SidebarRowKind::page, id, false, false};
        // The add-page row closes the open Pages section.
        out << Wanted{SidebarRowKind::addPage, {}, false, false};
    }
    // The trash section appears only while some page is archived, and it always has a gap above.
    if (m_trashCount > 0) {
        out << Wanted{SidebarRowKind::trashHeader, {}, false, true};
        if (m_trashOpen)
            for (const auto& [id, page] : store.pages)
                if (page.isArchived)
                    out << Wanted{SidebarRowKind::trashPage, id, false, false};
    }
    return out;
}

QStringList SidebarModel::childrenOf(const Node* node) const
{
    if (node->kind != SidebarRowKind::page)
        return {};
    // Tree rows use the placement from placeTree, so each page shows under one parent.
    if (!node->inFavorites)
        return m_placedChildren.value(node->pageId);
    // Under a favourite every page shows its own pages, but never one of the pages above it, so a
    // looped file still ends.
    const WorkspaceStore& store = m_provider.store();
    const PageModel* page = shownPage(store, node->pageId);
    if (!page || page->children.isEmpty())
        return {};
    QSet<QString> above;
    for (const Node* n = node; n && n->kind == SidebarRowKind::page; n = n->parent)
        above.insert(n->pageId);
    QStringList out;
    for (const QString& child : page->children)
        if (!above.contains(child) && shownPage(store, child)) {
            above.insert(child); // and once each
            out << child;
        }
    return out;
}

bool SidebarModel::computeHasChildren(const Node* node) const
{
    if (node->kind == SidebarRowKind::page && !node->inFavorites)
        return m_placedChildren.contains(node->pageId); // placed lists are never empty
    return !childrenOf(node).isEmpty();
}

void SidebarModel::renumber(Node* parent, int from, int end)
{
    // A negative end means up to the last child. A larger end is clamped to the child count.
    const size_t last = end < 0 ? parent->children.size() : std::min(size_t(end), parent->children.size());
    for (size_t i = size_t(std::max(0, from)); i < last; ++i)
        parent->children[i]->row = int(i);
}

void SidebarModel::track(Node* node)
{
    // Headers and the add row have no page id and are not tracked.
    if (!node->pageId.isEmpty())
        m_byPage[node->pageId].append(node);
}

void SidebarModel::untrack(Node* node)
{
    // Descendants are untracked first, because erasing this node destroys them with it.
    for (const auto& child : node->children)
        untrack(child.get());
    if (node->pageId.isEmpty())
        return;
    auto it = m_byPage.find(node->pageId);
    if (it == m_byPage.end())
        return;
    it->removeOne(node);
    if (it->isEmpty())
        m_byPage.erase(it);
}

void SidebarModel::removeChildren(Node* parent, int first, int last)
{
    // Qt requires beginRemoveRows before the children vector changes.
    beginRemoveRows(indexOf(parent), first, last);
    for (int i = first; i <= last; ++i)
        untrack(parent->children[size_t(i)].get());
    parent->children.erase(parent->children.begin() + first, parent->children.begin() + last + 1);
    // The rows after the removed run moved up, so they are numbered again from `first`.
    renumber(parent, first);
    endRemoveRows();
}

bool SidebarModel::reconcileQuickly(Node* parent, const QList<Wanted>& wanted)
{
    auto& kids = parent->children;
    const auto same = [](const Node& n, const Wanted& w) {
        return n.kind == w.kind && n.inFavorites == w.inFavorites && n.topGap == w.topGap && n.pageId == w.pageId;
    };
    // The rows alike at both ends; one move, insertion or removal leaves a middle of one shape.
    const int have = int(kids.size());
    const int want = int(wanted.size());
    // Example: have [A,B,C,D], want [A,C,B,D]. This gives head 1 and tail 1, with middles [B,C]
    // and [C,B].
    int head = 0;
    while (head < have && head < want && same(*kids[size_t(head)], wanted[head]))
        ++head;
    int tail = 0;
    while (tail < have - head && tail < want - head && same(*kids[size_t(have - 1 - tail)], wanted[want - 1 - tail]))
        ++tail;
    const int haveEnd = have - tail;
    const int wantEnd = want - tail;
    if (head == haveEnd && head == wantEnd)
        return true;
    const QModelIndex parentIndex = indexOf(parent);
    if (head == wantEnd) { // rows went
        removeChildren(parent, head, haveEnd - 1);
        return true;
    }
    if (head == haveEnd) { // rows came
        insertChildren(parent, head, wanted, head, wantEnd);
        return true;
    }
    // Only a middle of equal length, two rows or more, can be a single move. Other shapes fall
    // back to reconcileAll.
    if (haveEnd - head != wantEnd - head || haveEnd - head < 2)
        return false;
    const auto shifted = [&](int kidFrom, int wantFrom, int count) {
        for (int k = 0; k < count; ++k)
            if (!same(*kids[size_t(kidFrom + k)], wanted[wantFrom + k]))
                return false;
        return true;
    };
    const int span = haveEnd - head;
    int from = -1;
    int to = -1;
    // In the example, C (the last of the middle) is wanted at head, and B follows it. So from = 2
    // and to = 1.
    if (same(*kids[size_t(haveEnd - 1)], wanted[head]) && shifted(head, head + 1, span - 1)) {
        from = haveEnd - 1; // the last row of the middle went up to its top
        to = head;
    } else if (same(*kids[size_t(head)], wanted[wantEnd - 1]) && shifted(head + 1, head, span - 1)) {
        from = head; // the top row of the middle went down to its end
        to = haveEnd - 1;
    } else {
        return false;
    }
    // Qt counts the destination before the row is taken out, so a move down passes to + 1. Moving
    // row 1 to 3 passes 4.
    beginMoveRows(parentIndex, from, from, parentIndex, to > from ? to + 1 : to);
    std::unique_ptr<Node> taken = std::move(kids[size_t(from)]);
    kids.erase(kids.begin() + from);
    kids.insert(kids.begin() + to, std::move(taken));
    // Only the rows between the two ends change places, so only they are numbered again.
    renumber(parent, std::min(from, to), std::max(from, to) + 1);
    endMoveRows();
    return true;
}

void SidebarModel::insertChildren(Node* parent, int at, const QList<Wanted>& wanted, int first, int end)
{
    auto& kids = parent->children;
    // New rows take positions at through at + count − 1.
    beginInsertRows(indexOf(parent), at, at + end - first - 1);
    std::vector<std::unique_ptr<Node>> made;
    made.reserve(size_t(end - first));
    for (int k = first; k < end; ++k) {
        const Wanted& w = wanted[k];
        auto n = std::make_unique<Node>();
        n->kind = w.kind;
        n->pageId = w.pageId;
        n->key = rowKey(w.kind, w.inFavorites, w.topGap, w.pageId);
        n->parent = parent;
        n->level = parent->level + 1;
        n->inFavorites = w.inFavorites;
        n->topGap = w.topGap;
        track(n.get());
        made.push_back(std::move(n));
    }
    kids.insert(kids.begin() + at, std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    // Rows after the insertion shifted, so they are numbered again from `at`.
    renumber(parent, at);
    // hasChildren is computed after the nodes are linked to their parent. For favourite rows,
    // childrenOf walks the parent chain.
    for (int k = at; k < at + end - first; ++k)
        kids[size_t(k)]->hasChildren = computeHasChildren(kids[size_t(k)].get());
    endInsertRows();
}

void SidebarModel::reconcile(Node* parent, const QList<Wanted>& wanted)
{
    // The quick pass handles a single run inserted, removed or moved. Any other change goes
    // through reconcileAll.
    if (!reconcileQuickly(parent, wanted))
        reconcileAll(parent, wanted);
    // For each page row, the arrow is refreshed if its children changed. The row then recurses
    // into its children's rows.
    for (const auto& kid : parent->children) {
        if (kid->kind != SidebarRowKind::page)
            continue;
        if (const bool has = computeHasChildren(kid.get()); has != kid->hasChildren) {
            kid->hasChildren = has;
            emitRowChanged(kid.get());
        }
        syncChildren(kid.get());
    }
}

void SidebarModel::reconcileAll(Node* parent, const QList<Wanted>& wanted)
{
    auto& kids = parent->children;
    QStringList keys;
    keys.reserve(wanted.size());
    QHash<QString, int> wantedKeys; // where each key is wanted
    wantedKeys.reserve(wanted.size());
    for (const Wanted& w : wanted) {
        keys << rowKey(w.kind, w.inFavorites, w.topGap, w.pageId);
        // Keys are built once for the wanted list and looked up by hash while rows are removed and
        // moved.
        wantedKeys.insert(keys.last(), int(keys.size()) - 1);
    }
    // Rows that went, from the end, a run at a time.
    for (int i = int(kids.size()) - 1; i >= 0;) {
        if (wantedKeys.contains(kids[size_t(i)]->key)) {
            --i;
            continue;
        }
        const int last = i;
        while (i >= 0 && !wantedKeys.contains(kids[size_t(i)]->key))
            --i;
        removeChildren(parent, i + 1, last);
    }
    // Rows that stay keep their place or move to it; new ones come a run at a time.
    QHash<QString, Node*> have;
    have.reserve(qsizetype(kids.size()));
    for (const auto& kid : kids)
        have.insert(kid->key, kid.get());
    const QModelIndex parentIndex = indexOf(parent);
    int i = 0;
    while (i < wanted.size()) {
        // This row is already where it is wanted.
        if (size_t(i) < kids.size() && kids[size_t(i)]->key == keys[i]) {
            ++i;
            continue;
        }
        if (Node* n = have.value(keys[i])) {
            // The row here is wanted further down and the next row is wanted here: it is this row
            // that moved (one page dragged down), so it goes down once, instead of every row after it
            // coming up one at a time.
            const int here = wantedKeys.value(kids[size_t(i)]->key, -1);
            // Example: have [A,B,C], want [B,C,A]. At i = 0, B sits at row 1 and A is wanted at 2,
            // so A moves down once, not B and C up in turn.
            if (n->row == i + 1 && here > i) {
                const int to = std::min(here, int(kids.size()) - 1);
                beginMoveRows(parentIndex, i, i, parentIndex, to + 1);
                std::unique_ptr<Node> taken = std::move(kids[size_t(i)]);
                kids.erase(kids.begin() + i);
                kids.insert(kids.begin() + to, std::move(taken));
                renumber(parent, i);
                endMoveRows();
                continue;
            }
            const int from = n->row; // after i: everything before i is in place
            // The row is moved up from `from` to i. Because from > i, the destination needs no
            // adjustment.
            beginMoveRows(parentIndex, from, from, parentIndex, i);
            std::unique_ptr<Node> taken = std::move(kids[size_t(from)]);
            kids.erase(kids.begin() + from);
            kids.insert(kids.begin() + i, std::move(taken));
            renumber(parent, i);
            endMoveRows();
            ++i;
            continue;
        }
        // Consecutive keys not among the kept rows are new. They are inserted as one run.
        int end = i;
        while (end < wanted.size() && !have.contains(keys[end]))
            ++end;
        insertChildren(parent, i, wanted, i, end);
        i = end;
    }
}

void SidebarModel::syncChildren(Node* node)
{
    // An expanded page reconciles its child rows. A collapsed one drops them but keeps
    // hasChildren, so its arrow still shows.
    if (m_expanded.contains(node->pageId)) {
        QList<Wanted> wanted;
        for (const QString& id : childrenOf(node))
            wanted << Wanted{SidebarRowKind::page, id, node->inFavorites, false};
        reconcile(node, wanted);
    } else if (!node->children.empty()) {
        removeChildren(node, 0, int(node->children.size()) - 1);
    }
}

void SidebarModel::sync()
{
    m_stale = false; // in step now: the refresh already queued has nothing left to do
    placeTree();
    // The favourites and the trash, in one walk of the pages.
    m_trashCount = 0;
    m_favorites.clear();
    for (const auto& [id, page] : m_provider.store().pages) {
        // The bool adds 0 or 1 to the count.
        m_trashCount += page.isArchived;
        if (page.isFavorite && !page.isArchived)
            m_favorites << id;
    }
    // Reconciling the top level also recurses into every expanded page row.
    reconcile(m_root.get(), topLevel());
    // The headers' arrows and the trash count.
    for (const auto& n : m_root->children)
        if (SidebarRowGeometry::isHeader(n->kind))
            emitRowChanged(n.get());
    emit rowsSettled();
}

void SidebarModel::pageRecordChanged(const QString& pageId)
{
    // Every row showing the page is repainted, in both favourites and the tree.
    for (const Node* n : m_byPage.value(pageId))
        emitRowChanged(n);
}

void SidebarModel::currentChanged()
{
    // An empty page id has no rows, so repainting it does nothing.
    const QString before = std::exchange(m_current, m_provider.currentPageId());
    if (before == m_current)
        return;
    // Both rows repaint: the old one loses its current face and the new one gains it.
    pageRecordChanged(before);
    pageRecordChanged(m_current);
}

void SidebarModel::emitRowChanged(const Node* node)
{
    const QModelIndex i = indexOf(node);
    emit dataChanged(i, i);
}

} // namespace ondrel
