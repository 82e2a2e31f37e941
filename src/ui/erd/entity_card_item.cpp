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

// Row layout, left to right: key marker, name (3/5), type (2/5), null marker, delete.
constexpr double kPad = 6;
constexpr double kKeyWidth = 20;
constexpr double kTextLeft = kPad + kKeyWidth + 2;
constexpr double kRemoveWidth = 14;
constexpr double kRemoveLeft = erd::kCardWidth - kPad - kRemoveWidth;
constexpr double kNullWidth = 20;
constexpr double kNullLeft = kRemoveLeft - 2 - kNullWidth;
constexpr double kTextRight = kNullLeft - 2;
constexpr double kNameWidth = (kTextRight - kTextLeft) * 3 / 5;
// Header: handle, name, then the colour and delete buttons while they show.
constexpr double kHandleLeft = 8;
constexpr double kHandleWidth = 20;
constexpr double kIconBox = 26;
constexpr double kRemoveIconLeft = erd::kCardWidth - 8 - kIconBox;
constexpr double kPaletteLeft = kRemoveIconLeft - 2 - kIconBox;

const QPixmap& emojiPixmap(const QString& emoji)
{
    // Drawn once: colour emoji are slow to draw, and every row of every card may show one.
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(emoji);
    if (it == cache.end())
        it = cache.insert(emoji, emojiIcon(emoji, 14).pixmap(QSize(14, 14), 3.0));
    return *it;
}

QPainterPath topRounded(const QRectF& r, double radius)
{
    QPainterPath p;
    p.moveTo(r.left(), r.bottom());
    p.lineTo(r.left(), r.top() + radius);
    p.arcTo(QRectF(r.left(), r.top(), radius * 2, radius * 2), 180, -90);
    p.lineTo(r.right() - radius, r.top());
    p.arcTo(QRectF(r.right() - radius * 2, r.top(), radius * 2, radius * 2), 90, -90);
    p.lineTo(r.right(), r.bottom());
    p.closeSubpath();
    return p;
}

} // namespace

EntityCardItem::EntityCardItem(ErdContentWidget& view, int index) : m_view(view), m_index(index)
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    syncGeometry();
}

const ErdEntity& EntityCardItem::entity() const
{
    return m_view.data().entities[m_index];
}

void EntityCardItem::syncGeometry()
{
    const ErdEntity& e = entity();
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
    p.addRect(QRectF(0, 0, erd::kCardWidth, erd::cardHeight(m_fields)));
    return p;
}

QFont EntityCardItem::fieldFont(Part part, const ErdField& f)
{
    return part == Part::fieldType ? appFont(10) : appFont(12, f.isPrimary ? QFont::DemiBold : QFont::Normal);
}

QRectF EntityCardItem::fieldTextRect(Part part, int row) const
{
    const ErdField& f = entity().fields[row];
    const qsizetype n = entity().fields.size();
    QRectF name = partRect(Part::fieldName, row, n).adjusted(2, 0, 0, 0);
    QRectF type = partRect(Part::fieldType, row, n);
    // A type longer than its two fifths borrows what a short name leaves free ("VARCHAR2(100)" next
    // to "NEW_COLUMN"); a long name keeps its three fifths.
    const double typeNeeds = QFontMetricsF(fieldFont(Part::fieldType, f)).horizontalAdvance(f.type) + 1;
    if (typeNeeds > type.width()) {
        const double nameNeeds = QFontMetricsF(fieldFont(Part::fieldName, f)).horizontalAdvance(f.name) + 1;
        const double spare = name.width() - nameNeeds - 6;
        if (spare > 0) {
            const double borrowed = std::min(spare, typeNeeds - type.width());
            type.setLeft(type.left() - borrowed);
            name.setRight(name.right() - borrowed);
        }
    }
    return part == Part::fieldType ? type : name;
}

QString EntityCardItem::shownFieldText(Part part, int row) const
{
    const ErdField& f = entity().fields[row];
    const QString& text = part == Part::fieldType ? f.type : f.name;
    return elidedLine(QFontMetrics(fieldFont(part, f)), text, static_cast<int>(fieldTextRect(part, row).width()));
}

