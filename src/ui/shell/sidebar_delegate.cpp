/*
 * Paints each sidebar row from the model's roles. geometry() turns a row's kind, level and icon
 * width into a SidebarRowGeometry, and paint() draws into its rectangles: a face for the current
 * or hovered row, a focus ring, then the parts each kind shows. Measuring and drawing colour emoji
 * icons is costly, so icon widths are kept in a static hash and drawn icons in QPixmapCache.
 * shownTitle() picks the same fonts as paint(), so callers get the same cut title that is drawn.
 */
#include "shell/sidebar_delegate.h"

#include "shell/sidebar_model.h"
#include "shell/sidebar_theme.h"
#include "theme/icons.h"
#include "utils/shown_text.h"

#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QtMath>

#include <algorithm>

namespace ondrel {

namespace {

QFont titleFont(bool current)
{
    return appFont(14, current ? QFont::Medium : QFont::Normal);
}

QFont trashFont()
{
    QFont f = appFont(14);
    f.setStrikeOut(true);
    return f;
}

// An icon takes at most an emoji's width, so an icon that is a long text (a hand-edited file) never
// pushes the title out of the row.
int iconWidth(const QString& icon)
{
    // Measuring a colour emoji decodes its bitmap each time: the widths of the few icons a sidebar
    // shows are kept.
    static QHash<QString, int> widths;
    if (const auto it = widths.constFind(icon); it != widths.constEnd())
        return *it;
    // Past 1024 icons the whole table is dropped rather than trimmed. Later icons are measured
    // again, so memory stays bounded whatever the icons are.
    if (widths.size() > 1024)
        widths.clear();
    const QFontMetrics metrics(emojiFont(14));
    // The width is capped at the font height plus 4. With an 18-pixel-high emoji font, a long text
    // icon takes 22 pixels, not its full advance.
    return widths[icon] = std::min(metrics.horizontalAdvance(icon), metrics.height() + 4);
}

void paintFace(QPainter& p, const QRect& rect, const QColor& color, qreal radius)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(rect), radius, radius);
}

void paintText(QPainter& p, const QRect& rect, const QFont& font, const QColor& color, const QString& text)
{
    p.setFont(font);
    p.setPen(color);
    p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               elidedLine(QFontMetrics(font), text, rect.width()));
}

// A page's icon, drawn once into a picture kept for every row that shows the same icon at that size:
// laying out and drawing a colour emoji decodes its bitmap each time.
void paintIcon(QPainter& p, const QRect& rect, const QColor& color, const QString& icon)
{
    if (icon.isEmpty() || rect.isEmpty())
        return;
    // A painter with no device counts as ratio 1.0.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // The key holds the logical size, ratio, colour and icon text, so any change to one of them
    // gives a separate picture. The icon goes last, after the fixed numeric fields.
    const QString key =
        QStringLiteral("sidebarIcon:%1x%2@%3:%4:").arg(rect.width()).arg(rect.height()).arg(dpr).arg(color.rgba()) +
        icon;
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        // The picture has device pixels: a 20×20 rect at ratio 1.5 gives a 30×30 pixmap, drawn
        // back at its logical size.
        picture = QPixmap(QSize(qCeil(rect.width() * dpr), qCeil(rect.height() * dpr)));
        picture.setDevicePixelRatio(dpr);
        // The picture starts transparent, so only the glyph covers the row's face below it.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        // The render hints are copied, so the cached picture is drawn with the same antialiasing
        // as the painter it goes to.
        painter.setRenderHints(p.renderHints());
        paintText(painter, QRect(QPoint(0, 0), rect.size()), emojiFont(14), color, icon);
        painter.end();
        QPixmapCache::insert(key, picture);
    }
    p.drawPixmap(rect.topLeft(), picture);
}

void paintCentredGlyph(QPainter& p, Glyph glyph, const QRect& box, int size, const QColor& color)
{
    // The glyph is centred in the box. A 24-pixel box with a 14-pixel glyph leaves 5 pixels on
    // each side.
    paintGlyph(p, glyph, QPointF(box.left() + (box.width() - size) / 2.0, box.top() + (box.height() - size) / 2.0),
               size, color);
}

} // namespace

SidebarRowGeometry SidebarDelegate::geometry(const QRect& rect, const QModelIndex& index)
{
    SidebarRowGeometry g;
    g.kind = SidebarRowKind(index.data(SidebarModel::KindRole).toInt());
    g.row = rect;
    g.level = index.data(SidebarModel::LevelRole).toInt();
    // Only page and trash rows carry an icon. Other kinds keep the geometry's default icon width.
    if (g.kind == SidebarRowKind::page || g.kind == SidebarRowKind::trashPage)
        g.iconWidth = iconWidth(index.data(SidebarModel::IconRole).toString());
    return g;
}

