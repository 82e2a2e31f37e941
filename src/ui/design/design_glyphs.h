#pragma once

#include <QColor>
#include <QIcon>
#include <QPointF>

class QPainter;

namespace ondrel {

// The line glyphs of the design canvas's toolbar and layer list, on the 24-unit grid of the app's
// other glyphs.
enum class DesignGlyph { pointer, hand, square, circle, textField, bar, fit, layers, eye, eyeOff };

void paintDesignGlyph(QPainter& painter, DesignGlyph glyph, QPointF origin, qreal size, const QColor& color);
QIcon designGlyphIcon(DesignGlyph glyph, int size, const QColor& color);

} // namespace ondrel