QRectF EntityCardItem::partRect(Part part, int row, qsizetype fields)
{
    const double rowTop = erd::kHeaderHeight + erd::kRowHeight * row;
    switch (part) {
    case Part::header: return {0, 0, erd::kCardWidth, erd::kHeaderHeight};
    case Part::dragHandle: return {kHandleLeft, 0, kHandleWidth, erd::kHeaderHeight};
    case Part::name: return {kHandleLeft + kHandleWidth + 4, 8, kPaletteLeft - 4 - 32, erd::kHeaderHeight - 16};
    case Part::palette: return {kPaletteLeft, (erd::kHeaderHeight - kIconBox) / 2, kIconBox, kIconBox};
    case Part::remove: return {kRemoveIconLeft, (erd::kHeaderHeight - kIconBox) / 2, kIconBox, kIconBox};
    case Part::key: return {kPad, rowTop, kKeyWidth, erd::kRowHeight};
    case Part::fieldName: return {kTextLeft, rowTop + 4, kNameWidth - 4, erd::kRowHeight - 8};
    case Part::fieldType:
        return {kTextLeft + kNameWidth, rowTop + 4, kTextRight - kTextLeft - kNameWidth, erd::kRowHeight - 8};
    case Part::nullMark: return {kNullLeft, rowTop + 5, kNullWidth, erd::kRowHeight - 10};
    case Part::removeField: return {kRemoveLeft, rowTop + 7, kRemoveWidth, erd::kRowHeight - 14};
    case Part::addField:
        return {0, erd::kHeaderHeight + erd::kRowHeight * static_cast<double>(fields), erd::kCardWidth,
                erd::kAddRowHeight};
    case Part::body: return {0, rowTop, erd::kCardWidth, erd::kRowHeight};
    case Part::none: break;
    }
    return {};
}

EntityCardItem::Hit EntityCardItem::hitAt(QPointF p, qsizetype fields, bool icons)
{
    const double height = erd::cardHeight(fields);
    if (p.x() < 0 || p.x() >= erd::kCardWidth || p.y() < 0 || p.y() >= height)
        return {};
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
    const int row = static_cast<int>((p.y() - erd::kHeaderHeight) / erd::kRowHeight);
    if (row >= fields)
        return {Part::addField};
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
    if (hovered == m_headerHovered)
        return;
    m_headerHovered = hovered;
    update();
}

