#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

class QPainter;

namespace ondrel {

// The line glyphs of the app, drawn rather than loaded so they follow the theme's colours exactly.
enum class Glyph {
    search,
    home,
    calendar,
    plus,
    more,
    pencil,
    star,
    starFilled,
    trash,
    restore,
    close,
    cloudCheck,
    save,
    upload,
    settings,
    chevronRight,
    chevronDown,
    arrowUp,
    sun,
    moon,
    autoBrightness,
    palette,
    info,
    storage,
    searchOff,
    checkCircle,
    errorCircle,
    chevronLeft,
    clock,
    menu,
    // ERD diagrams.
    dragHandle,
    addBox,
    accountTree,
    centerFocus,
    link,
    copy,
    check,
    // History.
    undo,
    redo,
};

// Paints `glyph` in a square of `size` pixels at `origin`.
void paintGlyph(QPainter& painter, Glyph glyph, QPointF origin, qreal size, const QColor& color);
QPixmap glyphPixmap(Glyph glyph, int size, const QColor& color, qreal dpr = 1.0);
// An emoji drawn in colour, centred in a square of `size` px: a button then lays it out by that square,
// not by the colour font's much wider advance.
QIcon emojiIcon(const QString& emoji, int size);
QIcon glyphIcon(Glyph glyph, int size, const QColor& color);

} // namespace ondrel
