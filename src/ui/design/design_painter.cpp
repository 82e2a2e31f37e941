#include "design_painter.h"

#include "canvas/segment_clip.h"
#include "design_colors.h"
#include "theme/app_theme.h"
#include "theme/design_palette.h"
#include "utils/shown_text.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace ondrel {

namespace {

constexpr double kLineHeight = 1.3;
constexpr double kSelectionWidth = 1.5;
constexpr double kHandleSize = 8;
constexpr double kEndMarkerRadius = 5;
// Beyond this many pixels off the area, shapes are cut to the area before they are handed to the
// rasteriser, which works in fixed point and cannot take arbitrary coordinates.
constexpr double kFar = 1e6;
// Below this many pixels across, a shape is a plain fill of its colour and a text line a bar.
constexpr double kDetailPixels = 2;
constexpr double kTextDetailPixels = 5;
// A view is dense, and its full picture painted off the UI thread, when its visible elements cover
// the area this many times over, each counted as at least kElementPixels (what drawing one costs
// however small it is: some 4,000 specks at once take a frame).
constexpr double kDenseCover = 8;
constexpr double kElementPixels = 3000;

QColor faded(quint32 argb, double opacity)
{
    QColor c = QColor::fromRgba(argb);
    c.setAlphaF(static_cast<float>(c.alphaF() * opacity));
    return c;
}

// The screen box of an element, normalised.
QRectF screenBox(const DesignElement& e, const DesignViewport& v)
{
    const QPointF tl = v.toScreen(QPointF(e.x, e.y));
    return QRectF(tl, QSizeF(e.width * v.zoom, e.height * v.zoom)).normalized();
}

bool finite(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// An outline thinner than a pixel is drawn as a one-pixel hairline whose alpha is cut by the same
// share: it covers the same, and the rasteriser draws hairlines without stroking a path, which at
// small zoom is most of the cost of thousands of shapes.
QPen outline(QColor color, double width, Qt::PenCapStyle cap = Qt::SquareCap)
{
    if (width >= 1)
        return QPen(color, width, Qt::SolidLine, cap);
    color.setAlphaF(static_cast<float>(color.alphaF() * width));
    QPen pen(color, 0, Qt::SolidLine, cap);
    pen.setCosmetic(true);
    return pen;
}

// A box, an oval or a rounded box with the painter's pen and brush.
void drawShape(QPainter& p, const QRectF& box, bool ellipse, double radius)
{
    if (ellipse)
        p.drawEllipse(box);
    else if (radius > 0)
        p.drawRoundedRect(box, radius, radius);
    else
        p.drawRect(box);
}

// The outline of a box, an oval or a rounded box, drawn over its fill. One at least a pixel wide is
// filled as the ring between the shape grown and shrunk by half the width: the same pixels as a
// stroke, without the rasteriser outlining a path first.
void paintOutline(QPainter& p, const QRectF& box, bool ellipse, double radius, const QColor& color, double width)
{
    if (width < 1) {
        p.setBrush(Qt::NoBrush);
        p.setPen(outline(color, width));
        drawShape(p, box, ellipse, radius);
        return;
    }
    const double h = width / 2;
    const QRectF outer = box.adjusted(-h, -h, h, h);
    const QRectF inner = box.adjusted(h, h, -h, -h);
    const bool hollow = inner.width() > 0 && inner.height() > 0;
    if (!ellipse && radius <= 0) {
        // Four bands that do not overlap, so a translucent outline is as even as a stroke.
        if (!hollow) {
            p.fillRect(outer, color);
            return;
        }
        p.fillRect(QRectF(outer.left(), outer.top(), outer.width(), width), color);
        p.fillRect(QRectF(outer.left(), inner.bottom(), outer.width(), width), color);
        p.fillRect(QRectF(outer.left(), inner.top(), width, inner.height()), color);
        p.fillRect(QRectF(inner.right(), inner.top(), width, inner.height()), color);
        return;
    }
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    if (ellipse) {
        ring.addEllipse(outer);
        if (hollow)
            ring.addEllipse(inner);
    } else {
        ring.addRoundedRect(outer, radius + h, radius + h);
        if (hollow)
            ring.addRoundedRect(inner, std::max(0.0, radius - h), std::max(0.0, radius - h));
    }
    p.fillPath(ring, color);
}

} // namespace

quint32 textInk(quint32 stored, bool dark)
{
    // Text written with the default ink (older drawings stored the dark canvas's light ink instead)
    // takes the ink of the canvas it is shown on; any other colour is the user's and stays.
    if (stored != design_colors::kText && stored != design_colors::kTextOnDark)
        return stored;
    return dark ? design_colors::kTextOnDark : design_colors::kText;
}

DesignPainter::DesignPainter() = default;
DesignPainter::~DesignPainter() = default;

void DesignPainter::dropCaches()
{
    m_text.clear();
    m_sceneKey.reset();
    m_scene = QImage();
    m_spare = QImage();
    m_layerKey.reset();
    m_below = QImage();
    m_above = QImage();
    m_worker.cancel();
    m_sceneIsDraft = false;
}

const QImage& DesignPainter::gridRow(int width, double step, double x0, const QColor& color)
{
    // A row made for a wider area serves a narrower band as well.
    if (width <= m_gridRowWidth && step == m_gridRowStep && x0 == m_gridRowX0 && color.rgba() == m_gridRowColor)
        return m_gridRow;
    m_gridRowWidth = width;
    m_gridRowStep = step;
    m_gridRowX0 = x0;
    m_gridRowColor = color.rgba();
    m_gridRow = QImage(std::max(1, width), 3, QImage::Format_ARGB32_Premultiplied);
    m_gridRow.fill(Qt::transparent);
    QPainter p(&m_gridRow);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (double x = x0; x < width; x += step)
        p.drawEllipse(QPointF(x, 1.5), 1, 1);
    return m_gridRow;
}

void DesignPainter::paintBackground(QPainter& p, const QRectF& region, const AppTheme& theme,
                                    const DesignViewport& view)
{
    p.fillRect(region, DesignColors::of(theme).canvasBg);
    // One row of dots is drawn once and stamped down the area, rather than a circle per dot: at the
    // smallest zoom the area holds over 200,000 of them.
    const double step = view.gridStep();
    if (!(step > 0) || !std::isfinite(step))
        return;
    const QPointF origin = view.gridOrigin();
    // The row is as wide as the area from its left edge; a region is always a band of it.
    const QImage& row =
        gridRow(static_cast<int>(std::ceil(region.right())), step, origin.x(), DesignColors::of(theme).gridDot);
    const double top = origin.y() + std::max(0.0, std::floor((region.top() - 2 - origin.y()) / step)) * step;
    for (double y = top; y < region.bottom() + 2; y += step) {
        const double at = std::floor(y - 1.5 + 0.5);
        p.drawImage(QPointF(region.left(), at), row, QRectF(region.left(), 0, region.width(), row.height()));
    }
}

QString DesignPainter::laidOutText(const QString& elementId) const
{
    const auto it = m_text.constFind(elementId);
    return it != m_text.cend() && !it->sizes.empty() ? it->sizes.front().layout->text() : QString();
}

qsizetype DesignPainter::shownChars(int pixelSize, double wrapWidth, double height)
{
    // No glyph one can see is narrower than a quarter of the font size, so a line holds at most
    // this many; the count is rounded up to a power of two so that panning does not lay out again.
    const double perLine = std::max(0.0, wrapWidth) / std::max(1.0, pixelSize / 4.0) + 16;
    const double lines = std::ceil(std::max(0.0, height) / (kLineHeight * pixelSize)) + 1;
    const double chars = std::min(perLine * lines, 1e9);
    qsizetype cap = 1024;
    while (cap < chars)
        cap *= 2;
    return cap;
}

QTextLayout& DesignPainter::textLayout(const DesignElement& e, int pixelSize, double wrapWidth, qsizetype maxChars)
{
    constexpr size_t kSizesKept = 4;
    std::vector<TextLayout>& sizes = m_text[e.id].sizes;
    const qsizetype chars = std::min(maxChars, e.text.size());
    for (auto it = sizes.begin(); it != sizes.end(); ++it)
        if (it->text == e.text && it->pixelSize == pixelSize && it->wrapWidth == wrapWidth && it->maxChars == chars) {
            std::rotate(sizes.begin(), it, it + 1);
            return *sizes.front().layout;
        }
    // A text that changed is laid out again at every size.
    if (!sizes.empty() && sizes.front().text != e.text)
        sizes.clear();
    // A long text keeps one: its layouts are large.
    const size_t kept = chars > 4096 ? 1 : kSizesKept;
    while (sizes.size() >= kept)
        sizes.pop_back();
    sizes.insert(sizes.begin(), TextLayout{e.text, pixelSize, wrapWidth, chars, nullptr});
    TextLayout& entry = sizes.front();
    QFont font = appFont(pixelSize);
    // Only what can reach the bottom of the area is laid out: shaping a 1 MB word takes a minute.
    auto layout = std::make_shared<QTextLayout>(shownPrefix(e.text, chars), font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    const double lineHeight = kLineHeight * pixelSize;
    layout->beginLayout();
    for (int i = 0;; ++i) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(0.0, wrapWidth));
        // The line's extra height is shared above and below its glyphs.
        line.setPosition(QPointF(0, i * lineHeight + (lineHeight - line.height()) / 2));
    }
    layout->endLayout();
    entry.layout = std::move(layout);
    return *entry.layout;
}

