/*
 * Geometry and text helpers for the design canvas, all free functions over values the caller
 * passes in. They map tool keys to tools, convert points between screen and canvas through
 * DesignViewport's pan and zoom, and find handles and elements under a point. They also build new
 * shapes and text boxes from a drag, clip long lines to the visible area, and format and parse
 * panel numbers. handlePoints, hitHandle and resized share one numbering of the eight handles, 0
 * to 7, so an index from hitHandle can be passed straight to resized.
 */
#include "design_geometry.h"

#include "theme/design_palette.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ondrel {

std::optional<DesignTool> designToolForKey(int key)
{
    switch (key) {
    case Qt::Key_V: return DesignTool::select;
    case Qt::Key_H: return DesignTool::hand;
    case Qt::Key_R: return DesignTool::rect;
    case Qt::Key_O: return DesignTool::ellipse;
    case Qt::Key_T: return DesignTool::text;
    case Qt::Key_L: return DesignTool::line;
    default: return std::nullopt;
    }
}

void DesignViewport::wheelStep(QPointF pointer, double verticalDelta)
{
    // Any delta that is not negative, zero included, zooms in. Repeated steps stop at the limits:
    // from 0.105, one step out gives 0.0945, clamped to 0.1.
    const double factor = verticalDelta < 0 ? 0.9 : 1.1;
    // The canvas point must be taken before the zoom changes. Setting pan to pointer − c·zoom then
    // makes toScreen(c) equal the pointer again. For example, pointer (100, 100), pan 0 and zoom 1
    // give c = (100, 100); at zoom 1.1 the pan becomes (−10, −10).
    const QPointF c = toCanvas(pointer);
    zoom = std::clamp(zoom * factor, kMinZoom, kMaxZoom);
    pan = pointer - c * zoom;
}

int DesignViewport::percent() const
{
    return static_cast<int>(std::lround(zoom * 100));
}

QPointF DesignViewport::gridOrigin() const
{
    const double step = gridStep();
    auto start = [step](double v) {
        // fmod keeps the sign of v, so a negative remainder is moved up by one step. With a step
        // of 24 and a pan.x of −30, fmod gives −6 and the first dot is at 18.
        const double r = std::fmod(v, step);
        return r < 0 ? r + step : r;
    };
    return {start(pan.x()), start(pan.y())};
}

