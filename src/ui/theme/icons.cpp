/*
 * Draws the app's line glyphs as vector paths and turns them into pixmaps and icons. paintGlyph
 * does all the drawing on a 24-unit grid scaled to the requested size. glyphPixmap renders one
 * glyph into a transparent pixmap at a device pixel ratio. glyphIcon builds an icon from 1x and 2x
 * pixmaps and caches it by glyph, size and colour. emojiIcon uses the same two ratios to draw an
 * emoji, with emojiFont, centred in a fixed square.
 */
#include "icons.h"

#include "app_theme.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace ondrel {

void paintGlyph(QPainter& p, Glyph glyph, QPointF origin, qreal size, const QColor& color)
{
    // Every translate, scale, pen and brush change below is undone by the restore at the end, so
    // the caller's painter comes back as it was given.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(origin);
    // With size 16 the factor is 0.667: grid point (12,12) lands at origin + (8,8), and the 2-unit
    // pen below becomes about 1.33 px wide.
    p.scale(size / 24.0, size / 24.0); // glyphs are drawn on a 24-unit grid
    // Round caps and joins keep open line ends and path corners soft. The pen width is in grid
    // units, so strokes thin out with smaller sizes.
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // One path is shared by the cases; cases that draw only primitives leave it empty.
    QPainterPath path;
    switch (glyph) {
    case Glyph::search:
        // The handle starts near the lens rim: 10.5 + 6.5/√2 ≈ 15.1.
        p.drawEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
        p.drawLine(QPointF(15.5, 15.5), QPointF(20.5, 20.5));
        break;
    case Glyph::searchOff:
        p.drawEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
        p.drawLine(QPointF(15.5, 15.5), QPointF(20.5, 20.5));
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
        break;
    case Glyph::home:
        path.moveTo(4, 11);
        path.lineTo(12, 4);
        path.lineTo(20, 11);
        // A second moveTo starts a new subpath, so no stroke joins the roof's end (20,11) to the
        // wall at (6,9.5).
        path.moveTo(6, 9.5);
        path.lineTo(6, 20);
        path.lineTo(18, 20);
        path.lineTo(18, 9.5);
        p.drawPath(path);
        p.drawLine(QPointF(10, 20), QPointF(10, 14));
        p.drawLine(QPointF(10, 14), QPointF(14, 14));
        p.drawLine(QPointF(14, 14), QPointF(14, 20));
        break;
    case Glyph::calendar:
        p.drawRoundedRect(QRectF(4, 5.5, 16, 14.5), 2.5, 2.5);
        p.drawLine(QPointF(4, 10), QPointF(20, 10));
        p.drawLine(QPointF(8.5, 3.5), QPointF(8.5, 7));
        p.drawLine(QPointF(15.5, 3.5), QPointF(15.5, 7));
        break;
    case Glyph::plus:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case Glyph::more:
        // Filled dots with no pen, so each keeps its 1.7 radius instead of growing by half a pen
        // width.
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        for (const qreal x : {6.0, 12.0, 18.0})
            p.drawEllipse(QPointF(x, 12), 1.7, 1.7);
        break;
    case Glyph::pencil:
        path.moveTo(15, 5);
        path.lineTo(19, 9);
        path.lineTo(9, 19);
        path.lineTo(5, 19);
        path.lineTo(5, 15);
        path.closeSubpath();
        p.drawPath(path);
        break;
    case Glyph::star:
    case Glyph::starFilled: {
        // Ten points alternate between the outer radius 8.5 and the inner radius 3.8, 36° apart,
        // starting straight up. For example, i = 0 gives (12, 4) and i = 1 is an inner point at
        // -54°.
        for (int i = 0; i < 10; ++i) {
            const qreal r = i % 2 ? 3.8 : 8.5;
            const qreal a = qDegreesToRadians(-90.0 + i * 36.0);
            const QPointF pt(12 + r * std::cos(a), 12.5 + r * std::sin(a));
            // The first point starts the path and the rest extend it.
            i ? path.lineTo(pt) : path.moveTo(pt);
        }
        path.closeSubpath();
        // The star outlines this path and starFilled also fills it, using the same shape.
        if (glyph == Glyph::starFilled)
            p.setBrush(color);
        p.drawPath(path);
        break;
    }
    case Glyph::trash:
        p.drawLine(QPointF(4, 7), QPointF(20, 7));
        p.drawLine(QPointF(9.5, 7), QPointF(10, 4));
        p.drawLine(QPointF(10, 4), QPointF(14, 4));
        p.drawLine(QPointF(14, 4), QPointF(14.5, 7));
        path.moveTo(6, 7);
        path.lineTo(7, 20);
        path.lineTo(17, 20);
        path.lineTo(18, 7);
        p.drawPath(path);
        break;
    case Glyph::restore:
        // drawArc takes 1/16 degrees, counter-clockwise from 3 o'clock. Starting at 150° and
        // sweeping 300° clockwise leaves a 60° gap on the left, where the arrow head below sits.
        p.drawArc(QRectF(5, 5, 14, 14), 150 * 16, -300 * 16);
        path.moveTo(4, 6);
        path.lineTo(5.5, 10.5);
        path.lineTo(10, 9.5);
        p.drawPath(path);
        break;
    case Glyph::close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case Glyph::cloudCheck:
        path.moveTo(7, 18);
        // Three cubic curves trace the cloud's bottom left, its top and its right side.
        path.cubicTo(2, 18, 2, 11, 7, 11);
        path.cubicTo(8, 5, 16, 5, 17, 10);
        path.cubicTo(22, 10, 22, 18, 17, 18);
        path.closeSubpath();
        p.drawPath(path);
        p.drawLine(QPointF(9, 14), QPointF(11, 16));
        p.drawLine(QPointF(11, 16), QPointF(15, 12));
        break;
    case Glyph::save:
        path.moveTo(5, 4);
        path.lineTo(16, 4);
        path.lineTo(20, 8);
        path.lineTo(20, 20);
        path.lineTo(4, 20);
        path.lineTo(4, 5);
        path.closeSubpath();
        p.drawPath(path);
        // The label panel at the bottom and the shutter notch at the top.
        p.drawRect(QRectF(8, 13, 8, 7));
        p.drawLine(QPointF(8, 4), QPointF(8, 8));
        p.drawLine(QPointF(8, 8), QPointF(14, 8));
        break;
    case Glyph::upload:
        path.moveTo(6, 3.5);
        path.lineTo(14, 3.5);
        path.lineTo(18, 7.5);
        path.lineTo(18, 20.5);
        path.lineTo(6, 20.5);
        path.closeSubpath();
        p.drawPath(path);
        // The stem and the two head strokes of an upward arrow inside the page outline.
        p.drawLine(QPointF(12, 17), QPointF(12, 10));
        p.drawLine(QPointF(9, 13), QPointF(12, 10));
        p.drawLine(QPointF(12, 10), QPointF(15, 13));
        break;
    case Glyph::settings:
        p.drawEllipse(QPointF(12, 12), 3, 3);
        // Eight teeth at 45° steps, from radius 6 out to 8.5. They start on the outer ring drawn
        // at radius 6 below.
        for (int i = 0; i < 8; ++i) {
            const qreal a = qDegreesToRadians(i * 45.0);
            p.drawLine(QPointF(12 + 6 * std::cos(a), 12 + 6 * std::sin(a)),
                       QPointF(12 + 8.5 * std::cos(a), 12 + 8.5 * std::sin(a)));
        }
        p.drawEllipse(QPointF(12, 12), 6, 6);
        break;
    case Glyph::chevronRight:
        path.moveTo(9, 6);
        path.lineTo(15, 12);
        path.lineTo(9, 18);
        p.drawPath(path);
        break;
    case Glyph::chevronDown:
        path.moveTo(6, 9);
        path.lineTo(12, 15);
        path.lineTo(18, 9);
        p.drawPath(path);
        break;
    case Glyph::arrowUp:
        path.moveTo(6, 15);
        path.lineTo(12, 9);
        path.lineTo(18, 15);
        p.drawPath(path);
        break;
    case Glyph::sun:
        p.drawEllipse(QPointF(12, 12), 4, 4);
        // Rays run from radius 7 to 9.5, leaving a gap of 3 units around the disc of radius 4.
        for (int i = 0; i < 8; ++i) {
            const qreal a = qDegreesToRadians(i * 45.0);
            p.drawLine(QPointF(12 + 7 * std::cos(a), 12 + 7 * std::sin(a)),
                       QPointF(12 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a)));
        }
        break;
    case Glyph::moon:
        path.moveTo(16, 4.5);
        // QPainterPath::arcTo takes whole degrees, unlike drawArc. The arc starts at 60°, about
        // (16.25, 4.64), so the connecting line from (16,4.5) is barely visible. The cubic then
        // carves the inner edge back to the start.
        path.arcTo(QRectF(3.5, 3.5, 17, 17), 60, 250);
        path.cubicTo(11, 18, 8, 9, 16, 4.5);
        p.drawPath(path);
        break;
    case Glyph::autoBrightness:
        p.drawEllipse(QPointF(12, 12), 8, 8);
        path.moveTo(12, 4);
        // The path runs from the top (90°) clockwise through 3 o'clock to the bottom. closeSubpath
        // runs back up the diameter, so the filled shape is the right half.
        path.arcTo(QRectF(4, 4, 16, 16), 90, -180);
        path.closeSubpath();
        p.setBrush(color);
        p.drawPath(path);
        break;
    case Glyph::palette:
        path.moveTo(12, 4);
        // Four cubics outline the palette. The dip through (12,16.5) and (16,14) forms the thumb
        // notch.
        path.cubicTo(4, 4, 2, 14, 7, 18);
        path.cubicTo(10, 20, 12, 19, 12, 16.5);
        path.cubicTo(12, 14.5, 14, 14, 16, 14);
        path.cubicTo(21, 14, 21, 4, 12, 4);
        p.drawPath(path);
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        // The paint dots are filled with no pen, like the dots of more.
        p.drawEllipse(QPointF(8, 11), 1.3, 1.3);
        p.drawEllipse(QPointF(11, 7.5), 1.3, 1.3);
        p.drawEllipse(QPointF(15, 8.5), 1.3, 1.3);
        break;
    case Glyph::info:
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        // The dot of the "i" is filled; the stem above is a stroke.
        p.drawEllipse(QPointF(12, 7.8), 1.2, 1.2);
        break;
    case Glyph::storage:
        // A full ellipse for the top. The arcs from 180° sweeping 180° are the lower halves of the
        // middle band and the bottom.
        p.drawEllipse(QRectF(5, 4, 14, 5));
        p.drawLine(QPointF(5, 6.5), QPointF(5, 17.5));
        p.drawLine(QPointF(19, 6.5), QPointF(19, 17.5));
        p.drawArc(QRectF(5, 15, 14, 5), 180 * 16, 180 * 16);
        p.drawArc(QRectF(5, 9.5, 14, 5), 180 * 16, 180 * 16);
        break;
    case Glyph::checkCircle:
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        // A filled disc in the given colour with the mark in white, whatever colour is passed.
        p.drawEllipse(QPointF(12, 12), 10, 10);
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        path.moveTo(7.5, 12.5);
        path.lineTo(10.5, 15.5);
        path.lineTo(16.5, 9);
        // The tick path is open, and a brush would fill it as if it were closed, so the brush is
        // dropped first.
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        break;
    case Glyph::errorCircle:
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(12, 12), 10, 10);
        p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 7), QPointF(12, 13));
        // With the round cap, this point draws as a dot 2.4 units across, the base of the
        // exclamation mark.
        p.drawPoint(QPointF(12, 17));
        break;
    case Glyph::chevronLeft:
        path.moveTo(15, 6);
        path.lineTo(9, 12);
        path.lineTo(15, 18);
        p.drawPath(path);
        break;
    case Glyph::clock:
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        path.moveTo(12, 7.5);
        path.lineTo(12, 12);
        path.lineTo(15, 14);
        p.drawPath(path);
        break;
    case Glyph::menu:
        for (const qreal y : {7.0, 12.0, 17.0})
            p.drawLine(QPointF(5, y), QPointF(19, y));
        break;
    // ERD diagrams.
    case Glyph::dragHandle:
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        // Two columns of three dots.
        for (const qreal x : {9.0, 15.0})
            for (const qreal y : {6.0, 12.0, 18.0})
                p.drawEllipse(QPointF(x, y), 1.8, 1.8);
        break;
    case Glyph::addBox:
        p.drawRoundedRect(QRectF(4, 4, 16, 16), 2.5, 2.5);
        p.drawLine(QPointF(12, 8), QPointF(12, 16));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        break;
    case Glyph::accountTree:
        // Three boxes: the left one branches right, and the vertical line at x = 12 links the top
        // right box to the bottom right one.
        p.drawRect(QRectF(3, 4, 6, 5));
        p.drawRect(QRectF(15, 4, 6, 5));
        p.drawRect(QRectF(15, 15, 6, 5));
        p.drawLine(QPointF(9, 6.5), QPointF(15, 6.5));
        p.drawLine(QPointF(12, 6.5), QPointF(12, 17.5));
        p.drawLine(QPointF(12, 17.5), QPointF(15, 17.5));
        break;
    case Glyph::centerFocus:
        for (const QPointF& c : {QPointF(4, 4), QPointF(20, 4), QPointF(20, 20), QPointF(4, 20)}) {
            // Each arm points inward toward the centre. For the corner (20,4), dx = -4 and dy = 4,
            // so the arms end at (16,4) and (20,8).
            const qreal dx = c.x() < 12 ? 4 : -4, dy = c.y() < 12 ? 4 : -4;
            p.drawLine(c, c + QPointF(dx, 0));
            p.drawLine(c, c + QPointF(0, dy));
        }
        p.drawEllipse(QPointF(12, 12), 3, 3);
        break;
    case Glyph::link:
        // Two rounded links overlap in the middle and are joined by a bar.
        p.drawRoundedRect(QRectF(2.5, 8.5, 10, 7), 3.5, 3.5);
        p.drawRoundedRect(QRectF(11.5, 8.5, 10, 7), 3.5, 3.5);
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        break;
    case Glyph::copy:
        // The front sheet is a rounded box. The path draws the back sheet's L edge with a
        // quadratic rounded corner.
        p.drawRoundedRect(QRectF(8, 8, 12, 13), 2, 2);
        path.moveTo(5, 16);
        path.lineTo(5, 5);
        path.quadTo(5, 3, 7, 3);
        path.lineTo(15, 3);
        p.drawPath(path);
        break;
    case Glyph::check:
        path.moveTo(5, 12.5);
        path.lineTo(10, 17.5);
        path.lineTo(19.5, 7);
        p.drawPath(path);
        break;
    case Glyph::undo:
    case Glyph::redo:
        // A hooked arrow pointing back (left), or forward when mirrored.
        if (glyph == Glyph::redo) {
            // Mirrors the grid so that x becomes 24 - x: the undo tip at (5,9) lands at (19,9).
            // The final restore undoes the mirror.
            p.translate(24, 0);
            p.scale(-1, 1);
        }
        path.moveTo(9, 5);
        path.lineTo(5, 9);
        path.lineTo(9, 13);
        path.moveTo(5, 9);
        path.lineTo(14, 9);
        // Two cubics bend the shaft around the point (20,14) and bring it back along y = 19.
        path.cubicTo(17.5, 9, 20, 11.5, 20, 14);
        path.cubicTo(20, 16.5, 17.5, 19, 14, 19);
        path.lineTo(8, 19);
        p.drawPath(path);
        break;
    }
    // Balances the save at the top. Every case breaks to here, so no state changes leak.
    p.restore();
}

