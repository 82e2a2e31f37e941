/*
 * Draws a small set of line icons as painter paths on a 24-unit grid and turns them into icons.
 * paintDesignGlyph saves the painter, then moves and scales it so the grid fills a square of the
 * given size at the origin. It strokes the chosen shape with a round-capped 2-unit pen and
 * restores the painter; designGlyphIcon paints one glyph into a transparent pixmap matched to the
 * screen's pixel ratio.
 */
#include "design_glyphs.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ondrel {

void paintDesignGlyph(QPainter& p, DesignGlyph glyph, QPointF origin, qreal size, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(origin);
    // With size 16 each unit is 0.667 px, so the 2-unit pen strokes about 1.33 px wide.
    p.scale(size / 24.0, size / 24.0);
    p.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    switch (glyph) {
    case DesignGlyph::pointer:
        path.moveTo(6, 4);
        path.lineTo(18, 13);
        path.lineTo(12.5, 14);
        path.lineTo(15.5, 20);
        path.lineTo(13, 21);
        path.lineTo(10, 15.2);
        path.lineTo(6, 19);
        path.closeSubpath();
        p.drawPath(path);
        break;
    case DesignGlyph::hand:
        // Four fingers and a thumb over an open palm.
        path.moveTo(7, 13);
        path.lineTo(7, 7);
        path.moveTo(10, 12);
        path.lineTo(10, 4.5);
        path.moveTo(13, 12);
        path.lineTo(13, 5);
        path.moveTo(16, 12);
        path.lineTo(16, 7);
        path.moveTo(16, 12);
        path.lineTo(16, 10);
        path.moveTo(7, 13);
        path.cubicTo(7, 18, 9, 21, 13, 21);
        path.cubicTo(17, 21, 19, 18, 19, 14);
        path.lineTo(19, 10);
        path.moveTo(7, 13);
        path.lineTo(5, 11.5);
        p.drawPath(path);
        break;
    case DesignGlyph::square: p.drawRoundedRect(QRectF(5, 5, 14, 14), 1.5, 1.5); break;
    case DesignGlyph::circle: p.drawEllipse(QPointF(12, 12), 7.5, 7.5); break;
    case DesignGlyph::textField:
        p.drawRoundedRect(QRectF(3, 6, 18, 12), 2, 2);
        p.drawLine(QPointF(7, 10), QPointF(13, 10));
        p.drawLine(QPointF(10, 10), QPointF(10, 15));
        break;
    case DesignGlyph::bar: p.drawLine(QPointF(5, 12), QPointF(19, 12)); break;
    case DesignGlyph::fit:
        // Each corner gets an L of two 5-unit arms pointing inward: sx and sy are +1 below the
        // centre 12 and -1 above it, so corner (20, 4) runs from (20, 9) to (20, 4) to (15, 4).
        for (const QPointF& c : {QPointF(4, 4), QPointF(20, 4), QPointF(4, 20), QPointF(20, 20)}) {
            const double sx = c.x() < 12 ? 1 : -1, sy = c.y() < 12 ? 1 : -1;
            path.moveTo(c.x(), c.y() + sy * 5);
            path.lineTo(c);
            path.lineTo(c.x() + sx * 5, c.y());
        }
        p.drawPath(path);
        p.drawRect(QRectF(9, 9, 6, 6));
        break;
    case DesignGlyph::layers:
        path.moveTo(12, 4);
        path.lineTo(21, 9);
        path.lineTo(12, 14);
        path.lineTo(3, 9);
        path.closeSubpath();
        path.moveTo(3, 13.5);
        path.lineTo(12, 18.5);
        path.lineTo(21, 13.5);
        p.drawPath(path);
        break;
    case DesignGlyph::eye:
    case DesignGlyph::eyeOff:
        path.moveTo(2.5, 12);
        path.cubicTo(5.5, 6.5, 9, 5.5, 12, 5.5);
        path.cubicTo(15, 5.5, 18.5, 6.5, 21.5, 12);
        path.cubicTo(18.5, 17.5, 15, 18.5, 12, 18.5);
        path.cubicTo(9, 18.5, 5.5, 17.5, 2.5, 12);
        p.drawPath(path);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        // Both eye glyphs share the outline and pupil; only eyeOff adds the slash.
        if (glyph == DesignGlyph::eyeOff)
            p.drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
    }
    p.restore();
}

QIcon designGlyphIcon(DesignGlyph glyph, int size, const QColor& color)
{
    // Without an application the ratio is 1. At a ratio of 2 a 16-px icon is painted on 32 by 32
    // device pixels yet reports 16, so it stays sharp.
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paintDesignGlyph(p, glyph, QPointF(0, 0), size, color);
    p.end();
    return QIcon(pm);
}

} // namespace ondrel