void EntityCardItem::paint(QPainter* p, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const AppTheme& theme = m_view.theme();
    const ErdEntity& e = entity();
    const qsizetype n = e.fields.size();
    const QRectF card(0, 0, erd::kCardWidth, erd::cardHeight(n));
    const double lod = option->levelOfDetailFromTransform(p->worldTransform());
    const bool relate = m_view.relateMode();
    const bool first = relate && m_view.firstEntityId() == e.id;
    const QColor header =
        ErdColors::of(theme).headerColors[static_cast<size_t>(erd::headerPaletteIndex(e.headerColorIndex))];
    if (lod < erd::kPlainScale) {
        // Three hundred cards in view: plain fills cost a fraction of rounded, antialiased shapes.
        p->setRenderHint(QPainter::Antialiasing, false);
        p->fillRect(card, ErdColors::of(theme).cardBg);
        p->fillRect(QRectF(0, 0, erd::kCardWidth, erd::kHeaderHeight), header);
        for (int row = 0; row < n; ++row) {
            const QRectF r = partRect(Part::fieldName, row, n);
            p->fillRect(QRectF(kPad, r.center().y() - 3, erd::kCardWidth - 2 * kPad, 6),
                        ErdColors::of(theme).cardBorder);
        }
        p->setBrush(Qt::NoBrush);
        p->setPen(QPen(first    ? theme.accent
                       : relate ? ErdColors::of(theme).highlight
                                : ErdColors::of(theme).cardBorder,
                       relate ? 2 : 0));
        p->drawRect(card);
        return;
    }
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::SmoothPixmapTransform); // the emoji are drawn scaled

    // A light shadow, two soft steps below the card.
    p->setPen(Qt::NoPen);
    p->setBrush(theme.shadow);
    p->drawRoundedRect(card.adjusted(-1, 0, 1, 3), erd::kCardRadius + 1, erd::kCardRadius + 1);
    p->drawRoundedRect(card.adjusted(0, 0, 0, 1.5), erd::kCardRadius, erd::kCardRadius);
    p->setBrush(ErdColors::of(theme).cardBg);
    p->drawRoundedRect(card, erd::kCardRadius, erd::kCardRadius);
    p->setBrush(header);
    p->drawPath(topRounded(QRectF(0, 0, erd::kCardWidth, erd::kHeaderHeight), 9));

    if (lod >= erd::kDetailScale) {
        paintGlyph(*p, Glyph::dragHandle, QPointF(kHandleLeft + 1, (erd::kHeaderHeight - 18) / 2), 18, theme.onAccent);
        if (m_editingPart != Part::name) {
            p->setFont(appFont(13, QFont::Bold));
            p->setPen(theme.onAccent);
            const QRectF nameRect = partRect(Part::name, 0, n).adjusted(2, 0, 0, 0);
            p->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                        elidedLine(p->fontMetrics(), e.name, static_cast<int>(nameRect.width())));
        }
        if (iconsShown()) {
            const double s = 17;
            const QRectF pal = partRect(Part::palette, 0, n), del = partRect(Part::remove, 0, n);
            paintGlyph(*p, Glyph::palette, pal.center() - QPointF(s / 2, s / 2), s, theme.onAccent);
            paintGlyph(*p, Glyph::trash, del.center() - QPointF(s / 2, s / 2), s, theme.onAccent);
        }
        for (int row = 0; row < n; ++row) {
            const ErdField& f = e.fields[row];
            const QRectF key = partRect(Part::key, row, n);
            if (f.isPrimary || f.isForeignKey) {
                const QRectF icon(key.center() - QPointF(7, 7), QSizeF(14, 14));
                p->drawPixmap(icon, emojiPixmap(f.isPrimary ? QStringLiteral("🔑") : QStringLiteral("🔗")), QRectF());
            } else {
                p->setFont(appFont(12));
                p->setPen(ErdColors::of(theme).mutedMark);
                p->drawText(key, Qt::AlignCenter, QStringLiteral("○"));
            }
            if (!(m_editingPart == Part::fieldName && m_editingRow == row)) {
                p->setFont(fieldFont(Part::fieldName, f));
                p->setPen(theme.primaryText);
                p->drawText(fieldTextRect(Part::fieldName, row), Qt::AlignVCenter | Qt::AlignLeft,
                            shownFieldText(Part::fieldName, row));
            }
            if (!(m_editingPart == Part::fieldType && m_editingRow == row)) {
                p->setFont(fieldFont(Part::fieldType, f));
                p->setPen(theme.secondaryText);
                p->drawText(fieldTextRect(Part::fieldType, row), Qt::AlignVCenter | Qt::AlignRight,
                            shownFieldText(Part::fieldType, row));
            }
            p->setFont(appFont(9, QFont::DemiBold));
            p->setPen(f.isNullable ? theme.secondaryText : ErdColors::of(theme).notNull);
            p->drawText(partRect(Part::nullMark, row, n), Qt::AlignCenter,
                        f.isNullable ? QStringLiteral("N") : QStringLiteral("NN"));
            const QRectF x = partRect(Part::removeField, row, n);
            paintGlyph(*p, Glyph::close, x.center() - QPointF(5.5, 5.5), 11, theme.hint);
        }
        const QRectF add = partRect(Part::addField, 0, n);
        p->setPen(QPen(ErdColors::of(theme).cardBorder, 1));
        p->drawLine(QPointF(0, add.top() + 0.5), QPointF(erd::kCardWidth, add.top() + 0.5));
        paintGlyph(*p, Glyph::plus, QPointF(kPad + 2, add.center().y() - 7), 14, theme.secondaryText);
        p->setFont(appFont(12));
        p->setPen(theme.secondaryText);
        p->drawText(add.adjusted(kPad + 22, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("컬럼 추가"));
    } else {
        // Far out: the rows as faint bars, no text.
        p->setPen(Qt::NoPen);
        p->setBrush(ErdColors::of(theme).cardBorder);
        for (int row = 0; row < n; ++row) {
            const QRectF r = partRect(Part::fieldName, row, n);
            p->drawRect(QRectF(kPad, r.center().y() - 3, erd::kCardWidth - 2 * kPad, 6));
        }
    }

    // The frame last, over the header: 1 unit, or 2 in the accent for the first entity of a relation.
    p->setBrush(Qt::NoBrush);
    if (first)
        p->setPen(QPen(theme.accent, 2));
    else if (relate)
        p->setPen(QPen(ErdColors::of(theme).highlight, 2));
    else
        p->setPen(QPen(ErdColors::of(theme).cardBorder, 1));
    const double inset = relate ? 1 : 0.5;
    p->drawRoundedRect(card.adjusted(inset, inset, -inset, -inset), erd::kCardRadius, erd::kCardRadius);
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
    m_pressScreen = m_lastScreen = event->screenPos();
}

void EntityCardItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    const bool inHeader =
        m_pressed.part == Part::header || m_pressed.part == Part::dragHandle || m_pressed.part == Part::name;
    if (!inHeader || m_view.relateMode() || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint now = event->screenPos();
    if (!m_dragging) {
        if ((now - m_pressScreen).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragging = true;
        emit dragStarted();
    }
    const QPoint delta = now - m_lastScreen;
    m_lastScreen = now;
    if (!delta.isNull())
        emit dragged(QPointF(delta));
}

void EntityCardItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    const Hit pressed = m_pressed;
    m_pressed = {};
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
    case Part::removeField: deleteField(entity().fields[pressed.row].id); break;
    case Part::addField: addField(); break;
    default: break;
    }
}

void EntityCardItem::addField()
{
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
