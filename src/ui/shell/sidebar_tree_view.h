#pragma once

#include "shell/sidebar_row_geometry.h"

#include <QPersistentModelIndex>
#include <QTreeView>

namespace ondrel {

class SidebarDelegate;
class SidebarModel;

// The sidebar's list: favourites, the page tree and the trash in one scrolling view, painted by a
// SidebarDelegate. A click acts on the part of the row it falls on (open, expand, add, menu, restore,
// delete); the keyboard moves with the arrows (Left and Right fold and unfold), Enter or Space
// activates the row, the menu key opens a page's menu and Delete empties a trash row. Tab reaches the
// list; a click does not put the keyboard on it.
class SidebarTreeView final : public QTreeView
{
    Q_OBJECT
public:
    SidebarTreeView(SidebarModel& model, QWidget* parent = nullptr);

    SidebarModel& sidebarModel() const { return m_model; }
    // Where the part of a row is, in the viewport; empty when the row is not laid out.
    QRect partRect(const QModelIndex& index, SidebarRowPart part) const;
    SidebarRowGeometry rowGeometry(const QModelIndex& index) const;

signals:
    void openRequested(const QString& pageId);
    void addChildRequested(const QString& pageId);
    void moreRequested(const QString& pageId);
    void restoreRequested(const QString& pageId);
    void deleteRequested(const QString& pageId);
    void addPageRequested();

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

private:
    SidebarRowPart partAt(const QPoint& pos, QModelIndex* index) const;
    void activate(const QModelIndex& index, SidebarRowPart part);
    void setHover(const QModelIndex& index, SidebarRowPart part);
    void rowsShifted();
    void mirrorExpansion(const QString& pageId, bool expanded);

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
};

} // namespace ondrel
