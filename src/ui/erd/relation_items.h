#pragma once

#include "erd_geometry.h"
#include "erd_painting.h"

#include <QGraphicsObject>
#include <QPainterPath>

namespace ondrel {

class ErdContentWidget;

// The dashed curve of one relation with its end marks. It takes no pointer input.
class RelationItem final : public QGraphicsItem
{
public:
    enum { Type = UserType + 12 };
    RelationItem(ErdContentWidget& view, int index);
    int type() const override { return Type; }
    int index() const { return m_index; }
    const RelationGeometry& relationGeometry() const { return m_geometry; }
    ErdRelationType relationType() const { return m_type; }
    // Takes the current places of the two cards.
    void sync(const QRectF& cardA, const QRectF& cardB);
    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    ErdContentWidget& m_view;
    int m_index;
    ErdRelationType m_type;
    RelationGeometry m_geometry;
    QPainterPath m_curve;
    RelationDashes m_dashes;
    QRectF m_bounds;
};

// The round cardinality badge in the middle of a relation; a click deletes the relation.
class RelationBadgeItem final : public QGraphicsObject
{
    Q_OBJECT
public:
    enum { Type = UserType + 13 };
    RelationBadgeItem(ErdContentWidget& view, const QString& relationId, ErdRelationType type);
    int type() const override { return Type; }
    const QString& relationId() const { return m_relationId; }
    QString label() const { return erdRelationTypeLabel(m_type); }
    void sync(const RelationGeometry& geometry);
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void clicked(const QString& relationId);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    ErdContentWidget& m_view;
    QString m_relationId;
    ErdRelationType m_type;
};

} // namespace ondrel
