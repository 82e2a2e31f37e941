#pragma once

#include "shell/sidebar_row_geometry.h"
#include "utils/coalesced_refresh.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QSet>

#include <memory>
#include <vector>

namespace ondrel {

class WorkspaceProvider;

// The sidebar's list as a tree: the favourites, the page tree with its add-page row, and the trash,
// each under its section header. Section headers and their rows are top-level siblings; a page row's
// children are its pages while it is expanded (a collapsed row holds none, so a long workspace costs
// a node per shown row only).
//
// It follows the provider by itself: a change of the tree is reconciled on the next turn of the event
// loop into row insertions, removals and moves, a page's record changes its rows' data, and a change of
// the current page repaints two rows. Nothing resets the model but a whole new document.
class SidebarModel final : public QAbstractItemModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SidebarModel)
public:
    enum Role {
        KindRole = Qt::UserRole + 1, // SidebarRowKind as int
        PageIdRole,
        LevelRole,
        IconRole,        // the icon text as a row shows it
        HasChildrenRole, // the page row shows an arrow
        ExpandedRole,
        CurrentRole,     // the page is the one shown
        OpenRole,        // a section header's section is open
        TopGapRole,      // a header set apart from the section above it
        InFavoritesRole, // a page row under the favourites (not a place in the tree)
    };
    static constexpr char kPageIdsMime[] = "application/x-ondrel-page-ids";

    explicit SidebarModel(WorkspaceProvider& provider, QObject* parent = nullptr);
    ~SidebarModel() override;

    WorkspaceProvider& provider() const { return m_provider; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Rows carry their page ids, ready for a drag between parents.
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    SidebarRowKind kind(const QModelIndex& index) const;
    QString pageId(const QModelIndex& index) const;

    // Section headers flip their section; an expanded page shows its pages wherever it is listed.
    bool isOpen(SidebarRowKind header) const;
    void setOpen(SidebarRowKind header, bool open);
    bool isExpanded(const QString& pageId) const { return m_expanded.contains(pageId); }
    void setExpanded(const QString& pageId, bool expanded);

    // Every row of a page (a favourite shows under its header and in the tree), and every expanded
    // page row, for the view to mirror.
    QModelIndexList indexesOf(const QString& pageId) const;
    QModelIndexList expandedIndexes() const;
    QModelIndex headerIndex(SidebarRowKind header) const;
    // The row of the page shown: its place in the tree, else under a favourite.
    QModelIndex currentPageIndex() const;
    // The page's row in the tree (not under a favourite), or an invalid index when it is not shown.
    QModelIndex treeIndex(const QString& pageId) const;
    // Opens the pages section and expands the page's ancestors, so its row in the tree shows; returns it.
    QModelIndex reveal(const QString& pageId);

    // Brings the rows in step with the store now rather than on the next turn.
    void sync();

signals:
    // After a sync or an expansion changed rows: the view expands what should show expanded.
    void rowsSettled();

private:
    struct Node;
    struct Wanted
    {
        SidebarRowKind kind;
        QString pageId;
        bool inFavorites = false;
        bool topGap = false;
    };
    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const Node* node) const;
    QList<Wanted> topLevel() const;
    QStringList childrenOf(const Node* node) const;
    bool computeHasChildren(const Node* node) const;
    void placeTree();
    void reconcile(Node* parent, const QList<Wanted>& wanted);
    // Brings the rows to `wanted` with one move, insertion or removal when that is all it takes.
    bool reconcileQuickly(Node* parent, const QList<Wanted>& wanted);
    void reconcileAll(Node* parent, const QList<Wanted>& wanted);
    void insertChildren(Node* parent, int at, const QList<Wanted>& wanted, int first, int end);
    void syncChildren(Node* node);
    void removeChildren(Node* node, int first, int last);
    void renumber(Node* parent, int from, int end = -1);
    void track(Node* node);
    void untrack(Node* node);
    void pageRecordChanged(const QString& pageId);
    void currentChanged();
    void emitRowChanged(const Node* node);

    WorkspaceProvider& m_provider;
    std::unique_ptr<Node> m_root;
    QHash<QString, QList<Node*>> m_byPage;
    QSet<QString> m_expanded;
    // The tree's place of each page: every page shows once in the tree, under the first parent met
    // from the roots (a file may list a page under two parents, or in a loop).
    QHash<QString, QStringList> m_placedChildren;
    QStringList m_placedRoots;
    QStringList m_favorites; // as of the last sync
    bool m_favoritesOpen = true;
    bool m_pagesOpen = true;
    bool m_trashOpen = false;
    int m_trashCount = 0;
    QString m_current;
    bool m_stale = false; // the tree changed since the last sync (a sync made sooner leaves none)
    CoalescedRefresh m_refresh;
};

} // namespace ondrel
