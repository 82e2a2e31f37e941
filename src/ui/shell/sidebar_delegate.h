#pragma once

#include "shell/sidebar_row_geometry.h"

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

namespace ondrel {

// Paints the rows of the sidebar's list in the sidebar's colours: section headers, page rows with
// their arrow, icon, title and (while hovered or current) the add and more buttons, the add-page row
// and the trash rows with restore and delete. Every text is drawn as plain text on one line, cut to
// the width it gets.
class SidebarDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the parts of the row of `index` are when it fills `rect`.
    static SidebarRowGeometry geometry(const QRect& rect, const QModelIndex& index);
    // The title a row shows in `width` pixels.
    static QString shownTitle(const QModelIndex& index, int width);

    // The button under the pointer, drawn with a face of its own.
    void setHoveredPart(SidebarRowPart part) { m_hoveredPart = part; }

private:
    SidebarRowPart m_hoveredPart = SidebarRowPart::none;
};

} // namespace ondrel
