/*
 * Works out where the ERD canvas draws things: the header palette slot, how a relation's curve
 * joins two cards, its end marks, badge and bounds, and how the pan and zoom map points.
 * RelationGeometry::between sets the anchors and the loop and aIsLeft flags. curve, endMarks,
 * badgeCenter and bounds work only from those, so they need a geometry that between built.
 * ErdViewTransform values never change in place; zoomedAbout returns a new transform.
 */
#include "erd_geometry.h"

#include <algorithm>

namespace ondrel {

int erd::headerPaletteIndex(std::optional<int> stored)
{
    // The remainder keeps the sign of the stored value, so -3 % 8 gives -3; the next line turns
    // that into 5, while 11 gives 3.
    const int i = stored.value_or(0) % kHeaderPaletteSize;
    return i < 0 ? i + kHeaderPaletteSize : i;
}

namespace {

// How far a loop of an entity to itself reaches right of its card, and how far apart its two ends
// are on the card's edge.
constexpr double kLoopReach = 60;
constexpr double kLoopGap = 28;

} // namespace

RelationGeometry RelationGeometry::between(const QRectF& cardA, const QRectF& cardB)
{
    RelationGeometry g;
    // Equal rectangles are read as one entity related to itself; both anchors then sit on its
    // right edge, 14 units above and below its middle.
    if (cardA == cardB) {
        const double y = cardA.top() + cardA.height() / 2;
        g.loop = true;
        g.anchorA = QPointF(cardA.right(), y - kLoopGap / 2);
        g.anchorB = QPointF(cardA.right(), y + kLoopGap / 2);
        return g;
    }
    // When both centres share an x, A counts as left, so A leaves from its right edge.
    g.aIsLeft = cardA.center().x() <= cardB.center().x();
    const double ax = g.aIsLeft ? cardA.right() : cardA.left();
    const double bx = g.aIsLeft ? cardB.left() : cardB.right();
    g.anchorA = QPointF(ax, cardA.top() + cardA.height() / 2);
    g.anchorB = QPointF(bx, cardB.top() + cardB.height() / 2);
    return g;
}

QPainterPath RelationGeometry::curve() const
{
    if (loop) {
        // At t = 0.5 a cubic whose two control points are both d out reaches 3/4 of d, so 80 × 3/4
        // gives the 60 units of kLoopReach.
        const double x = anchorA.x() + kLoopReach * 4 / 3; // the curve's far point is kLoopReach out
        QPainterPath path(anchorA);
        path.cubicTo(QPointF(x, anchorA.y() - kLoopGap), QPointF(x, anchorB.y() + kLoopGap), anchorB);
        return path;
    }
    // With both control points on the vertical at the mean x, the curve leaves and enters each
    // card horizontally, forming an S.
    const double m = (anchorA.x() + anchorB.x()) / 2;
    QPainterPath path(anchorA);
    path.cubicTo(QPointF(m, anchorA.y()), QPointF(m, anchorB.y()), anchorB);
    return path;
}

QPointF RelationGeometry::badgeCenter() const
{
    // On an S curve the point at t = 0.5 is the anchors' midpoint, so no path is built. On a loop
    // that midpoint lies on the card edge, so the curve's far point is used.
    return loop ? curve().pointAtPercent(0.5) : (anchorA + anchorB) / 2;
}

QList<QLineF> crowsFoot(QPointF anchor, double direction)
{
    const double x = anchor.x() + 12 * direction;
    return {QLineF(anchor, QPointF(x, anchor.y() - 7)), QLineF(anchor, QPointF(x, anchor.y())),
            QLineF(anchor, QPointF(x, anchor.y() + 7))};
}

QLineF oneBar(QPointF anchor, double direction)
{
    const double x = anchor.x() + 10 * direction;
    return {QPointF(x, anchor.y() - 6), QPointF(x, anchor.y() + 6)};
}

QList<QLineF> RelationGeometry::endMarks(ErdRelationType type) const
{
    const bool manyA = type == ErdRelationType::manyToOne || type == ErdRelationType::manyToMany;
    const bool manyB = type == ErdRelationType::oneToMany || type == ErdRelationType::manyToMany;
    QList<QLineF> marks;
    if (manyA)
        marks << crowsFoot(anchorA, directionA());
    else
        marks << oneBar(anchorA, directionA());
    if (manyB)
        marks << crowsFoot(anchorB, directionB());
    else
        marks << oneBar(anchorB, directionB());
    return marks;
}

QRectF RelationGeometry::bounds(ErdRelationType type) const
{
    QRectF r = curve().controlPointRect();
    for (const QLineF& l : endMarks(type))
        r |= QRectF(l.p1(), l.p2()).normalized();
    return r;
}

ErdViewTransform ErdViewTransform::zoomedAbout(QPointF screen, double factor) const
{
    // At a limit the clamp returns the current scale, and the equality returns the transform
    // unchanged.
    const double next = std::clamp(scale * factor, erd::kMinScale, erd::kMaxScale);
    if (next == scale)
        return *this;
    const QPointF canvas = toCanvas(screen);
    // Solves screen = canvas × next + t for t. For example, scale 1, screen (100,100) and factor 2
    // give t = 100 − 200 = −100, and the point stays at 100.
    return {next, screen.x() - canvas.x() * next, screen.y() - canvas.y() * next};
}

QPointF ErdViewTransform::newEntityPosition(QSizeF view, qsizetype existing) const
{
    const double step = 24.0 * static_cast<double>(existing);
    // The view centre is turned into canvas units, then shifted left by half a card and up 80.
    // With two existing entities the card moves a further 48 right and down.
    return {(view.width() / 2 - tx) / scale - erd::kCardWidth / 2 + step, (view.height() / 2 - ty) / scale - 80 + step};
}

} // namespace ondrel
