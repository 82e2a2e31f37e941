/*
 * Shows one diagram entity as a card and turns pointer input on it into edits or signals. Nothing
 * is copied: the entity is read by index from the view's data each time, and only its field count
 * is kept, in `m_fields`, for the bounds. `hitAt` maps a local point to a part and row. A press
 * records that hit; moving from a header part past the drag distance becomes a drag that emits
 * screen deltas; a release either ends the drag or acts when it lands on the same part and row.
 * Edits go through the view's document, then `changed` is emitted.
 */
#include "entity_card_item.h"

#include "erd_colors.h"
#include "erd_content_widget.h"
#include "erd_geometry.h"
#include "theme/app_theme.h"
#include "theme/icons.h"
#include "utils/shown_text.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionGraphicsItem>

namespace ondrel {

namespace {

using Part = EntityCardItem::Part;

} // namespace

EntityCardItem::EntityCardItem(ErdContentWidget& view, int index) : m_view(view), m_index(index)
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    // `m_fields` starts at -1, so this first call always records the field count and prepares the
    // geometry.
    syncGeometry();
}

const ErdEntity& EntityCardItem::entity() const
{
    // The index must still be valid in the view's data; after entities are removed the view
    // renumbers cards through `setIndex`.
    return m_view.data().entities[m_index];
}

void EntityCardItem::syncGeometry()
{
    const ErdEntity& e = entity();
    // `prepareGeometryChange` must run before `m_fields` changes, because `boundingRect` is
    // computed from it and the scene needs the old bounds first.
    if (e.fields.size() != m_fields) {
        prepareGeometryChange();
        m_fields = e.fields.size();
    }
    setPos(e.x, e.y);
}

void EntityCardItem::setEditing(Part part, int row)
{
    m_editingPart = part;
    m_editingRow = row;
    update();
}

QRectF EntityCardItem::boundingRect() const
{
    // The shadow and the 2-unit frame of relate mode reach a little outside the card.
    return QRectF(0, 0, erd::kCardWidth, erd::cardHeight(m_fields)).adjusted(-3, -3, 3, 5);
}

QPainterPath EntityCardItem::shape() const
{
    QPainterPath p;
    // The shape leaves out the shadow margin of `boundingRect`, so a click on the shadow misses
    // the card.
    p.addRect(QRectF(0, 0, erd::kCardWidth, erd::cardHeight(m_fields)));
    return p;
}

QRectF EntityCardItem::fieldTextRect(Part part, int row) const
{
    return erd_card::fieldTextRect(entity(), part, row);
}

QString EntityCardItem::shownFieldText(Part part, int row) const
{
    return erd_card::shownFieldText(entity(), part, row);
}

QRectF EntityCardItem::partRect(Part part, int row, qsizetype fields)
{
    return erd_card::partRect(part, row, fields);
}

EntityCardItem::Hit EntityCardItem::hitAt(QPointF p, qsizetype fields, bool icons)
{
    const double height = erd::cardHeight(fields);
    if (p.x() < 0 || p.x() >= erd::kCardWidth || p.y() < 0 || p.y() >= height)
        return {};
    // The colour and delete buttons are tested only while the icons are shown, so hidden buttons
    // never catch a click; a header point that hits no part counts as the plain header.
    if (p.y() < erd::kHeaderHeight) {
        if (icons && partRect(Part::palette, 0, fields).contains(p))
            return {Part::palette};
        if (icons && partRect(Part::remove, 0, fields).contains(p))
            return {Part::remove};
        if (partRect(Part::dragHandle, 0, fields).contains(p))
            return {Part::dragHandle};
        if (partRect(Part::name, 0, fields).contains(p))
            return {Part::name};
        return {Part::header};
    }
    // For example, a point at kHeaderHeight + 2.5·kRowHeight gives row 2; with two fields that is
    // past the last field and counts as the add-column row.
    const int row = static_cast<int>((p.y() - erd::kHeaderHeight) / erd::kRowHeight);
    if (row >= fields)
        return {Part::addField};
    // The first part whose widened rect holds the point wins; a point in no part's rect counts as
    // the row's body.
    for (const Part part : {Part::key, Part::fieldName, Part::fieldType, Part::nullMark, Part::removeField}) {
        QRectF r = partRect(part, row, fields);
        // The whole height of the row counts, so a tap a little above or below a marker still lands.
        r.setTop(erd::kHeaderHeight + erd::kRowHeight * row);
        r.setHeight(erd::kRowHeight);
        if (r.contains(p))
            return {part, row};
    }
    return {Part::body, row};
}

bool EntityCardItem::iconsShown() const
{
    return m_headerHovered && !m_view.relateMode();
}

void EntityCardItem::setHeaderHovered(bool hovered)
{
    // Hover moves arrive constantly, so repainting only on an actual change avoids a repaint for
    // each one.
    if (hovered == m_headerHovered)
        return;
    m_headerHovered = hovered;
    update();
}