void DesignPainter::paintElement(QPainter& p, const QRectF& areaBox, const DesignElement& e, const DesignViewport& v,
                                 bool dark)
{
    const double opacity = std::clamp(e.opacity, 0.0, 1.0);
    const QColor fill =
        faded(e.type == QLatin1String("text") ? textInk(e.fillColorValue, dark) : e.fillColorValue, opacity);
    const QColor stroke = faded(e.strokeColorValue, opacity);
    const double strokeWidth = e.strokeWidth * v.zoom;
    const bool outlined = e.strokeWidth > 0 && stroke.alpha() > 0 && std::isfinite(strokeWidth);
    const double reach = (outlined ? strokeWidth / 2 : 0) + 1;
    const QRectF visible = areaBox.adjusted(-reach, -reach, reach, reach);

    if (e.type == QLatin1String("rect") || e.type == QLatin1String("ellipse")) {
        QRectF box = screenBox(e, v);
        if (!finite(box) || !box.intersects(visible) || (fill.alpha() == 0 && !outlined))
            return;
        if (box.width() < kDetailPixels && box.height() < kDetailPixels) {
            // A speck: its outline and its inside are the same few pixels.
            p.fillRect(box.adjusted(-0.25, -0.25, 0.25, 0.25), fill.alpha() > 0 ? fill : stroke);
            return;
        }
        const bool far = !QRectF(-kFar, -kFar, 2 * kFar, 2 * kFar).contains(box);
        const bool ellipse = e.type == QLatin1String("ellipse");
        if (far && ellipse) {
            QPainterPath oval;
            oval.addEllipse(box);
            QPainterPath window;
            window.addRect(visible);
            p.setBrush(fill.alpha() > 0 ? QBrush(fill) : QBrush(Qt::NoBrush));
            p.setPen(outlined ? outline(stroke, strokeWidth) : QPen(Qt::NoPen));
            p.drawPath(oval.intersected(window));
            return;
        }
        double radius = 0;
        if (!ellipse) {
            radius = std::clamp(e.cornerRadius * v.zoom, 0.0, std::min(box.width(), box.height()) / 2);
            // Corners rounded by less than half a pixel look square and cost a curve each.
            if (!(radius >= 0.5) || !std::isfinite(radius))
                radius = 0;
            if (far) {
                // Corners this far off the area do not show; the edges that do are the cut box's.
                const double m = reach + radius;
                box = box.intersected(areaBox.adjusted(-m, -m, m, m));
            }
        }
        p.setPen(Qt::NoPen);
        if (fill.alpha() > 0) {
            p.setBrush(fill);
            drawShape(p, box, ellipse, radius);
        }
        if (outlined)
            paintOutline(p, box, ellipse, radius, stroke, strokeWidth);
        return;
    }
    if (e.type == QLatin1String("line")) {
        if (!outlined)
            return;
        QPointF a = v.toScreen(QPointF(e.x, e.y));
        QPointF b = v.toScreen(QPointF(e.x + e.width, e.y + e.height));
        if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y()))
            return;
        if (std::max({std::abs(a.x()), std::abs(a.y()), std::abs(b.x()), std::abs(b.y())}) > kFar) {
            // Screen coordinates this large have lost the pan and the digits that place the line;
            // it is cut to the view in canvas units instead.
            const auto cut = design_geometry::clipSegmentToView(QPointF(e.x, e.y),
                                                                QPointF(e.x + e.width, e.y + e.height), v, visible);
            if (!cut)
                return;
            a = cut->p1();
            b = cut->p2();
        } else if (!clipSegmentToBox(a, b, visible)) {
            return;
        }
        p.setPen(outline(stroke, strokeWidth, Qt::RoundCap));
        // A line of no length is its round cap: a dot.
        if (a == b)
            p.drawPoint(a);
        else
            p.drawLine(a, b);
        return;
    }
    if (e.type == QLatin1String("text")) {
        if (fill.alpha() == 0 || e.text.isEmpty())
            return;
        const QPointF tl = v.toScreen(QPointF(e.x, e.y));
        const double wrap = e.width * v.zoom;
        const double px = std::clamp(e.fontSize * v.zoom, 1.0, 4000.0);
        if (!std::isfinite(tl.x()) || !std::isfinite(tl.y()) || !std::isfinite(wrap) || !std::isfinite(px))
            return;
        // Text runs on below its box; every line holds a character at least, which bounds how far.
        const double tallest = kLineHeight * px * static_cast<double>(e.text.size());
        const double right = tl.x() + std::max(wrap, 0.0);
        if (right < visible.left() || tl.x() > visible.right() || tl.y() > visible.bottom() ||
            tl.y() + tallest < visible.top())
            return;
        if (std::abs(tl.x()) > kFar || std::abs(tl.y()) > kFar)
            return;
        if (e.fontSize * v.zoom < kTextDetailPixels) {
            paintTextBars(p, visible, e, tl, wrap, px, fill);
            return;
        }
        // Laid out at the whole font size nearest and drawn scaled by the rest (a few percent), so
        // that every zoom between two sizes shares one layout.
        const int pixelSize = static_cast<int>(std::lround(px));
        const double scale = px / pixelSize;
        const double layoutWrap = wrap / scale;
        QTextLayout& layout =
            textLayout(e, pixelSize, layoutWrap,
                       m_textCap ? *m_textCap : shownChars(pixelSize, layoutWrap, (visible.bottom() - tl.y()) / scale));
        p.setPen(fill);
        if (scale == 1) {
            layout.draw(&p, tl);
        } else {
            const QTransform was = p.transform();
            p.translate(tl);
            p.scale(scale, scale);
            layout.draw(&p, QPointF(0, 0));
            p.setTransform(was);
        }
        return;
    }
    // Elements of other types are kept in the document but not drawn.
}

