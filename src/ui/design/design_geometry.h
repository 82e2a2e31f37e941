#pragma once

#include "core/design/design_document.h"

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QString>

#include <array>
#include <optional>

namespace ondrel {

// The tools of the design canvas, in toolbar order.
enum class DesignTool { select, hand, rect, ellipse, text, line };

// The tool a plain key chooses (V H R O T L), if any.
std::optional<DesignTool> designToolForKey(int key);

// Where the canvas is on screen: `pan` is the screen position of canvas point (0, 0) in the canvas
// area's pixels, `zoom` the screen pixels per canvas unit.
struct DesignViewport
{
    static constexpr double kMinZoom = 0.1;
    static constexpr double kMaxZoom = 10;
    static constexpr double kGridStep = 24; // canvas units between grid dots

    QPointF pan;
    double zoom = 1;

    QPointF toCanvas(QPointF screen) const { return (screen - pan) / zoom; }
    QPointF toScreen(QPointF canvas) const { return canvas * zoom + pan; }
    // One wheel step at `pointer`: down (a negative delta) zooms out by 0.9, anything else in by 1.1,
    // within the limits, keeping the canvas point under the pointer where it is.
    void wheelStep(QPointF pointer, double verticalDelta);
    // The percentage the toolbar shows.
    int percent() const;

    double gridStep() const { return kGridStep * zoom; }
    // The first grid dot at or right/below the area's top-left corner.
    QPointF gridOrigin() const;
};

// An element's x, y, width and height.
struct DesignBox
{
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const DesignBox&) const = default;
};

namespace design_geometry {

constexpr double kHandleReach = 10;                   // screen pixels from a handle's centre
constexpr double kMinSize = DesignDocument::kMinSize; // canvas units, after a resize or a panel edit
constexpr double kDefaultWidth = 120;                 // a shape placed by a click or a tiny drag
constexpr double kDefaultHeight = 80;

// The eight handle points of an element's screen box: top-left, top-centre, top-right, middle-left,
// middle-right, bottom-left, bottom-centre, bottom-right. The box is not normalised.
std::array<QPointF, 8> handlePoints(const DesignElement& element, const DesignViewport& view);
// The lowest-numbered handle within reach of `screen`, or -1.
int hitHandle(const DesignElement& element, const DesignViewport& view, QPointF screen);
// The box after dragging `handle` by (dx, dy) canvas units from `start`; never smaller than 4 × 4.
DesignBox resized(int handle, const DesignBox& start, double dx, double dy);
// The topmost visible, unlocked element under a canvas point, as an index, or -1.
int hitTest(const QList<DesignElement>& elements, QPointF canvas);

// "rect 3": the type, a space and one more than the elements of that type already there.
QString nextName(const QList<DesignElement>& elements, const QString& type, const QString& label);
// The shape a finished drag with `tool` makes between two canvas points, or none (a line too short,
// or a tool that draws no shape).
std::optional<DesignElement> finishedShape(DesignTool tool, QPointF start, QPointF end,
                                           const QList<DesignElement>& elements);
// The shape shown while dragging, without the default size.
std::optional<DesignElement> previewShape(DesignTool tool, QPointF start, QPointF end);
// A text box placed at the canvas point where its drag began, in the default ink.
DesignElement textElement(QPointF start, const QString& text, const QList<DesignElement>& elements);

// The part of the canvas segment a–b that lies in `area` (screen pixels), in screen pixels, or none.
// Worked out in canvas units from the line's implicit form, so a segment whose ends are far beyond
// what a screen coordinate can hold (±1e30) is still placed exactly where it crosses the view.
std::optional<QLineF> clipSegmentToView(QPointF a, QPointF b, const DesignViewport& view, const QRectF& area);

// A number as a panel field shows it: rounded half away from zero.
QString roundedText(double value);
// A panel field's text as a number: decimal, with sign, fraction and exponent, spaces around allowed.
// Anything else, and values that are not finite, give none.
std::optional<double> parseNumber(const QString& text);

} // namespace design_geometry

} // namespace ondrel