QPixmap glyphPixmap(Glyph glyph, int size, const QColor& color, qreal dpr)
{
    // The buffer is in device pixels: size 16 at dpr 2 gives 32×32. Setting the ratio lets
    // paintGlyph work in the logical 16 units.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before the glyph is
    // drawn on it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paintGlyph(p, glyph, QPointF(0, 0), size, color);
    return pm;
}

QIcon emojiIcon(const QString& emoji, int size)
{
    QIcon icon;
    // One pixmap per ratio, so the icon stays sharp on both normal and 2x screens.
    for (const qreal dpr : {1.0, 2.0}) {
        QPixmap pm(QSize(size, size) * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        // The font is 4/5 of the square: size 20 gives a 16 px emoji with room around it.
        p.setFont(emojiFont(size * 4 / 5));
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, emoji);
        // Painting is ended before the pixmap is added to the icon.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

QIcon glyphIcon(Glyph glyph, int size, const QColor& color)
{
    // Rows of long lists ask for the same few icons again and again: draw each once.
    static QHash<QString, QIcon> cache;
    // The key is built as "glyph/size/rgba", so the same glyph in another size or alpha gets its
    // own entry. Entries are kept for the whole program run.
    const QString key = QStringLiteral("%1/%2/%3").arg(static_cast<int>(glyph)).arg(size).arg(color.rgba());
    if (const auto it = cache.constFind(key); it != cache.cend())
        return *it;
    QIcon icon;
    // Both 1x and 2x pixmaps go into the icon, and Qt picks one by the screen's ratio.
    icon.addPixmap(glyphPixmap(glyph, size, color, 1.0));
    icon.addPixmap(glyphPixmap(glyph, size, color, 2.0));
    cache.insert(key, icon);
    return icon;
}

} // namespace ondrel
