/*
 * Turns a design or ERD page into a PNG or SVG picture. pictureSource reads the page's canvas
 * block into a PictureSource, and paintPicture passes it to designPicture or erdPicture. Each of
 * these first computes a frame: the bounds of everything drawn, plus the margin. The frame refuses
 * elements too far from the origin, empty canvases and oversized PNGs. Each then renders through a
 * painter, reporting progress that may stop the export. pictureRefusal runs only the frame step,
 * to tell ahead of time why an export would fail. markdownPicture runs the whole path with default
 * options.
 */
#include "canvas/canvas_picture.h"

#include "core/design/design_document.h"
#include "core/models/json_support.h"
#include "core/models/workspace_store.h"
#include "core/operations/canvas_operations.h"
#include "design/design_colors.h"
#include "design/design_painter.h"
#include "erd/erd_painting.h"
#include "theme/app_theme.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

namespace ondrel {

namespace {

// Elements painted between two progress reports.
constexpr qsizetype kBatch = 2000;

bool finiteRect(const QRectF& r)
{
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.right()) && std::isfinite(r.bottom());
}

// True when any edge is not finite or lies farther than kMaxPictureReach from the origin on either
// axis.
bool tooFar(const QRectF& r)
{
    return !finiteRect(r) || std::max({std::abs(r.left()), std::abs(r.right()), std::abs(r.top()),
                                       std::abs(r.bottom())}) > kMaxPictureReach;
}

// XML 1.0 has no place for most control characters or for lone surrogates; an SVG holding one
// cannot be read at all, so they are drawn as the replacement character instead.
QString xmlSafe(const QString& text)
{
    // out stays null until the first bad character, at which point it takes the clean prefix. Text
    // with nothing to replace is returned unchanged. For example, "a\x01b" becomes "a", then
    // U+FFFD, then "b". A valid surrogate pair is copied as a unit and skipped over.
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        bool bad = (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF;
        if (QChar::isHighSurrogate(c)) {
            bad = i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
            if (!bad) {
                if (!out.isNull())
                    out += text[i], out += text[i + 1];
                ++i;
                continue;
            }
        } else if (QChar::isLowSurrogate(c)) {
            bad = true;
        }
        if (bad && out.isNull())
            out = text.left(i);
        if (!out.isNull())
            out += bad ? QChar(QChar::ReplacementCharacter) : text[i];
    }
    return out.isNull() ? text : out;
}

// The name is cut to 60 characters, and the coordinates are shown with six significant digits.
QString farRefusal(const QString& name, const QRectF& r)
{
    return QStringLiteral("\"%1\"이(가) 캔버스의 원점에서 너무 멀리 있어 그림으로 만들 수 없습니다 "
                          "(x %2, y %3; 원점에서 %4 단위까지만 그립니다). 가까이 옮긴 뒤 다시 내보내세요.")
        .arg(name.left(60), QString::number(r.left(), 'g', 6), QString::number(r.top(), 'g', 6),
             QString::number(kMaxPictureReach, 'f', 0));
}

// The size of the picture of `bounds`, or the reason a PNG of it is refused.
std::optional<QSize> pictureSize(const QRectF& bounds, const PictureOptions& o, QString* refusal)
{
    // A 2× picture is the 1× picture at twice the size, pixel for pixel.
    const double scale = o.format == PictureFormat::png ? o.scale : 1;
    // The frame is ceil(bounds + 2·kPictureMargin) at 1×, then scaled, so a 2× picture doubles a
    // whole-pixel size.
    const double w = std::ceil(bounds.width() + 2 * kPictureMargin) * scale;
    const double h = std::ceil(bounds.height() + 2 * kPictureMargin) * scale;
    // The limits apply only to PNG; an SVG is never refused for its size here.
    if (o.format == PictureFormat::png &&
        (w > kMaxPictureSide || h > kMaxPictureSide || w * h > static_cast<double>(kMaxPicturePixels))) {
        *refusal = QStringLiteral("그림이 너무 커서 PNG로 만들 수 없습니다: %1×%2 픽셀 (한 변 %3 픽셀, 모두 %4만 "
                                  "픽셀까지). %5SVG로 내보내 보세요.")
                       .arg(QString::number(w, 'f', 0), QString::number(h, 'f', 0))
                       .arg(kMaxPictureSide)
                       .arg(kMaxPicturePixels / 10'000)
                       .arg(o.scale > 1 ? QStringLiteral("PNG (1×)나 ") : QString());
        return std::nullopt;
    }
    return QSize(static_cast<int>(w), static_cast<int>(h));
}

// Paints through `paint` onto a PNG or an SVG of `size`; `paint` gets the painter with canvas units
// mapped onto the picture and returns false when stopped.
PictureOutcome render(const PictureOptions& o, QSize size, const QColor& background,
                      const std::function<bool(QPainter&)>& paint)
{
    Picture picture;
    picture.size = size;
    // The PNG or SVG bytes are written straight into picture.bytes through this buffer.
    QBuffer buffer(&picture.bytes);
    buffer.open(QIODevice::WriteOnly);
    if (o.format == PictureFormat::svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        // A view box equal to the size gives one SVG unit per output pixel.
        svg.setViewBox(QRect(QPoint(0, 0), size));
        // At 96 dots per inch a unit is a CSS pixel, as SVG readers take it.
        svg.setResolution(96);
        svg.setTitle(QStringLiteral("Ondrel"));
        QPainter p(&svg);
        p.fillRect(QRect(QPoint(0, 0), size), background);
        if (!paint(p))
            return {std::nullopt, QStringLiteral("내보내기를 멈췄습니다.")};
        p.end();
        return {std::move(picture), {}};
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A null image means the pixels could not be allocated, which is reported instead of painting.
    if (image.isNull())
        return {std::nullopt,
                QStringLiteral("그림을 담을 메모리가 모자랍니다 (%1×%2 픽셀).").arg(size.width()).arg(size.height())};
    image.fill(background);
    QPainter p(&image);
    if (!paint(p))
        return {std::nullopt, QStringLiteral("내보내기를 멈췄습니다.")};
    p.end();
    if (!image.save(&buffer, "PNG"))
        return {std::nullopt, QStringLiteral("PNG로 저장하지 못했습니다.")};
    return {std::move(picture), {}};
}

// The drawing's bounds and the picture's size, or the reason there is none. The bounds are what the
// painter draws of each visible element at 1×, so the frame is the same at every scale.
std::optional<QSize> designFrame(const QList<DesignElement>& elements, const PictureOptions& o, DesignPainter& painter,
                                 QRectF* bounds, QString* refusal)
{
    *bounds = QRectF();
    // Invisible elements are skipped. Text is measured by the painter at 1×, and shapes get half
    // their stroke plus 1: a stroke of 4 adds 3, and a negative stroke adds 1. Other types yield a
    // null rectangle and add nothing.
    for (const DesignElement& e : elements) {
        if (!e.visible)
            continue;
        QRectF r;
        if (e.type == QLatin1String("text")) {
            r = painter.textExtent(e, 1);
        } else if (e.type == QLatin1String("rect") || e.type == QLatin1String("ellipse") ||
                   e.type == QLatin1String("line")) {
            const double m = std::max(0.0, e.strokeWidth) / 2 + 1;
            r = e.bounds().adjusted(-m, -m, m, m);
        }
        if (r.isNull())
            continue;
        // A single distant element refuses the whole picture.
        if (tooFar(r)) {
            *refusal = farRefusal(e.name, r);
            return std::nullopt;
        }
        *bounds = bounds->isNull() ? r : bounds->united(r);
    }
    if (bounds->isNull()) {
        *refusal = QStringLiteral("캔버스가 비어 있어 내보낼 그림이 없습니다.");
        return std::nullopt;
    }
    return pictureSize(*bounds, o, refusal);
}

// Geometry and curve are computed once while framing, then reused when painting.
struct DrawnRelation
{
    RelationGeometry geometry;
    QPainterPath curve;
    ErdRelationType type;
};

// As designFrame, for a diagram: its cards, curves and badges; `relations` gets those drawn.
std::optional<QSize> erdFrame(const ErdCanvasData& diagram, const PictureOptions& o, QRectF* bounds,
                              QList<DrawnRelation>* relations, QString* refusal)
{
    // As on the canvas: of several entities with one id, the last is the one relations reach.
    QHash<QString, qsizetype> byId;
    *bounds = QRectF();
    for (qsizetype i = 0; i < diagram.entities.size(); ++i) {
        const ErdEntity& e = diagram.entities[i];
        // A later entity with the same id overwrites the index, so relations reach the last one.
        byId.insert(e.id, i);
        // The shadow reaches below the card.
        const QRectF card = erd::cardRect(e).adjusted(-3, -3, 3, 5);
        if (tooFar(card)) {
            *refusal = farRefusal(e.name, card);
            return std::nullopt;
        }
        *bounds = bounds->isNull() ? card : bounds->united(card);
    }
    // Checked before the relations, so a diagram without entities is refused.
    if (bounds->isNull()) {
        *refusal = QStringLiteral("다이어그램이 비어 있어 내보낼 그림이 없습니다.");
        return std::nullopt;
    }
    for (const ErdRelation& r : diagram.relations) {
        const auto a = byId.constFind(r.fromEntityId), b = byId.constFind(r.toEntityId);
        // Relations with a missing end are left out of both the bounds and the painting.
        if (a == byId.cend() || b == byId.cend())
            continue;
        const RelationGeometry g =
            RelationGeometry::between(erd::cardRect(diagram.entities[*a]), erd::cardRect(diagram.entities[*b]));
        *bounds = bounds->united(g.bounds(r.relationType).adjusted(-2, -2, 2, 2))
                      .united(g.badgeRect().adjusted(-1, -1, 1, 3));
        // May be null, as when pictureRefusal only wants the refusal text.
        if (relations)
            relations->append({g, g.curve(), r.relationType});
    }
    return pictureSize(*bounds, o, refusal);
}

} // namespace

// An empty result means framing would succeed. The text cap matches designPicture, so text
// extents, and hence the frame, are the same.
QString pictureRefusal(const PictureSource& source, const PictureOptions& options)
{
    QRectF bounds;
    QString refusal;
    if (source.kind == PageType::erd) {
        erdFrame(source.diagram, options, &bounds, nullptr, &refusal);
    } else {
        DesignPainter painter;
        painter.setTextCap(kPictureTextChars);
        designFrame(source.elements, options, painter, &bounds, &refusal);
    }
    return refusal;
}

// A page with an empty block yields a source with no content; painting it is then refused as
// empty. DocumentError thrown while reading the block becomes a refusal.
std::optional<PictureSource> pictureSource(const WorkspaceStore& store, const QString& pageId, QString* refusal)
{
    const PageModel* page = store.pages.find(pageId);
    if (!page) {
        *refusal = QStringLiteral("페이지를 찾을 수 없습니다: %1").arg(pageId);
        return std::nullopt;
    }
    if (page->pageType != PageType::design && page->pageType != PageType::erd) {
        *refusal = QStringLiteral("그림으로 내보낼 수 있는 것은 디자인 페이지와 ERD 페이지뿐입니다.");
        return std::nullopt;
    }
    PictureSource source;
    source.kind = page->pageType;
    source.title = page->title;
    try {
        const bool design = page->pageType == PageType::design;
        const auto block = design ? getDesignCanvasBlock(store, pageId) : getErdCanvasBlock(store, pageId);
        const QString text = block ? block->text : QString();
        if (text.isEmpty())
            return source;
        QString error;
        if (design) {
            auto document = DesignDocument::read(text, &error);
            if (!document) {
                *refusal = QStringLiteral("캔버스를 읽을 수 없어 내보낼 수 없습니다: %1").arg(error);
                return std::nullopt;
            }
            source.elements = document->elements();
        } else {
            auto diagram = ErdCanvasData::tryFromJsonString(toStd(text), &error);
            if (!diagram) {
                *refusal = QStringLiteral("다이어그램을 읽을 수 없어 내보낼 수 없습니다: %1").arg(error);
                return std::nullopt;
            }
            source.diagram = std::move(*diagram);
        }
    } catch (const DocumentError& e) {
        *refusal = QStringLiteral("캔버스 블록을 읽을 수 없어 내보낼 수 없습니다: %1").arg(QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    return source;
}

PictureOutcome designPicture(const QList<DesignElement>& given, const PictureOptions& o,
                             const PictureProgress& progress)
{
    // Works on a copy, because SVG output rewrites text while the given list stays untouched.
    QList<DesignElement> elements = given;
    if (o.format == PictureFormat::svg)
        for (DesignElement& e : elements)
            if (e.type == QLatin1String("text"))
                e.text = xmlSafe(e.text);
    const double zoom = o.format == PictureFormat::png ? o.scale : 1;
    DesignPainter painter;
    painter.setTextCap(kPictureTextChars);
    QRectF bounds;
    QString refusal;
    const auto size = designFrame(elements, o, painter, &bounds, &refusal);
    if (!size)
        return {std::nullopt, refusal};
    // Maps the bounds' top-left onto the margin, then zooms. For bounds starting at (-50, 30) at
    // zoom 2, the offset is ((kPictureMargin+50)·2, (kPictureMargin-30)·2).
    const DesignViewport view{(QPointF(kPictureMargin, kPictureMargin) - bounds.topLeft()) * zoom, zoom};
    const AppTheme& theme = AppTheme::light();
    painter.index(elements, 0);
    return render(o, *size, DesignColors::of(theme).canvasBg, [&](QPainter& p) {
        const QRectF area(QPointF(0, 0), QSizeF(*size));
        // Progress is asked before each batch. With 5000 elements, it receives 0, 0.4 and 0.8
        // before painting 0–2000, 2000–4000 and 4000–5000, then 1 at the end; a false answer stops
        // the export.
        for (qsizetype from = 0; from < elements.size(); from += kBatch) {
            if (progress && !progress(static_cast<double>(from) / static_cast<double>(elements.size())))
                return false;
            painter.paintElements(p, area, elements, from, std::min(elements.size(), from + kBatch), view, false);
        }
        return !progress || progress(1);
    });
}

PictureOutcome erdPicture(const ErdCanvasData& given, const PictureOptions& o, const PictureProgress& progress)
{
    // A copy, so that names, field names and types can be made XML-safe for SVG only.
    ErdCanvasData diagram = given;
    if (o.format == PictureFormat::svg)
        for (ErdEntity& e : diagram.entities) {
            e.name = xmlSafe(e.name);
            for (ErdField& f : e.fields) {
                f.name = xmlSafe(f.name);
                f.type = xmlSafe(f.type);
            }
        }
    QRectF bounds;
    QList<DrawnRelation> relations;
    QString refusal;
    const auto size = erdFrame(diagram, o, &bounds, &relations, &refusal);
    if (!size)
        return {std::nullopt, refusal};
    const double scale = o.format == PictureFormat::png ? o.scale : 1;
    const AppTheme& theme = AppTheme::light();
    return render(o, *size, theme.windowBg, [&](QPainter& p) {
        // Scaling first, then translating, lets all drawing below use canvas units. The visible
        // rectangle is in those units too, with the margin included.
        p.scale(scale, scale);
        p.translate(QPointF(kPictureMargin, kPictureMargin) - bounds.topLeft());
        const QRectF visible = bounds.adjusted(-kPictureMargin, -kPictureMargin, kPictureMargin, kPictureMargin);
        // Curves are drawn first, then badges, then cards, so cards cover the lines that pass
        // under them.
        for (const DrawnRelation& d : std::as_const(relations)) {
            RelationDashes dashes;
            p.save();
            paintRelation(p, d.geometry, d.curve, d.type, theme, scale, visible, dashes);
            p.restore();
        }
        for (const DrawnRelation& d : std::as_const(relations)) {
            p.save();
            p.translate(d.geometry.badgeRect().topLeft());
            paintRelationBadge(p, d.type, theme, scale);
            p.restore();
        }
        const qsizetype count = diagram.entities.size();
        for (qsizetype i = 0; i < count; ++i) {
            // Cards are what costs: a share reported every few dozen.
            if (progress && i % 50 == 0 && !progress(static_cast<double>(i) / static_cast<double>(count)))
                return false;
            const ErdEntity& e = diagram.entities[i];
            p.save();
            p.translate(e.x, e.y);
            paintEntityCard(p, e, theme, scale, {});
            p.restore();
        }
        return !progress || progress(1);
    });
}

PictureOutcome paintPicture(const PictureSource& source, const PictureOptions& options, const PictureProgress& progress)
{
    return source.kind == PageType::erd ? erdPicture(source.diagram, options, progress)
                                        : designPicture(source.elements, options, progress);
}

// Uses default options. ERD painting is prepared first, and the result is either the picture bytes
// or the refusal text.
MarkdownExport::Picture markdownPicture(const WorkspaceStore& store, const QString& pageId)
{
    QString refusal;
    const auto source = pictureSource(store, pageId, &refusal);
    if (!source)
        return {{}, refusal};
    if (source->kind == PageType::erd)
        prepareErdPainting();
    PictureOutcome outcome = paintPicture(*source, PictureOptions{});
    if (!outcome.picture)
        return {{}, outcome.refusal};
    return {std::move(outcome.picture->bytes), {}};
}

QString pictureFileName(const QString& title, const PictureOptions& options)
{
    QString name;
    for (const QChar c : title.left(80)) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            name += QLatin1Char('_');
        else
            name += c;
    }
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("ondrel_그림");
    if (options.format == PictureFormat::svg)
        return name + QStringLiteral(".svg");
    return name + (options.scale > 1 ? QStringLiteral("@2x.png") : QStringLiteral(".png"));
}

} // namespace ondrel
