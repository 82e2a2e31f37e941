#pragma once

#include <QPointF>
#include <QRectF>

namespace ondrel {

// Cuts the segment a–b to `box` (Liang–Barsky), moving its ends onto the box's edges; false when
// nothing of it is inside. A canvas draws far lines this way, in canvas units, before any transform
// takes them to numbers the painter cannot hold.
bool clipSegmentToBox(QPointF& a, QPointF& b, const QRectF& box);

} // namespace ondrel