QString SidebarDelegate::shownTitle(const QModelIndex& index, int width)
{
    const bool trash = SidebarRowKind(index.data(SidebarModel::KindRole).toInt()) == SidebarRowKind::trashPage;
    // These must be the fonts paint() uses (strike-out for trash, medium weight for the current
    // page), or the cut text would not match what is drawn.
    const QFont font = trash ? trashFont() : titleFont(index.data(SidebarModel::CurrentRole).toBool());
    return elidedLine(QFontMetrics(font), index.data(Qt::DisplayRole).toString(), width);
}

QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Every row has the same height, and the width is whatever the view offers.
    return QSize(option.rect.width(), SidebarRowGeometry::kRowHeight);
}

void SidebarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const AppTheme& theme = AppTheme::of(option.widget);
    const SidebarTheme& c = SidebarTheme::of(theme);
    const SidebarRowGeometry g = geometry(option.rect, index);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);
    const bool current = index.data(SidebarModel::CurrentRole).toBool();
    QPainter& p = *painter;
    // save() and restore() around the whole paint keep this row's pen, brush, font and
    // antialiasing from leaking into the next row.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A current row takes the active colour even while hovered. A row that is only hovered takes
    // the hover colour.
    if (current || hovered)
        paintFace(p, g.face(), current ? c.activeBg : c.hoverBg, 6);
    if (focused) {
        p.setPen(QPen(theme.accentOutline, 1.5));
        p.setBrush(Qt::NoBrush);
        // The 1.5-pixel pen is inset by half its width (0.75), so the stroke stays inside the
        // face. The radius 6 − 0.75 = 5.25 follows the face's curve.
        p.drawRoundedRect(QRectF(g.face()).adjusted(0.75, 0.75, -0.75, -0.75), 5.25, 5.25);
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    // A small button under the pointer shows a face on the row's own.
    const auto button = [&](SidebarRowPart part, const QRect& box, Glyph glyph, const QColor& color) {
        // The button's face uses the colour the row is not using: hover colour on a current row,
        // active colour otherwise. This keeps it visible.
        if (hovered && m_hoveredPart == part)
            paintFace(p, box, current ? c.hoverBg : c.activeBg, 4);
        paintCentredGlyph(p, glyph, box, 14, color);
    };
    switch (g.kind) {
    case SidebarRowKind::favoritesHeader:
    case SidebarRowKind::pagesHeader:
    case SidebarRowKind::trashHeader: {
        const QRect arrow = g.headerArrow();
        paintGlyph(p, index.data(SidebarModel::OpenRole).toBool() ? Glyph::chevronDown : Glyph::chevronRight,
                   arrow.topLeft(), 12, c.secondaryText);
        const QRect body = g.body();
        // The label starts 4 pixels past the arrow and 4 pixels above it, is 20 pixels high, and
        // stops 12 pixels short of the body's right edge.
        const QRect label(arrow.right() + 1 + 4, arrow.top() - 4, body.right() - 12 - arrow.right() - 4, 20);
        paintText(p, label, appFont(12, QFont::DemiBold), c.secondaryText, text);
        break;
    }
    case SidebarRowKind::addPage: {
        const QRect glyph = g.buttonGlyph();
        paintGlyph(p, Glyph::plus, glyph.topLeft(), 16, c.secondaryText);
        const QRect label(glyph.right() + 1 + 10, g.body().top(), g.body().right() - 12 - glyph.right() - 10,
                          g.body().height());
        paintText(p, label, appFont(14), c.text, text);
        break;
    }
    case SidebarRowKind::page: {
        // The arrow depends on HasChildrenRole, not on shown child rows, so a collapsed page still
        // gets one.
        if (index.data(SidebarModel::HasChildrenRole).toBool())
            paintCentredGlyph(
                p, index.data(SidebarModel::ExpandedRole).toBool() ? Glyph::chevronDown : Glyph::chevronRight,
                g.expander(), 12, c.secondaryText);
        paintIcon(p, g.icon(), c.text, index.data(SidebarModel::IconRole).toString());
        paintText(p, g.title(), titleFont(current), c.text, text);
        // The add and more buttons show only on the hovered or current row.
        if (hovered || current) {
            button(SidebarRowPart::addChild, g.addChild(), Glyph::plus, c.secondaryText);
            button(SidebarRowPart::more, g.more(), Glyph::more, c.secondaryText);
        }
        break;
    }
    // Trash rows always show restore and delete, with the title struck out in the secondary
    // colour.
    case SidebarRowKind::trashPage:
        paintIcon(p, g.icon(), c.text, index.data(SidebarModel::IconRole).toString());
        paintText(p, g.title(), trashFont(), c.secondaryText, text);
        button(SidebarRowPart::restore, g.restore(), Glyph::restore, c.secondaryText);
        button(SidebarRowPart::deleteForever, g.deleteForever(), Glyph::close, theme.danger);
        break;
    }
    p.restore();
}

} // namespace ondrel
