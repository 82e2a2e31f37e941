#include "relation_items.h"

#include "erd_content_widget.h"
#include "theme/app_theme.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

namespace ondrel {

RelationItem::RelationItem(ErdContentWidget& view, int index)
    : m_view(view), m_index(index), m_type(view.data().relations[index].relationType)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

void RelationItem::sync(const QRectF& cardA, const QRectF& cardB)
{
    prepareGeometryChange();
    m_geometry = RelationGeometry::between(cardA, cardB);
    m_curve = m_geometry.curve();
    m_bounds = m_geometry.bounds(m_type).adjusted(-2, -2, 2, 2);
}

void RelationItem::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*)
{
    const AppTheme& theme = m_view.theme();
    p->setRenderHint(QPainter::Antialiasing);
    p->setBrush(Qt::NoBrush);
    // Dashes of 8 and gaps of 4 canvas units; a pen measures its pattern in widths of itself.
    constexpr double kWidth = 1.5;
    QPen dashed(theme.erdLine, kWidth, Qt::CustomDashLine, Qt::RoundCap, Qt::RoundJoin);
    dashed.setDashPattern({8 / kWidth, 4 / kWidth});
    p->setPen(dashed);
    p->drawPath(m_curve);
    p->setPen(QPen(theme.erdLine, kWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QList<QLineF> marks = m_geometry.endMarks(m_type);
    p->drawLines(marks.constData(), static_cast<int>(marks.size()));
}

RelationBadgeItem::RelationBadgeItem(ErdContentWidget& view, const QString& relationId, ErdRelationType type)
    : m_view(view), m_relationId(relationId), m_type(type)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setCacheMode(DeviceCoordinateCache);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("관계 삭제"));
}

void RelationBadgeItem::sync(const RelationGeometry& geometry)
{
    setPos(geometry.badgeRect().topLeft());
}

QRectF RelationBadgeItem::boundingRect() const
{
    return QRectF(0, 0, erd::kBadgeSize, erd::kBadgeSize).adjusted(-1, -1, 1, 3);
}

QPainterPath RelationBadgeItem::shape() const
{
    QPainterPath p;
    p.addEllipse(QRectF(0, 0, erd::kBadgeSize, erd::kBadgeSize));
    return p;
}

void RelationBadgeItem::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*)
{
    const AppTheme& theme = m_view.theme();
    const QRectF r(0, 0, erd::kBadgeSize, erd::kBadgeSize);
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(theme.shadow);
    p->drawEllipse(r.translated(0, 1.5));
    p->setBrush(theme.erdBadgeBg);
    p->setPen(QPen(theme.erdBadgeBorder, 1));
    p->drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
    QFont f = appFont(7, QFont::Bold);
    p->setFont(f);
    p->setPen(theme.primaryText);
    p->drawText(r, Qt::AlignCenter, label());
}

void RelationBadgeItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
}

void RelationBadgeItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (shape().contains(event->pos()))
        emit clicked(m_relationId);
}

} // namespace ondrel
