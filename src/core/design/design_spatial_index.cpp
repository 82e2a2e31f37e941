#include "design_spatial_index.h"

#include <algorithm>
#include <cmath>

namespace ondrel {

namespace {

// A cell holds a few elements of a drawing of even density; the grid never has more cells than this.
constexpr double kMaxCells = 1 << 16;
// An element covering more cells than this is a candidate everywhere rather than filed in each.
constexpr double kMaxCellsPerElement = 256;
// Beyond the box: the hit margin of a line and half the widest stroke drawn.
constexpr double kMargin = 8;
constexpr double kLineHeight = 1.3;
// Elements reaching past this many canvas units from the origin are kept aside: one of them would
// stretch the grid until every other element shares a cell.
constexpr double kFar = 1e7;

bool finiteRect(const QRectF& r)
{
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.right()) && std::isfinite(r.bottom());
}

} // namespace

QRectF DesignSpatialIndex::reach(const DesignElement& e)
{
    QRectF r = e.bounds();
    if (e.type == QLatin1String("text")) {
        // Text runs on below its box, a line at least per character it holds.
        const double tallest = kLineHeight * std::max(0.0, e.fontSize) * static_cast<double>(e.text.size());
        r.setBottom(std::max(r.bottom(), e.y + tallest));
        r.setRight(std::max(r.right(), e.x + std::max(0.0, e.width)));
    }
    const double m = kMargin + std::max(0.0, e.strokeWidth) / 2;
    r.adjust(-m, -m, m, m);
    return finiteRect(r) ? r : QRectF();
}

template <typename Visit> void DesignSpatialIndex::cellsOf(const QRectF& rect, Visit visit) const
{
    if (m_cells.empty())
        return;
    auto column = [this](double x) {
        return static_cast<int>(std::clamp(std::floor((x - m_origin.x()) / m_cell), 0.0, m_columns - 1.0));
    };
    auto row = [this](double y) {
        return static_cast<int>(std::clamp(std::floor((y - m_origin.y()) / m_cell), 0.0, m_rows - 1.0));
    };
    if (!(rect.right() >= m_origin.x() && rect.bottom() >= m_origin.y() &&
          rect.left() <= m_origin.x() + m_columns * m_cell && rect.top() <= m_origin.y() + m_rows * m_cell))
        return;
    const int c0 = column(rect.left()), c1 = column(rect.right());
    const int r0 = row(rect.top()), r1 = row(rect.bottom());
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            visit(static_cast<size_t>(r) * static_cast<size_t>(m_columns) + static_cast<size_t>(c));
}

DesignSpatialIndex::DesignSpatialIndex(const QList<DesignElement>& elements) : m_count(elements.size())
{
    m_seen.assign(static_cast<size_t>(m_count), 0);
    std::vector<QRectF> reaches(static_cast<size_t>(m_count));
    QRectF extent;
    double areaSum = 0;
    int bounded = 0;
    for (qsizetype i = 0; i < m_count; ++i) {
        QRectF r = reach(elements[i]);
        if (std::max({std::abs(r.left()), std::abs(r.right()), std::abs(r.top()), std::abs(r.bottom())}) > kFar)
            r = QRectF();
        reaches[static_cast<size_t>(i)] = r;
        if (r.isNull())
            continue;
        extent = bounded ? extent.united(r) : r;
        areaSum += r.width() * r.height();
        ++bounded;
    }
    if (!bounded || !finiteRect(extent) || extent.width() <= 0 || extent.height() <= 0) {
        for (qsizetype i = 0; i < m_count; ++i)
            m_everywhere.push_back(static_cast<int>(i));
        return;
    }
    // Cells about the size of a typical element, and not so many that the grid outweighs the drawing.
    const double typical = std::sqrt(areaSum / bounded);
    const double floorSize = std::sqrt(extent.width() * extent.height() / kMaxCells);
    m_cell = std::max({typical, floorSize, extent.width() / 4096, extent.height() / 4096, 1.0});
    m_origin = extent.topLeft();
    m_columns = std::max(1, static_cast<int>(std::ceil(extent.width() / m_cell)));
    m_rows = std::max(1, static_cast<int>(std::ceil(extent.height() / m_cell)));
    m_cells.resize(static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows));
    for (qsizetype i = 0; i < m_count; ++i) {
        const QRectF& r = reaches[static_cast<size_t>(i)];
        const double covered = std::ceil(r.width() / m_cell + 1) * std::ceil(r.height() / m_cell + 1);
        if (r.isNull() || covered > kMaxCellsPerElement) {
            m_everywhere.push_back(static_cast<int>(i));
            continue;
        }
        cellsOf(r, [&](size_t cell) { m_cells[cell].push_back(static_cast<int>(i)); });
    }
}

std::vector<int> DesignSpatialIndex::query(const QRectF& rect) const
{
    std::vector<int> out(m_everywhere);
    if (++m_stamp == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_stamp = 1;
    }
    for (int i : m_everywhere)
        m_seen[static_cast<size_t>(i)] = m_stamp;
    if (finiteRect(rect))
        cellsOf(rect.normalized(), [&](size_t cell) {
            for (int i : m_cells[cell])
                if (m_seen[static_cast<size_t>(i)] != m_stamp) {
                    m_seen[static_cast<size_t>(i)] = m_stamp;
                    out.push_back(i);
                }
        });
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<int> DesignSpatialIndex::at(QPointF point) const
{
    std::vector<int> out = query(QRectF(point, QSizeF(0, 0)));
    std::reverse(out.begin(), out.end());
    return out;
}

} // namespace ondrel
