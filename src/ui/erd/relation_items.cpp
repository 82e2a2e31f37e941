/*
 * Draws one relation of the diagram as two scene items: RelationItem for the dashed curve with its
 * end marks, and RelationBadgeItem for the cardinality badge that deletes the relation when
 * clicked. Both paint through the shared diagram painting functions, taking the theme from the
 * owning view. The owner calls sync with the cards' current rectangles whenever they move; the
 * curve item keeps its geometry, curve and dash cache until the next sync.
 */
#include "relation_items.h"

#include "canvas/segment_clip.h"
#include "erd_colors.h"
#include "erd_content_widget.h"
#include "theme/app_theme.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPathStroker>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

namespace ondrel {

RelationItem::RelationItem(ErdContentWidget& view, int index)
    : m_view(view), m_index(index), m_type(view.data().relations[index].relationType)
{
    // With no buttons and no hovers accepted, presses and hovers fall through to the items beneath
    // the curve.
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

void RelationItem::sync(const QRectF& cardA, const QRectF& cardB)
{
    // Must come before the bounds change, so the scene repaints and re-indexes the old area as
    // well as the new one.
    prepareGeometryChange();
    m_geometry = RelationGeometry::between(cardA, cardB);
    m_curve = m_geometry.curve();
    // The cached dashes belong to the old curve; once emptied, paintRelation makes them again on
    // the next paint.
    m_dashes.clear();
    // The relation's bounds for its type, widened by 2 units on each side.
    m_bounds = m_geometry.bounds(m_type).adjusted(-2, -2, 2, 2);
}

void RelationItem::paint(QPainter* p, const QStyleOptionGraphicsItem* option, QWidget*)
{
    // The whole device in pixels, mapped back through the inverse world transform, gives the part
    // of the canvas in view in item units; the painter uses it to fill only the dashes in view.
    const QRectF device(0, 0, p->device()->width(), p->device()->height());
    paintRelation(*p, m_geometry, m_curve, m_type, m_view.theme(),
                  option->levelOfDetailFromTransform(p->worldTransform()),
                  p->worldTransform().inverted().mapRect(device), m_dashes);
}

RelationBadgeItem::RelationBadgeItem(ErdContentWidget& view, const QString& relationId, ErdRelationType type)
    : m_view(view), m_relationId(relationId), m_type(type)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("관계 삭제"));
}

void RelationBadgeItem::sync(const RelationGeometry& geometry)
{
    setPos(geometry.badgeRect().topLeft());
}

QRectF RelationBadgeItem::boundingRect() const
{
    // The painted area reaches 1 unit past the circle on three sides and 3 below it; hits still
    // use shape().
    return QRectF(0, 0, erd::kBadgeSize, erd::kBadgeSize).adjusted(-1, -1, 1, 3);
}

QPainterPath RelationBadgeItem::shape() const
{
    QPainterPath p;
    p.addEllipse(QRectF(0, 0, erd::kBadgeSize, erd::kBadgeSize));
    return p;
}

void RelationBadgeItem::paint(QPainter* p, const QStyleOptionGraphicsItem* option, QWidget*)
{
    paintRelationBadge(*p, m_type, m_view.theme(), option->levelOfDetailFromTransform(p->worldTransform()));
}

void RelationBadgeItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Accepting the press makes the scene send the matching release to this badge.
    event->accept();
}

void RelationBadgeItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // A press that was dragged off the circle before release deletes nothing.
    if (shape().contains(event->pos()))
        emit clicked(m_relationId);
}

} // namespace ondrel
