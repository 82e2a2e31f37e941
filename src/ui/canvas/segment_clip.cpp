/*
 * Clips a segment to a rectangle by narrowing its parameter range, starting at 0 to 1, edge by
 * edge.
 */
#include "canvas/segment_clip.h"

#include <algorithm>

namespace ondrel {

bool clipSegmentToBox(QPointF& a, QPointF& b, const QRectF& box)
{
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(), box.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: wholly outside it, or no limit.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const QPointF d(dx, dy);
    // b goes first, computed from the unmoved a that the next line replaces.
    b = a + t1 * d;
    a = a + t0 * d;
    return true;
}

} // namespace ondrel