QRectF DesignPainter::textExtent(const DesignElement& e, double zoom)
{
    const double wrap = e.width * zoom;
    const double px = std::clamp(e.fontSize * zoom, 1.0, 4000.0);
    if (e.text.isEmpty() || !std::isfinite(wrap) || !std::isfinite(px) || !(zoom > 0))
        return {};
    const double chars = static_cast<double>(m_textCap ? std::min(*m_textCap, e.text.size()) : e.text.size());
    double width = std::max(wrap, 0.0);
    double height = 0;
    if (e.fontSize * zoom < kTextDetailPixels) {
        // As paintTextBars lays its bars out.
        const double charWidth = 0.75 * px;
        const double perLine = std::max(1.0, std::floor(std::max(wrap, charWidth) / charWidth));
        width = std::max(width, std::min(perLine, chars) * charWidth);
        height = std::ceil(chars / perLine) * kLineHeight * px;
    } else {
        const int pixelSize = static_cast<int>(std::lround(px));
        const QTextLayout& layout = textLayout(e, pixelSize, wrap, static_cast<qsizetype>(chars));
        for (int i = 0; i < layout.lineCount(); ++i)
            width = std::max(width, layout.lineAt(i).naturalTextWidth());
        height = layout.lineCount() * kLineHeight * pixelSize;
    }
    return {e.x, e.y, width / zoom, height / zoom};
}

