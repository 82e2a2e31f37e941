#include "relation_items.h"

#include "erd_colors.h"
#include "erd_content_widget.h"
#include "theme/app_theme.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QStyleOptionGraphicsItem>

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
    m_dashes = QPainterPath();
    m_bounds = m_geometry.bounds(m_type).adjusted(-2, -2, 2, 2);
}

void RelationItem::paint(QPainter* p, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const AppTheme& theme = m_view.theme();
    p->setRenderHint(QPainter::Antialiasing);
    p->setBrush(Qt::NoBrush);
    constexpr double kWidth = 1.5;
    if (option->levelOfDetailFromTransform(p->worldTransform()) < erd::kDetailScale) {
        // Far out a dash is a pixel long: a lighter solid line looks the same and costs far less.
        QColor faint = ErdColors::of(theme).line;
        faint.setAlphaF(faint.alphaF() * 0.66f);
        p->setPen(QPen(faint, kWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->drawPath(m_curve);
    } else {
        // The dashes are outlined once per place of the cards, then only filled.
        if (m_dashes.isEmpty()) {
            QPainterPathStroker stroker;
            stroker.setWidth(kWidth);
            stroker.setCapStyle(Qt::RoundCap);
            stroker.setJoinStyle(Qt::RoundJoin);
            // Dashes of 8 and gaps of 4 canvas units; the pattern is measured in stroke widths.
            stroker.setDashPattern({8 / kWidth, 4 / kWidth});
            m_dashes = stroker.createStroke(m_curve);
        }
        p->fillPath(m_dashes, ErdColors::of(theme).line);
    }
    p->setPen(QPen(ErdColors::of(theme).line, kWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QList<QLineF> marks = m_geometry.endMarks(m_type);
    p->drawLines(marks.constData(), static_cast<int>(marks.size()));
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
    const AppTheme& theme = m_view.theme();
    const QRectF r(0, 0, erd::kBadgeSize, erd::kBadgeSize);
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(theme.shadow);
    p->drawEllipse(r.translated(0, 1.5));
    p->setBrush(ErdColors::of(theme).badgeBg);
    p->setPen(QPen(ErdColors::of(theme).badgeBorder, 1));
    p->drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
    // Far out the label would be a pixel high.
    if (option->levelOfDetailFromTransform(p->worldTransform()) < erd::kDetailScale)
        return;
    p->setFont(appFont(7, QFont::Bold));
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