void EntityCardItem::paint(QPainter* p, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const bool relate = m_view.relateMode();
    const ErdCardLook look{relate, relate && m_view.firstEntityId() == entity().id, iconsShown(), m_editingPart,
                           m_editingRow};
    // The level of detail from the painter's transform lets `paintEntityCard` paint according to
    // the current zoom.
    paintEntityCard(*p, entity(), m_view.theme(), option->levelOfDetailFromTransform(p->worldTransform()), look);
}

void EntityCardItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    setHeaderHovered(event->pos().y() < erd::kHeaderHeight);
    if (m_view.relateMode()) {
        setCursor(Qt::PointingHandCursor);
        return;
    }
    const Hit hit = hitAt(event->pos(), entity().fields.size(), iconsShown());
    switch (hit.part) {
    case Part::name:
    case Part::fieldName:
    case Part::fieldType: setCursor(Qt::IBeamCursor); break;
    case Part::header:
    case Part::dragHandle: setCursor(Qt::SizeAllCursor); break;
    case Part::body:
    case Part::none: unsetCursor(); break;
    default: setCursor(Qt::PointingHandCursor);
    }
}

void EntityCardItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    setHeaderHovered(false);
}

void EntityCardItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Clearing the press first means a right press leaves no hit, so a release that follows cannot
    // trigger a left-click action.
    m_pressed = {};
    m_dragging = false;
    if (event->button() == Qt::RightButton) {
        if (!m_view.relateMode())
            emit menuRequested(event->screenPos());
        return;
    }
    if (m_view.relateMode()) {
        // The whole card is one tap target; its own controls do not react.
        m_pressed = {Part::body, -1};
        return;
    }
    m_pressed = hitAt(event->pos(), entity().fields.size(), iconsShown());
    // The drag threshold is measured from `m_pressScreen`, while each delta is measured from
    // `m_lastScreen`.
    m_pressScreen = m_lastScreen = event->screenPos();
}

void EntityCardItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // A press on the name also counts, so moving after pressing the name drags the card instead of
    // editing it.
    const bool inHeader =
        m_pressed.part == Part::header || m_pressed.part == Part::dragHandle || m_pressed.part == Part::name;
    if (!inHeader || m_view.relateMode() || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint now = event->screenPos();
    if (!m_dragging) {
        // With a start distance of 10, a move of (4, 3) gives a Manhattan length of 7 and is not
        // yet a drag.
        if ((now - m_pressScreen).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragging = true;
        emit dragStarted();
    }
    // The first delta after the threshold is still measured from the press point, so the card
    // catches up on the distance already moved.
    const QPoint delta = now - m_lastScreen;
    m_lastScreen = now;
    if (!delta.isNull())
        emit dragged(QPointF(delta));
}

void EntityCardItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    const Hit pressed = m_pressed;
    m_pressed = {};
    // A release that ends a drag does nothing else, so dropping the card never also clicks a part.
    if (m_dragging) {
        m_dragging = false;
        emit dragEnded();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (m_view.relateMode()) {
        if (pressed.part != Part::none)
            emit tapped();
        return;
    }
    // A click acts where it was pressed and let go.
    const Hit released = hitAt(event->pos(), entity().fields.size(), iconsShown());
    // Pressing on one part and letting go over another cancels the click.
    if (released.part != pressed.part || released.row != pressed.row)
        return;
    switch (pressed.part) {
    case Part::name:
    case Part::fieldName:
    case Part::fieldType: emit editRequested(pressed.part, pressed.row); break;
    case Part::palette: emit colorRequested(); break;
    case Part::remove: emit removeRequested(); break;
    case Part::key: togglePrimary(pressed.row); break;
    case Part::nullMark: toggleNullable(pressed.row); break;
    // The field id is looked up from the row at release time and passed to the document by id.
    case Part::removeField: deleteField(entity().fields[pressed.row].id); break;
    case Part::addField: addField(); break;
    default: break;
    }
}

void EntityCardItem::addField()
{
    // Adding a field changes the field count, so `syncGeometry` grows the bounds before the
    // repaint; `changed` lets the view redraw and save.
    m_view.document().addField(m_index);
    syncGeometry();
    update();
    emit changed();
}

void EntityCardItem::deleteField(const QString& fieldId)
{
    m_view.document().deleteField(m_index, fieldId);
    syncGeometry();
    update();
    emit changed();
}

void EntityCardItem::togglePrimary(int row)
{
    // Toggling a marker keeps the field count, so no geometry sync is needed, only a repaint.
    m_view.document().togglePrimary(m_index, row);
    update();
    emit changed();
}

void EntityCardItem::toggleNullable(int row)
{
    m_view.document().toggleNullable(m_index, row);
    update();
    emit changed();
}

} // namespace ondrel
