#pragma once

#include <QPoint>
#include <QRect>

namespace ondrel {

// Where a board's columns stand, in the coordinates of the row that holds them, so the board can tell
// which column a dragged card is over without asking each widget.
struct BoardGeometry
{
    static constexpr int kMarginLeft = 24;
    static constexpr int kMarginRight = 24;
    static constexpr int kMarginTop = 8;
    static constexpr int kMarginBottom = 24;
    static constexpr int kColumnWidth = 260;
    static constexpr int kColumnGap = 12;
    static constexpr int kAddColumnWidth = 200;
    static constexpr int kDragCopyWidth = 244;
    static constexpr int kPlaceholderHeight = 44;

    int columns = 0;
    int height = 0; // of the row: a column reaches down to here for dropping

    // The box of column `index`; a drop anywhere in it counts, also below its last card.
    QRect column(int index) const
    {
        return {kMarginLeft + index * (kColumnWidth + kColumnGap), kMarginTop, kColumnWidth,
                height - kMarginTop - kMarginBottom};
    }
    // The column under `point`, or -1 between columns, beside them, above or below the row.
    int columnAt(QPoint point) const
    {
        for (int i = 0; i < columns; ++i)
            if (column(i).contains(point))
                return i;
        return -1;
    }
    // The row's width: the columns, the add-column button and the margins.
    int width() const { return kMarginLeft + columns * (kColumnWidth + kColumnGap) + kAddColumnWidth + kMarginRight; }
};

} // namespace ondrel
