#include "shell/sidebar_row_geometry.h"

#include <algorithm>

namespace ondrel {

namespace {

// The left edge of a page row's expander: the face's inset, then one step per level.
constexpr int kPageInset = 12;
constexpr int kLevelStep = 14;
constexpr int kPageRightMargin = 10;
constexpr int kTrashLeft = 6 + 6 + 18 + 4; // icons line up with top-level page icons
constexpr int kSpacing = 4;
// A deep tree is indented only while the title keeps this much room; deeper rows stand at that indent.
constexpr int kLeastTitleWidth = 64;

QRect centred(int x, const QRect& body, int w, int h)
{
    return QRect(x, body.top() + (body.height() - h) / 2, w, h);
}

} // namespace

bool SidebarRowGeometry::isHeader(SidebarRowKind kind)
{
    return kind == SidebarRowKind::favoritesHeader || kind == SidebarRowKind::pagesHeader ||
           kind == SidebarRowKind::trashHeader;
}

QRect SidebarRowGeometry::body() const
{
    if (!isHeader(kind))
        return QRect(row.left(), row.top(), row.width(), kPageHeight);
    return QRect(row.left(), row.top() + kPageHeight - kHeaderHeight, row.width(), kHeaderHeight);
}

QRect SidebarRowGeometry::face() const
{
    return body().adjusted(6, 1, -6, -1);
}

int SidebarRowGeometry::indentOf(int atLevel) const
{
    // The title's room at the top level: from the end of the icon to the left of the inline buttons.
    const int titleRight = row.right() + 1 - kPageRightMargin - 2 * kSmallButton - 2 * kSpacing;
    const int titleLeft = row.left() + kPageInset + kExpander + kSpacing + iconWidth + 2 + kSpacing;
    const int deepest = std::max(0, (titleRight - titleLeft - kLeastTitleWidth) / kLevelStep);
    return kLevelStep * std::clamp(atLevel, 0, deepest);
}

QRect SidebarRowGeometry::expander() const
{
    return centred(row.left() + kPageInset + indentOf(level), body(), kExpander, kExpander);
}

SidebarDropZone SidebarRowGeometry::dropZone(int y) const
{
    const QRect b = body();
    const int quarter = b.height() / 4;
    if (y < b.top() + quarter)
        return SidebarDropZone::before;
    if (y >= b.bottom() + 1 - quarter)
        return SidebarDropZone::after;
    return SidebarDropZone::into;
}

QRect SidebarRowGeometry::insertionLine(bool after, int atLevel) const
{
    // It starts just left of where the icons of that level stand.
    const int left = row.left() + kPageInset + indentOf(atLevel) + kExpander - 2;
    const int y = after ? row.bottom() : body().top();
    return QRect(left, y - 1, std::max(1, row.right() + 1 - kPageRightMargin - left), 2);
}

QRect SidebarRowGeometry::icon() const
{
    const QRect b = body();
    const int x = kind == SidebarRowKind::trashPage ? row.left() + kTrashLeft : expander().right() + 1 + kSpacing;
    return QRect(x, b.top(), iconWidth, b.height());
}

QRect SidebarRowGeometry::addChild() const
{
    return centred(more().left() - kSpacing - kSmallButton, body(), kSmallButton, kSmallButton);
}

QRect SidebarRowGeometry::more() const
{
    return centred(row.right() + 1 - kPageRightMargin - kSmallButton, body(), kSmallButton, kSmallButton);
}

QRect SidebarRowGeometry::restore() const
{
    return centred(deleteForever().left() - 6 - kSmallButton, body(), kSmallButton, kSmallButton);
}

QRect SidebarRowGeometry::deleteForever() const
{
    return more();
}

QRect SidebarRowGeometry::title() const
{
    const QRect b = body();
    // The buttons keep their place while hidden, so the title does not jump when they show.
    const int left = icon().right() + 1 + (kind == SidebarRowKind::trashPage ? 6 : 2 + kSpacing);
    const int right = kind == SidebarRowKind::trashPage ? restore().left() - 6 : addChild().left() - kSpacing;
    return QRect(left, b.top(), std::max(0, right - left), b.height());
}

QRect SidebarRowGeometry::headerArrow() const
{
    const QRect b = body();
    return QRect(row.left() + 12, b.top() + 6 + (b.height() - 6 - 12) / 2, 12, 12);
}

QRect SidebarRowGeometry::buttonGlyph() const
{
    return centred(row.left() + 26, body(), 16, 16);
}

SidebarRowPart SidebarRowGeometry::hit(QPoint pos, bool buttonsShown) const
{
    if (!row.contains(pos))
        return SidebarRowPart::none;
    switch (kind) {
    case SidebarRowKind::page:
        if (buttonsShown && more().contains(pos))
            return SidebarRowPart::more;
        if (buttonsShown && addChild().contains(pos))
            return SidebarRowPart::addChild;
        // The expander's whole column, not only its box: a click beside the arrow never opens the page.
        if (pos.x() >= expander().left() && pos.x() <= expander().right())
            return SidebarRowPart::expander;
        return SidebarRowPart::row;
    case SidebarRowKind::trashPage:
        if (deleteForever().contains(pos))
            return SidebarRowPart::deleteForever;
        if (restore().contains(pos))
            return SidebarRowPart::restore;
        return SidebarRowPart::none; // the row itself does nothing
    default: return SidebarRowPart::row;
    }
}

int edgeScrollSpeed(int depth, int zone, qint64 restedMs)
{
    if (depth <= 0 || zone <= 0)
        return 0;
    // A few pixels just inside the zone, nearly a row at its edge; each 125 ms of rest adds that
    // again, up to 32 times (about 25 rows a tick: 10,000 rows in some 15 s).
    constexpr int kSlowest = 3;
    constexpr int kFastest = 24;
    constexpr qint64 kRestStepMs = 125;
    constexpr qint64 kMostTimes = 32;
    const int base = kSlowest + (kFastest - kSlowest) * std::min(depth, zone) / zone;
    const qint64 rested = std::clamp<qint64>(restedMs, 0, kRestStepMs * kMostTimes);
    return int(std::min<qint64>(base * (kRestStepMs + rested) / kRestStepMs, base * kMostTimes));
}

} // namespace ondrel
