#pragma once

#include "design_element.h"

#include <QList>
#include <QRectF>

#include <vector>

namespace ondrel {

// A uniform grid over the elements of a drawing, in canvas units: which elements can reach into a
// rectangle (to paint it) or a point (to hit it), without looking at the others. Each element is
// filed under every cell its reach covers: its box, its stroke and hit margin, and for a text the
// lines that run on below the box. An element whose reach covers too many cells, or that is not
// finite, is kept aside and is a candidate everywhere.
class DesignSpatialIndex
{
public:
    DesignSpatialIndex() = default;
    explicit DesignSpatialIndex(const QList<DesignElement>& elements);

    // The indexes of the elements that may reach into `rect`, in drawing order (bottom first).
    std::vector<int> query(const QRectF& rect) const;
    // The indexes of the elements that may contain `point`, topmost first.
    std::vector<int> at(QPointF point) const;
    // What the element may cover, in canvas units; a null rectangle when it is unbounded.
    static QRectF reach(const DesignElement& element);

    qsizetype size() const { return m_count; }
    double cellSize() const { return m_cell; }

private:
    template <typename Visit> void cellsOf(const QRectF& rect, Visit visit) const;

    qsizetype m_count = 0;
    double m_cell = 1;
    QPointF m_origin;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<std::vector<int>> m_cells;
    std::vector<int> m_everywhere;       // too wide for the grid, or not finite
    mutable std::vector<quint32> m_seen; // stamps that keep an element listed once per query
    mutable quint32 m_stamp = 0;
};

} // namespace ondrel