namespace design_geometry {

std::array<QPointF, 8> handlePoints(const DesignElement& e, const DesignViewport& view)
{
    const QPointF tl = view.toScreen(QPointF(e.x, e.y));
    // Width and height keep their sign (a line's may be negative), so r or b can lie left of or
    // above tl.
    const double r = tl.x() + e.width * view.zoom;
    const double b = tl.y() + e.height * view.zoom;
    const double cx = (tl.x() + r) / 2;
    const double cy = (tl.y() + b) / 2;
    return {QPointF(tl.x(), tl.y()), QPointF(cx, tl.y()), QPointF(r, tl.y()), QPointF(tl.x(), cy),
            QPointF(r, cy),          QPointF(tl.x(), b),  QPointF(cx, b),     QPointF(r, b)};
}

int hitHandle(const DesignElement& e, const DesignViewport& view, QPointF screen)
{
    const auto points = handlePoints(e, view);
    // Handles are tried in index order, so on a tiny element where several are in reach the lowest
    // index wins.
    for (int i = 0; i < 8; ++i)
        if (std::hypot(points[i].x() - screen.x(), points[i].y() - screen.y()) < kHandleReach)
            return i;
    return -1;
}

DesignBox resized(int handle, const DesignBox& s, double dx, double dy)
{
    DesignBox b = s;
    // Handles 1 and 6 move only a vertical edge and 3 and 4 only a horizontal one. Any index
    // outside 0 to 7, such as −1, changes nothing but the minimum-size clamp.
    const bool left = handle == 0 || handle == 3 || handle == 5;
    const bool right = handle == 2 || handle == 4 || handle == 7;
    const bool top = handle == 0 || handle == 1 || handle == 2;
    const bool bottom = handle == 5 || handle == 6 || handle == 7;
    // For example, x 0 and width 50 dragged by dx 10 on the left give x 10 and width 40. A dx of
    // 60 gives x 60, and the width of −10 is raised to kMinSize.
    if (left) {
        b.x = s.x + dx;
        b.width = s.width - dx;
    } else if (right) {
        b.width = s.width + dx;
    }
    if (top) {
        b.y = s.y + dy;
        b.height = s.height - dy;
    } else if (bottom) {
        b.height = s.height + dy;
    }
    // A left or top handle dragged past the opposite edge pushes the element along at the minimum
    // size rather than flipping it.
    b.width = std::max(b.width, kMinSize);
    b.height = std::max(b.height, kMinSize);
    return b;
}

int hitTest(const QList<DesignElement>& elements, QPointF canvas)
{
    // Later elements are drawn on top, so searching from the end finds the topmost one first.
    for (qsizetype i = elements.size() - 1; i >= 0; --i) {
        const DesignElement& e = elements[i];
        if (e.visible && !e.locked && e.contains(canvas))
            return static_cast<int>(i);
    }
    return -1;
}

QString nextName(const QList<DesignElement>& elements, const QString& type, const QString& label)
{
    const auto count =
        std::count_if(elements.begin(), elements.end(), [&type](const DesignElement& e) { return e.type == type; });
    return QStringLiteral("%1 %2").arg(label).arg(count + 1);
}

namespace {

QString typeOf(DesignTool tool)
{
    switch (tool) {
    case DesignTool::rect: return QStringLiteral("rect");
    case DesignTool::ellipse: return QStringLiteral("ellipse");
    case DesignTool::line: return QStringLiteral("line");
    default: return QString();
    }
}

quint32 fillOf(DesignTool tool)
{
    // A line gets fill 0.
    return tool == DesignTool::rect      ? design_colors::kRectFill
           : tool == DesignTool::ellipse ? design_colors::kEllipseFill
                                         : 0;
}

} // namespace

std::optional<DesignElement> finishedShape(DesignTool tool, QPointF s, QPointF e, const QList<DesignElement>& elements)
{
    const QString type = typeOf(tool);
    if (type.isEmpty())
        return std::nullopt;
    DesignBox box;
    if (tool == DesignTool::line) {
        // A line shorter than 2 units in both directions counts as a click and makes nothing.
        // Otherwise it keeps its signed width and height, so its direction is kept.
        if (std::abs(e.x() - s.x()) < 2 && std::abs(e.y() - s.y()) < 2)
            return std::nullopt;
        box = {s.x(), s.y(), e.x() - s.x(), e.y() - s.y()};
    } else {
        // Rectangles and ellipses are normalised. If either side is under kMinSize, the box gets
        // the default size centred on the start point: start (100, 100) gives (40, 60, 120, 80).
        box = {std::min(s.x(), e.x()), std::min(s.y(), e.y()), std::abs(e.x() - s.x()), std::abs(e.y() - s.y())};
        if (box.width < kMinSize || box.height < kMinSize)
            box = {s.x() - kDefaultWidth / 2, s.y() - kDefaultHeight / 2, kDefaultWidth, kDefaultHeight};
    }
    DesignElement el = DesignElement::create(type, box.x, box.y, box.width, box.height, fillOf(tool),
                                             design_colors::kShapeStroke, 1.5);
    el.name = nextName(elements, type, type);
    return el;
}

std::optional<DesignElement> previewShape(DesignTool tool, QPointF s, QPointF e)
{
    const QString type = typeOf(tool);
    if (type.isEmpty())
        return std::nullopt;
    DesignElement el;
    // The empty id and the 0.7 opacity mark a drag preview. A tiny drag previews tiny, without the
    // default size finishedShape would give it.
    el.id = QString();
    el.type = type;
    el.name = type;
    if (tool == DesignTool::line) {
        el.x = s.x();
        el.y = s.y();
        el.width = e.x() - s.x();
        el.height = e.y() - s.y();
    } else {
        el.x = std::min(s.x(), e.x());
        el.y = std::min(s.y(), e.y());
        el.width = std::abs(e.x() - s.x());
        el.height = std::abs(e.y() - s.y());
    }
    el.fillColorValue = fillOf(tool);
    el.strokeColorValue = design_colors::kShapeStroke;
    el.strokeWidth = 1.5;
    el.opacity = 0.7;
    return el;
}

DesignElement textElement(QPointF s, const QString& text, const QList<DesignElement>& elements)
{
    // Stored in the default ink whatever the theme: the painter shows that ink in the theme's colour.
    const quint32 colour = design_colors::kText;
    DesignElement el =
        DesignElement::create(QStringLiteral("text"), s.x() - 60, s.y() - 12, 200, 40, colour, colour, 0);
    el.text = text;
    el.fontSize = 16;
    el.name = nextName(elements, QStringLiteral("text"), QStringLiteral("텍스트"));
    return el;
}

std::optional<QLineF> clipSegmentToView(QPointF a, QPointF b, const DesignViewport& view, const QRectF& area)
{
    // Both corners are converted and then ordered with min and max, so the box is right even if
    // the conversion flips them.
    const QPointF c0 = view.toCanvas(area.topLeft()), c1 = view.toCanvas(area.bottomRight());
    // The view's box cut to the segment's own box: its edges are where the segment can show.
    const double left = std::max(std::min(c0.x(), c1.x()), std::min(a.x(), b.x()));
    const double right = std::min(std::max(c0.x(), c1.x()), std::max(a.x(), b.x()));
    const double top = std::max(std::min(c0.y(), c1.y()), std::min(a.y(), b.y()));
    const double bottom = std::min(std::max(c0.y(), c1.y()), std::max(a.y(), b.y()));
    // When the two boxes do not overlap, the segment cannot be seen.
    if (!(left <= right && top <= bottom))
        return std::nullopt;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    // Points p of the line: dx·p.y − dy·p.x = k. The products of the far ends cancel exactly where the
    // line runs near the origin, where a + t·(b − a) would lose every digit of t.
    const double k = b.x() * a.y() - b.y() * a.x();
    if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(k))
        return std::nullopt;
    // A zero-length segment shows as a single point at a; the box check above has already placed a
    // inside the view.
    if (dx == 0 && dy == 0)
        return QLineF(view.toScreen(a), view.toScreen(a));
    QList<QPointF> hits;
    // Rounding can put a true crossing just outside the box. The slack, relative to the box plus
    // an absolute 1e-9, still accepts it, and the clamp brings it back onto the edge.
    const double slackX = (right - left) * 1e-9 + 1e-9, slackY = (bottom - top) * 1e-9 + 1e-9;
    if (dx != 0)
        for (const double x : {left, right}) {
            // The line's equation solved for y at each vertical edge; the branch below solves it
            // for x at each horizontal edge.
            const double y = (k + dy * x) / dx;
            if (y >= top - slackY && y <= bottom + slackY)
                hits << QPointF(x, std::clamp(y, top, bottom));
        }
    if (dy != 0)
        for (const double y : {top, bottom}) {
            const double x = (dx * y - k) / dy;
            if (x >= left - slackX && x <= right + slackX)
                hits << QPointF(std::clamp(x, left, right), y);
        }
    if (hits.isEmpty())
        return std::nullopt;
    // Up to four hits, with repeats where the line passes through a corner. The two farthest apart
    // are the ends of the visible piece. For example, a horizontal line through y 5 across a view
    // of x 0 to 800 gives the hits (0, 5) and (800, 5).
    QPointF from = hits.first(), to = hits.first();
    double longest = -1;
    for (const QPointF& p : hits)
        for (const QPointF& q : hits)
            if (const double d = QLineF(p, q).length(); d > longest) {
                longest = d;
                from = p;
                to = q;
            }
    return QLineF(view.toScreen(from), view.toScreen(to));
}

QString roundedText(double value)
{
    // std::round rounds halves away from zero: 12.5 shows as 13, -12.5 as -13.
    const double r = std::round(value);
    // Past 15 digits a double no longer holds every integer: a far-away position reads as a power of
    // ten (1e+30) rather than as the 31 digits of its binary value.
    if (std::abs(r) >= 1e15)
        return QString::number(r, 'g', 6);
    // r == 0 also matches −0.0, so −0.4 shows as "0" rather than "-0".
    return QString::number(r == 0 ? 0.0 : r, 'f', 0);
}

std::optional<double> parseNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace design_geometry

} // namespace ondrel
