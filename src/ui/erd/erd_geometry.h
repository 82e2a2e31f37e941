#pragma once

#include "core/erd/erd_model.h"

#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace ondrel {

// The measures of the ERD canvas and its cards, in canvas units.
namespace erd {
inline constexpr double kCanvasSize = 4000;
inline constexpr double kGridStep = 28;
inline constexpr double kCardWidth = 260;
inline constexpr double kHeaderHeight = 44;
inline constexpr double kRowHeight = 30;
inline constexpr double kAddRowHeight = 32;
inline constexpr double kCardRadius = 10;
inline constexpr double kBadgeSize = 24;
inline constexpr double kMinScale = 0.15;
inline constexpr double kMaxScale = 3.0;
inline constexpr int kHeaderPaletteSize = 8;
// Below this scale texts would be a few pixels high: cards are drawn without them, and curves solid.
inline constexpr double kDetailScale = 0.35;
// Below this scale a card is a few dozen pixels: a plain rectangle with its title bar and row bars,
// without corners, shadow or antialiasing, and lines are hairlines.
inline constexpr double kPlainScale = 0.25;

// Header, one row per field, and the add-column row; borders are not counted.
inline double cardHeight(qsizetype fields)
{
    return kHeaderHeight + kRowHeight * static_cast<double>(fields) + kAddRowHeight;
}
inline QRectF cardRect(const ErdEntity& e)
{
    return {e.x, e.y, kCardWidth, cardHeight(e.fields.size())};
}
// The palette index a header is painted with: a missing index counts as 0, any other wraps.
int headerPaletteIndex(std::optional<int> stored);
} // namespace erd

// Where a relation's curve runs between the cards of its two entities, and where its marks and badge
// go. A is the entity picked first; it counts as left of B when its centre is not right of B's.
struct RelationGeometry
{
    QPointF anchorA;
    QPointF anchorB;
    bool aIsLeft = true;
    // The two ends are on one card (a relation of an entity to itself): the curve leaves its right
    // edge and comes back to it in a loop outside the card, both marks pointing away from it.
    bool loop = false;

    static RelationGeometry between(const QRectF& cardA, const QRectF& cardB);

    // One cubic curve whose control points share the mean x of the anchors.
    QPainterPath curve() const;
    // The straight strokes at both ends: a crow's foot at a many end, a bar at a one end.
    QList<QLineF> endMarks(ErdRelationType type) const;
    // Midway between the anchors; on a loop, its far point.
    QPointF badgeCenter() const;
    QRectF badgeRect() const
    {
        const QPointF c = badgeCenter();
        return {c.x() - erd::kBadgeSize / 2, c.y() - erd::kBadgeSize / 2, erd::kBadgeSize, erd::kBadgeSize};
    }
    // +1 when the marks at A's end point right, toward B; B's end points the other way.
    double directionA() const { return aIsLeft ? 1 : -1; }
    double directionB() const { return loop ? 1 : -directionA(); }
    // Everything the curve and its marks cover.
    QRectF bounds(ErdRelationType type) const;
};

// The end marks at one anchor, pointing in `direction` (+1 right, -1 left).
QList<QLineF> crowsFoot(QPointF anchor, double direction);
QLineF oneBar(QPointF anchor, double direction);

// Pan and zoom of the ERD canvas: a screen point is canvas × scale + translation.
struct ErdViewTransform
{
    double scale = 1;
    double tx = 0;
    double ty = 0;

    QPointF toScreen(QPointF canvas) const { return {canvas.x() * scale + tx, canvas.y() * scale + ty}; }
    QPointF toCanvas(QPointF screen) const { return {(screen.x() - tx) / scale, (screen.y() - ty) / scale}; }
    // Zoomed by `factor` with the canvas point under `screen` kept there; the scale stays within the
    // limits, and a zoom that the limits stop entirely leaves the view as it was.
    ErdViewTransform zoomedAbout(QPointF screen, double factor) const;
    ErdViewTransform panned(QPointF delta) const { return {scale, tx + delta.x(), ty + delta.y()}; }
    // A drag of the pointer by `screenDelta`, in canvas units.
    QPointF canvasDelta(QPointF screenDelta) const { return screenDelta / scale; }
    // The top-left corner of the entity added when `existing` entities are there: near the centre of
    // a view of size `view`, each further entity 24 units right and down.
    QPointF newEntityPosition(QSizeF view, qsizetype existing) const;
    bool operator==(const ErdViewTransform&) const = default;
};

} // namespace ondrel
