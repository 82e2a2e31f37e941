#pragma once

#include "shell/sidebar_row_geometry.h"

#include <QElapsedTimer>
#include <QPersistentModelIndex>
#include <QTimer>
#include <QTreeView>

namespace ondrel {

class SidebarDelegate;
class SidebarModel;

// The sidebar's list: favourites, the page tree and the trash in one scrolling view, painted by a
// SidebarDelegate. A click acts on the part of the row it falls on (open, expand, add, menu, restore,
// delete); the keyboard moves with the arrows (Left and Right fold and unfold), Enter or Space
// activates the row, the menu key opens a page's menu and Delete empties a trash row; Alt+Shift with
// an arrow moves the page of the row (up and down among its siblings, left out of its parent, right
// into the sibling above). Tab reaches the list; a click does not put the keyboard on it.
//
// A page row dragged with the pointer moves its page in the tree: a line marks a place between rows,
// a highlight a row to drop into; a folded row unfolds when the pointer rests on it, the list scrolls
// near its edges, and Esc cancels. The drag is the view's own pointer handling (not QDrag and its
// nested event loop), so the list keeps painting and tests can drive it with plain mouse events.
class SidebarTreeView final : public QTreeView
{
    Q_OBJECT
public:
    SidebarTreeView(SidebarModel& model, QWidget* parent = nullptr);

    SidebarModel& sidebarModel() const { return m_model; }
    // Where the part of a row is, in the viewport; empty when the row is not laid out.
    QRect partRect(const QModelIndex& index, SidebarRowPart part) const;
    SidebarRowGeometry rowGeometry(const QModelIndex& index) const;

    // Where a dragged page would go now.
    struct DropTarget
    {
        SidebarDropZone zone = SidebarDropZone::into;
        QPersistentModelIndex row; // the row the line or the highlight is drawn at; invalid: nowhere
        QString parentId;          // null: the top level
        int index = -1;            // among the new parent's pages as stored, without the page; -1: last
        int lineLevel = 0;         // the level the insertion line starts at
        bool refused = false;      // the move would be refused (drawn in the danger colour)
        bool operator==(const DropTarget&) const = default;
    };
    bool isDragging() const { return !m_dragPageId.isNull(); }
    // Whether the list is still stepping at an edge during a drag; it stops itself at the first step
    // the pointer is out of the edge zone.
    bool isEdgeScrolling() const { return m_edgeScroll.isActive(); }
    const QString& draggedPageId() const { return m_dragPageId; }
    const DropTarget& dropTarget() const { return m_drop; }
    void cancelDrag();
    // Puts the keyboard's row on the page's row in the tree, unfolding the rows above it, and brings
    // the row to the middle of the list unless it is in view already with rows around it.
    void focusPage(const QString& pageId);
    static constexpr int kUnfoldDelayMs = 700;

signals:
    void openRequested(const QString& pageId);
    void addChildRequested(const QString& pageId);
    void moreRequested(const QString& pageId);
    void restoreRequested(const QString& pageId);
    void deleteRequested(const QString& pageId);
    void addPageRequested();
    // A drag or the keys ask for the page to go under `parentId` (null: the top level) at `index`.
    void moveRequested(const QString& pageId, const QString& parentId, int index);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SidebarRowPart partAt(const QPoint& pos, QModelIndex* index) const;
    void activate(const QModelIndex& index, SidebarRowPart part);
    void setHover(const QModelIndex& index, SidebarRowPart part);
    void rowsShifted();
    void mirrorExpansion(const QString& pageId, bool expanded);
    void startDrag(const QString& pageId);
    void dragMoved(QPoint pos);
    void updateDropTarget();
    void endDrag(bool drop);
    // How far into the edge zone the dragged page is: negative at the top, positive at the bottom.
    int edgeDepth() const;
    int edgeScrollStep() const;
    void scrollAtEdge();
    bool moveByKey(const QModelIndex& index, int key);

    SidebarModel& m_model;
    SidebarDelegate* m_delegate;
    QPersistentModelIndex m_hover;
    SidebarRowPart m_hoverPart = SidebarRowPart::none;
    QPersistentModelIndex m_pressed;
    SidebarRowPart m_pressedPart = SidebarRowPart::none;
    // Deleting for ever takes a click on an × the pointer was moved onto (or a key press): a row that
    // slides under a resting pointer after the row above it went is not armed.
    bool m_deleteArmed = false;
    QPointF m_pointerAtDisarm;

    QString m_dragCandidate; // the page row pressed, until the pointer moves far enough to drag it
    QPoint m_pressPos;
    QString m_dragPageId;
    QPoint m_dragPos;
    DropTarget m_drop;
    QTimer m_edgeScroll;
    QElapsedTimer m_edgeRest; // since the pointer came into the edge zone it is in
    int m_edgeDirection = 0;
    QTimer m_unfold; // unfolds the row the pointer rests on
    QPersistentModelIndex m_unfoldRow;
};

} // namespace ondrel