void DesignPainter::paintTextBars(QPainter& p, const QRectF& region, const DesignElement& e, QPointF tl, double wrap,
                                  double px, const QColor& color)
{
    // About half an em a character (a Hangul syllable is a whole em, Latin less): enough to give
    // each line its length without shaping any of it.
    const double lineHeight = kLineHeight * px;
    const double charWidth = 0.75 * px;
    const double perLine = std::max(1.0, std::floor(std::max(wrap, charWidth) / charWidth));
    const double chars = static_cast<double>(e.text.size());
    const double lines = std::ceil(chars / perLine);
    const double first = std::max(0.0, std::floor((region.top() - tl.y()) / lineHeight));
    const double last = std::min(lines, std::ceil((region.bottom() - tl.y()) / lineHeight));
    QColor bar = color;
    bar.setAlphaF(bar.alphaF() * 0.55f);
    for (double i = first; i < last; ++i) {
        const double inLine = std::min(perLine, chars - i * perLine);
        p.fillRect(QRectF(tl.x(), tl.y() + i * lineHeight + lineHeight * 0.2, inLine * charWidth, lineHeight * 0.6),
                   bar);
    }
}

const DesignSpatialIndex& DesignPainter::index(const QList<DesignElement>& elements, quint64 revision)
{
    if (m_indexData != elements.constData() || m_indexCount != elements.size() || m_indexRevision != revision) {
        m_index = DesignSpatialIndex(elements);
        m_indexData = elements.constData();
        m_indexCount = elements.size();
        m_indexRevision = revision;
    }
    return m_index;
}

int DesignPainter::hitTest(const QList<DesignElement>& elements, quint64 revision, QPointF c)
{
    for (const int i : index(elements, revision).at(c)) {
        const DesignElement& e = elements[i];
        if (e.visible && !e.locked && e.contains(c))
            return i;
    }
    return -1;
}

void DesignPainter::paintElements(QPainter& p, const QRectF& region, const QList<DesignElement>& elements,
                                  qsizetype from, qsizetype to, const DesignViewport& view, bool dark)
{
    p.setRenderHint(QPainter::Antialiasing);
    // Only the elements filed near the region are looked at, when the grid is of this list.
    if (m_indexData == elements.constData() && m_indexCount == elements.size() && view.zoom > 0) {
        const double slack = 2 / view.zoom;
        const QRectF canvasRegion = QRectF(view.toCanvas(region.topLeft()), view.toCanvas(region.bottomRight()))
                                        .normalized()
                                        .adjusted(-slack, -slack, slack, slack);
        const std::vector<int> candidates = m_index.query(canvasRegion);
        const std::vector<char> hidden = hiddenUnder(candidates, elements, from, to, region, view);
        for (size_t k = 0; k < candidates.size(); ++k) {
            if ((k & 15) == 15 && stopped())
                return;
            const int i = candidates[k];
            if (i >= from && i < to && elements[i].visible && !hidden[k])
                paintElement(p, region, elements[i], view, dark);
        }
        return;
    }
    for (qsizetype i = from; i < to; ++i) {
        if ((i & 15) == 0 && stopped())
            return;
        if (elements[i].visible)
            paintElement(p, region, elements[i], view, dark);
    }
}

std::vector<char> DesignPainter::hiddenUnder(const std::vector<int>& candidates, const QList<DesignElement>& elements,
                                             qsizetype from, qsizetype to, const QRectF& region,
                                             const DesignViewport& v)
{
    // A dense drawing hides most of what lies deep in it under the shapes above, and painting what
    // cannot show costs as much as what does. The region is cut into cells; from the top down, a cell
    // is covered once an opaque shape fills it, and an element whose whole reach lies in covered cells
    // is hidden. Only cells wholly inside the part of a shape that is painted solid count (the inside
    // of a box, of a rounded box short of its corners, the box inscribed in an oval), so the picture
    // is the same pixel for pixel.
    std::vector<char> hidden(candidates.size(), 0);
    constexpr double kCell = 4;
    const int columns = static_cast<int>(std::ceil(region.width() / kCell));
    const int rows = static_cast<int>(std::ceil(region.height() / kCell));
    if (candidates.size() < 64 || columns <= 0 || rows <= 0 || static_cast<double>(columns) * rows > 4e6)
        return hidden;
    std::vector<char> covered(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
    auto cell = [](double at, int count) { return static_cast<int>(std::clamp(at, -1.0, count + 0.0)); };
    for (size_t k = candidates.size(); k-- > 0;) {
        const int i = candidates[k];
        const DesignElement& e = elements[i];
        if (i < from || i >= to || !e.visible)
            continue;
        // Texts shown a pixel high are drawn taller than their reach.
        const QRectF reach = DesignSpatialIndex::reach(e);
        if (!reach.isNull() && !(e.type == QLatin1String("text") && e.fontSize * v.zoom < 1)) {
            const QRectF s = QRectF(v.toScreen(reach.topLeft()), v.toScreen(reach.bottomRight()))
                                 .normalized()
                                 .adjusted(-2, -2, 2, 2)
                                 .intersected(region);
            if (finite(s) && !s.isEmpty()) {
                const int c0 = cell(std::floor((s.left() - region.left()) / kCell), columns);
                const int c1 = cell(std::floor((s.right() - region.left()) / kCell), columns);
                const int r0 = cell(std::floor((s.top() - region.top()) / kCell), rows);
                const int r1 = cell(std::floor((s.bottom() - region.top()) / kCell), rows);
                bool all = c0 >= 0 && r0 >= 0 && c1 < columns && r1 < rows;
                for (int r = r0; all && r <= r1; ++r) {
                    const char* row = covered.data() + static_cast<size_t>(r) * columns;
                    all = std::all_of(row + c0, row + c1 + 1, [](char c) { return c != 0; });
                }
                if (all) {
                    hidden[k] = 1;
                    continue;
                }
            }
        }
        const QRectF solid = solidPart(e, v);
        if (solid.isEmpty())
            continue;
        const int c0 = std::max(0, cell(std::ceil((solid.left() - region.left()) / kCell), columns));
        const int c1 = std::min(columns, cell(std::floor((solid.right() - region.left()) / kCell), columns)) - 1;
        const int r0 = std::max(0, cell(std::ceil((solid.top() - region.top()) / kCell), rows));
        const int r1 = std::min(rows, cell(std::floor((solid.bottom() - region.top()) / kCell), rows)) - 1;
        for (int r = r0; r <= r1; ++r)
            std::fill_n(covered.begin() + static_cast<std::ptrdiff_t>(r) * columns + c0, std::max(0, c1 - c0 + 1), 1);
    }
    return hidden;
}

QRectF DesignPainter::solidPart(const DesignElement& e, const DesignViewport& v)
{
    // Only a fill painted fully opaque hides what lies under it; its stroke is drawn over it.
    const bool rect = e.type == QLatin1String("rect");
    if ((!rect && e.type != QLatin1String("ellipse")) || !(e.opacity >= 1) || (e.fillColorValue >> 24) != 0xFF)
        return {};
    const QRectF box = screenBox(e, v);
    if (!finite(box) || box.width() < kDetailPixels || box.height() < kDetailPixels)
        return {};
    // A pixel of the antialiased edge is left out all round.
    if (rect) {
        // A corner's arc lies outside the box inset by 0.3 of its radius.
        const double radius = std::clamp(e.cornerRadius * v.zoom, 0.0, std::min(box.width(), box.height()) / 2);
        const double inset = (radius >= 0.5 && std::isfinite(radius) ? 0.3 * radius : 0) + 1;
        return box.adjusted(inset, inset, -inset, -inset);
    }
    const double dx = box.width() / 2 * (1 - M_SQRT1_2) + 1;
    const double dy = box.height() / 2 * (1 - M_SQRT1_2) + 1;
    return box.adjusted(dx, dy, -dx, -dy);
}

void DesignPainter::paintScene(QPainter& p, const QRectF& region, const AppTheme& theme,
                               const QList<DesignElement>& elements, quint64 revision, const DesignViewport& view)
{
    index(elements, revision);
    paintBackground(p, region, theme, view);
    paintElements(p, region, elements, 0, elements.size(), view, theme.dark);
}

bool DesignPainter::isDense(const QList<DesignElement>& elements, quint64 revision, const DesignViewport& view,
                            QSize area)
{
    if (!(view.zoom > 0) || !std::isfinite(view.zoom) || area.isEmpty())
        return false;
    const QRectF canvasArea =
        QRectF(view.toCanvas(QPointF(0, 0)), view.toCanvas(QPointF(area.width(), area.height()))).normalized();
    const double limit = kDenseCover * area.width() * area.height();
    const double zoom2 = view.zoom * view.zoom;
    double covered = 0;
    for (const int i : index(elements, revision).query(canvasArea)) {
        const DesignElement& e = elements[i];
        if (!e.visible)
            continue;
        const QRectF box = QRectF(e.x, e.y, e.width, e.height).normalized().intersected(canvasArea);
        covered += std::max(kElementPixels, box.width() * box.height() * zoom2);
        if (covered > limit)
            return true;
    }
    return false;
}

void DesignPainter::paintDraft(QPainter& p, QSize area, const AppTheme& theme, const DesignFrame& f)
{
    const QRectF whole(QPointF(0, 0), QSizeF(area));
    const DesignViewport& v = f.view;
    paintBackground(p, whole, theme, v);
    const QList<DesignElement>& elements = *f.elements;
    const QRectF canvasArea =
        QRectF(v.toCanvas(QPointF(0, 0)), v.toCanvas(QPointF(area.width(), area.height()))).normalized();
    const QRectF near = whole.adjusted(-4, -4, 4, 4);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // What the full picture hides the draft hides too: it paints each shape over its solid part.
    const std::vector<int> candidates = index(elements, f.revision).query(canvasArea);
    const std::vector<char> hidden = hiddenUnder(candidates, elements, 0, elements.size(), whole, v);
    for (size_t k = 0; k < candidates.size(); ++k) {
        const DesignElement& e = elements[candidates[k]];
        if (!e.visible || hidden[k])
            continue;
        const double opacity = std::clamp(e.opacity, 0.0, 1.0);
        if (e.type == QLatin1String("text")) {
            const QColor ink = faded(textInk(e.fillColorValue, theme.dark), opacity);
            const QPointF tl = v.toScreen(QPointF(e.x, e.y));
            const double px = std::clamp(e.fontSize * v.zoom, 1.0, 4000.0);
            if (ink.alpha() > 0 && !e.text.isEmpty() && std::abs(tl.x()) < kFar && std::abs(tl.y()) < kFar &&
                std::isfinite(px) && std::isfinite(e.width * v.zoom))
                paintTextBars(p, whole, e, tl, e.width * v.zoom, px, ink);
            continue;
        }
        const QColor stroke = faded(e.strokeColorValue, opacity);
        if (e.type == QLatin1String("line")) {
            QPointF a = v.toScreen(QPointF(e.x, e.y));
            QPointF b = v.toScreen(QPointF(e.x + e.width, e.y + e.height));
            if (stroke.alpha() > 0 &&
                std::max({std::abs(a.x()), std::abs(a.y()), std::abs(b.x()), std::abs(b.y())}) < kFar &&
                clipSegmentToBox(a, b, near)) {
                p.setPen(QPen(stroke, std::max(1.0, e.strokeWidth * v.zoom)));
                p.drawLine(a, b);
            }
            continue;
        }
        const QColor fill = faded(e.fillColorValue, opacity);
        const QColor color = fill.alpha() > 0 ? fill : stroke;
        const QRectF box = screenBox(e, v);
        if (color.alpha() == 0 || !finite(box) || !box.intersects(near))
            continue;
        if (e.type == QLatin1String("ellipse") && near.contains(box)) {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(box);
        } else if (e.type == QLatin1String("rect") || e.type == QLatin1String("ellipse")) {
            p.fillRect(box.intersected(near), color);
        }
    }
    p.restore();
}

bool DesignPainter::paintDense(QPainter& p, QSize area, qreal dpr, const AppTheme& theme, const DesignFrame& f)
{
    const LayerKey key{QString(), -1, f.revision, f.view.pan, f.view.zoom, area, dpr, theme.dark};
    auto sameDocument = [&](const LayerKey& k) {
        return k.revision == f.revision && k.area == area && k.dpr == dpr && k.dark == theme.dark;
    };
    // A picture finished aside becomes the kept one when it shows this document as it is now.
    if (auto done = m_worker.takeFinished()) {
        const DesignSceneJob& job = done->first;
        const LayerKey made{QString(), -1, job.revision, job.view.pan, job.view.zoom, job.area, job.dpr, job.dark};
        if (sameDocument(made)) {
            m_scene = std::move(done->second);
            m_sceneKey = made;
            m_sceneIsDraft = false;
        }
    }
    const bool kept = m_sceneKey && sameDocument(*m_sceneKey);
    // Only the pan moved, by whole pixels: the kept picture moves and only the strips it uncovers
    // are painted, cheap even here.
    bool panned = false;
    if (kept && m_sceneKey->zoom == f.view.zoom) {
        const QPointF delta = f.view.pan - m_sceneKey->pan;
        panned = QPointF(delta.toPoint()) == delta && std::abs(delta.x()) < area.width() &&
                 std::abs(delta.y()) < area.height();
    }
    if (!m_sceneIsDraft && (m_sceneKey == key || panned)) {
        m_worker.cancel(); // anything still under way is for a view left since
        return false;
    }
    if (!(kept && m_sceneIsDraft) && !isDense(*f.elements, f.revision, f.view, area)) {
        m_worker.cancel();
        // A full picture stays to be moved or scaled while the wheel turns; a draft of another
        // document is nothing to keep.
        if (m_sceneIsDraft && !panned)
            m_sceneKey.reset();
        m_sceneIsDraft = false;
        return false;
    }
    // A picture under way for this zoom is kept on while the view only pans: once done, it moves.
    const std::optional<DesignSceneJob> asked = m_worker.asked();
    if (!asked || asked->revision != f.revision || asked->view.zoom != f.view.zoom || asked->area != area ||
        asked->dpr != dpr || asked->dark != theme.dark)
        m_worker.request({*f.elements, f.revision, f.view, area, dpr, theme.dark});
    m_interimShown = true;
    if (m_sceneKey == key || panned) {
        p.drawImage(QPointF(0, 0), scene(area, dpr, theme, f));
    } else if (kept && m_sceneKey->zoom > 0) {
        paintScaled(p, area, theme, f);
    } else {
        // Nothing to stand in: a draft, kept like a picture so that pans and zooms move it. It is
        // painted at half the resolution, a quarter of the pixels to fill, for the few frames it shows.
        const qreal draftDpr = dpr / 2;
        const QSize pixels = (QSizeF(area) * draftDpr).toSize().expandedTo(QSize(1, 1));
        if (m_scene.size() != pixels || m_scene.devicePixelRatio() != draftDpr) {
            m_scene = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            m_scene.setDevicePixelRatio(draftDpr);
        }
        QPainter draft(&m_scene);
        paintDraft(draft, area, theme, f);
        draft.end();
        m_sceneKey = key;
        m_sceneIsDraft = true;
        p.drawImage(QPointF(0, 0), m_scene);
    }
    return true;
}

void DesignPainter::paintScaled(QPainter& p, QSize area, const AppTheme& theme, const DesignFrame& f)
{
    // The last full picture, scaled about the same canvas points: a canvas point c was at c·z0 + pan0
    // and is now at c·z1 + pan1.
    const double r = f.view.zoom / m_sceneKey->zoom;
    p.fillRect(QRectF(QPointF(0, 0), QSizeF(area)), DesignColors::of(theme).canvasBg);
    p.save();
    p.translate(f.view.pan - m_sceneKey->pan * r);
    p.scale(r, r);
    p.drawImage(QPointF(0, 0), m_scene);
    p.restore();
}

const QImage& DesignPainter::scene(QSize area, qreal dpr, const AppTheme& theme, const DesignFrame& f)
{
    const LayerKey key{QString(), -1, f.revision, f.view.pan, f.view.zoom, area, dpr, theme.dark};
    if (m_sceneKey == key)
        return m_scene;
    const QRectF whole(QPointF(0, 0), QSizeF(area));
    const QList<DesignElement>& elements = *f.elements;
    // Only the pan moved, by whole pixels: the picture moves with it and only what it uncovers is
    // painted (through a clip, so the new strips match a whole repaint).
    if (m_sceneKey) {
        LayerKey moved = key;
        moved.pan = m_sceneKey->pan;
        const QPointF delta = f.view.pan - m_sceneKey->pan;
        const QPoint shift = delta.toPoint();
        if (moved == *m_sceneKey && QPointF(shift) == delta && std::abs(shift.x()) < area.width() &&
            std::abs(shift.y()) < area.height()) {
            // Two buffers take turns, so a pan step allocates nothing.
            // A draft moves at its own resolution.
            QImage& next = m_spare;
            if (next.size() != m_scene.size() || next.devicePixelRatio() != m_scene.devicePixelRatio()) {
                next = QImage(m_scene.size(), QImage::Format_ARGB32_Premultiplied);
                next.setDevicePixelRatio(m_scene.devicePixelRatio());
            }
            QPainter p(&next);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(QPointF(shift), m_scene);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            const QRegion uncovered = QRegion(whole.toRect()) - QRegion(QRect(shift, area));
            for (const QRect& r : uncovered) {
                p.save();
                p.setClipRect(r);
                paintBackground(p, r, theme, f.view);
                paintElements(p, QRectF(r), elements, 0, elements.size(), f.view, theme.dark);
                p.restore();
            }
            p.end();
            std::swap(m_scene, m_spare);
            m_sceneKey = key;
            return m_scene;
        }
    }
    const QSize pixels = (QSizeF(area) * dpr).toSize();
    if (m_scene.size() != pixels || m_scene.devicePixelRatio() != dpr) {
        m_scene = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_scene.setDevicePixelRatio(dpr);
    }
    QPainter p(&m_scene);
    paintBackground(p, whole, theme, f.view);
    paintElements(p, whole, elements, 0, elements.size(), f.view, theme.dark);
    p.end();
    m_sceneKey = key;
    m_sceneIsDraft = false;
    return m_scene;
}

void DesignPainter::paintSelection(QPainter& p, const AppTheme& theme, const DesignElement& e, const DesignViewport& v)
{
    p.setRenderHint(QPainter::Antialiasing);
    if (e.type == QLatin1String("line")) {
        const QPointF a = v.toScreen(QPointF(e.x, e.y));
        const QPointF b = v.toScreen(QPointF(e.x + e.width, e.y + e.height));
        if (!std::isfinite(a.x() + a.y() + b.x() + b.y()))
            return;
        QPointF ca = a, cb = b;
        if (clipSegmentToBox(ca, cb, QRectF(-kFar, -kFar, 2 * kFar, 2 * kFar))) {
            p.setPen(QPen(theme.accent, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(ca, cb);
        }
        p.setPen(QPen(theme.accent, kSelectionWidth));
        p.setBrush(DesignColors::of(theme).handleFill);
        for (const QPointF& end : {a, b})
            if (std::abs(end.x()) < kFar && std::abs(end.y()) < kFar)
                p.drawEllipse(end, kEndMarkerRadius, kEndMarkerRadius);
        return;
    }
    const QRectF box = screenBox(e, v);
    if (!finite(box))
        return;
    p.setPen(QPen(theme.accent, kSelectionWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box.intersected(QRectF(-kFar, -kFar, 2 * kFar, 2 * kFar)));
    p.setBrush(DesignColors::of(theme).handleFill);
    for (const QPointF& h : design_geometry::handlePoints(e, v))
        if (std::abs(h.x()) < kFar && std::abs(h.y()) < kFar)
            p.drawRect(QRectF(h.x() - kHandleSize / 2, h.y() - kHandleSize / 2, kHandleSize, kHandleSize));
}

void DesignPainter::paint(QPainter& p, QSize area, qreal dpr, const AppTheme& theme, const DesignFrame& f)
{
    const QList<DesignElement>& elements = *f.elements;
    index(elements, f.revision);
    m_interimShown = false;
    qsizetype live = -1;
    if (!f.liveId.isEmpty())
        for (qsizetype i = 0; i < elements.size(); ++i)
            if (elements[i].id == f.liveId) {
                live = i;
                break;
            }

    const QRectF whole(QPointF(0, 0), QSizeF(area));
    const bool scalable = m_sceneKey && m_sceneKey->revision == f.revision && m_sceneKey->area == area &&
                          m_sceneKey->dpr == dpr && m_sceneKey->dark == theme.dark && m_sceneKey->zoom > 0;
    if (live < 0 && paintDense(p, area, dpr, theme, f)) {
        m_layerKey.reset();
    } else if (live < 0 && f.interim && scalable && m_sceneKey->zoom != f.view.zoom) {
        paintScaled(p, area, theme, f);
        m_interimShown = true;
        m_layerKey.reset();
    } else if (live < 0) {
        m_layerKey.reset();
        p.drawImage(QPointF(0, 0), scene(area, dpr, theme, f));
    } else {
        m_sceneKey.reset(); // the live element changes under it
        const LayerKey key{f.liveId, live, f.revision, f.view.pan, f.view.zoom, area, dpr, theme.dark};
        if (m_layerKey != key) {
            const QSize pixels = (QSizeF(area) * dpr).toSize();
            for (QImage* layer : {&m_below, &m_above})
                if (layer->size() != pixels || layer->devicePixelRatio() != dpr) {
                    *layer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
                    layer->setDevicePixelRatio(dpr);
                }
            m_above.fill(Qt::transparent);
            {
                QPainter below(&m_below);
                paintBackground(below, whole, theme, f.view);
                paintElements(below, whole, elements, 0, live, f.view, theme.dark);
            }
            {
                QPainter above(&m_above);
                paintElements(above, whole, elements, live + 1, elements.size(), f.view, theme.dark);
            }
            m_layerKey = key;
        }
        p.drawImage(QPointF(0, 0), m_below);
        p.setRenderHint(QPainter::Antialiasing);
        if (elements[live].visible)
            paintElement(p, whole, elements[live], f.view, theme.dark);
        p.drawImage(QPointF(0, 0), m_above);
    }

    if (f.preview) {
        p.setRenderHint(QPainter::Antialiasing);
        paintElement(p, whole, *f.preview, f.view, theme.dark);
    }
    if (!f.selectedId.isEmpty())
        for (const DesignElement& e : elements)
            if (e.id == f.selectedId) {
                paintSelection(p, theme, e, f.view);
                break;
            }
}

void paintTransparentSwatch(QPainter& p, const QRectF& box, const AppTheme& theme)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(box, DesignColors::of(theme).swatchEmpty);
    p.setPen(QPen(DesignColors::of(theme).swatchSlash, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(box.topLeft(), box.bottomRight());
    p.restore();
}

} // namespace ondrel
