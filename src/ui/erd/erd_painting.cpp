#include "erd_painting.h"

#include "canvas/segment_clip.h"
#include "erd_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"
#include "utils/shown_text.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace ondrel {

namespace {

using Part = ErdCardPart;

// Row layout, left to right: key marker, name (3/5), type (2/5), null marker, delete.
constexpr double kPad = 6;
constexpr double kKeyWidth = 20;
constexpr double kTextLeft = kPad + kKeyWidth + 2;
constexpr double kRemoveWidth = 14;
constexpr double kRemoveLeft = erd::kCardWidth - kPad - kRemoveWidth;
constexpr double kNullWidth = 20;
constexpr double kNullLeft = kRemoveLeft - 2 - kNullWidth;
constexpr double kTextRight = kNullLeft - 2;
constexpr double kNameWidth = (kTextRight - kTextLeft) * 3 / 5;
// Header: handle, name, then the colour and delete buttons while they show.
constexpr double kHandleLeft = 8;
constexpr double kHandleWidth = 20;
constexpr double kIconBox = 26;
constexpr double kRemoveIconLeft = erd::kCardWidth - 8 - kIconBox;
constexpr double kPaletteLeft = kRemoveIconLeft - 2 - kIconBox;

// The key markers, drawn once: colour emoji are slow to draw, and every row of every card may show
// one. Images, so a picture painted off the GUI thread can draw them once the GUI thread made them.
struct KeyMarks
{
    QImage primary;
    QImage foreign;
};
const KeyMarks& keyMarks()
{
    static const KeyMarks marks{emojiIcon(QStringLiteral("🔑"), 14).pixmap(QSize(14, 14), 3.0).toImage(),
                                emojiIcon(QStringLiteral("🔗"), 14).pixmap(QSize(14, 14), 3.0).toImage()};
    return marks;
}

QPainterPath topRounded(const QRectF& r, double radius)
{
    QPainterPath p;
    p.moveTo(r.left(), r.bottom());
    p.lineTo(r.left(), r.top() + radius);
    p.arcTo(QRectF(r.left(), r.top(), radius * 2, radius * 2), 180, -90);
    p.lineTo(r.right() - radius, r.top());
    p.arcTo(QRectF(r.right() - radius * 2, r.top(), radius * 2, radius * 2), 90, -90);
    p.lineTo(r.right(), r.bottom());
    p.closeSubpath();
    return p;
}

constexpr double kDash = 8; // canvas units drawn, then
constexpr double kGap = 4;  // skipped, from the start of the curve
// A curve reaching further than this is cut to what is shown before it is drawn: the rasteriser
// works in fixed point and drops a path with coordinates like 1e30 altogether.
constexpr double kFarCurve = 1e6;

// How many dashes share one outline, and how many runs a curve needs before it is worth cutting
// to the view: a shorter curve is filled whole, which costs little.
constexpr int kDashesPerRun = 16;
constexpr qsizetype kRunsWorthCutting = 8;

// The dashes along a polyline, each an open subpath, appended to the runs in `runs`.
void dashesAlong(const QPolygonF& line, QList<RelationDashes::Run>& runs, int& dashesInRun)
{
    double phase = 0;  // how far into the current dash (or gap, past kDash) the walk is
    bool fresh = true; // the first dash of the line starts a subpath of its own
    for (qsizetype i = 1; i < line.size(); ++i) {
        const QPointF a = line[i - 1], b = line[i];
        const double length = QLineF(a, b).length();
        double at = 0;
        while (at < length) {
            const bool drawing = phase < kDash;
            const double step = std::min(length - at, (drawing ? kDash : kDash + kGap) - phase);
            if (drawing) {
                const QPointF from = a + (b - a) * (at / length), to = a + (b - a) * ((at + step) / length);
                if (phase == 0 || fresh || runs.last().dashes.currentPosition() != from) {
                    if (dashesInRun >= kDashesPerRun) {
                        runs.append(RelationDashes::Run{});
                        dashesInRun = 0;
                    }
                    runs.last().dashes.moveTo(from);
                    ++dashesInRun;
                    fresh = false;
                }
                runs.last().dashes.lineTo(to);
            }
            at += step;
            phase += step;
            if (phase >= kDash + kGap)
                phase = 0;
        }
    }
}

QPointF cubicAt(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double t)
{
    const double u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

} // namespace

namespace erd_card {

QRectF partRect(ErdCardPart part, int row, qsizetype fields)
{
    const double rowTop = erd::kHeaderHeight + erd::kRowHeight * row;
    switch (part) {
    case Part::header: return {0, 0, erd::kCardWidth, erd::kHeaderHeight};
    case Part::dragHandle: return {kHandleLeft, 0, kHandleWidth, erd::kHeaderHeight};
    case Part::name: return {kHandleLeft + kHandleWidth + 4, 8, kPaletteLeft - 4 - 32, erd::kHeaderHeight - 16};
    case Part::palette: return {kPaletteLeft, (erd::kHeaderHeight - kIconBox) / 2, kIconBox, kIconBox};
    case Part::remove: return {kRemoveIconLeft, (erd::kHeaderHeight - kIconBox) / 2, kIconBox, kIconBox};
    case Part::key: return {kPad, rowTop, kKeyWidth, erd::kRowHeight};
    case Part::fieldName: return {kTextLeft, rowTop + 4, kNameWidth - 4, erd::kRowHeight - 8};
    case Part::fieldType:
        return {kTextLeft + kNameWidth, rowTop + 4, kTextRight - kTextLeft - kNameWidth, erd::kRowHeight - 8};
    case Part::nullMark: return {kNullLeft, rowTop + 5, kNullWidth, erd::kRowHeight - 10};
    case Part::removeField: return {kRemoveLeft, rowTop + 7, kRemoveWidth, erd::kRowHeight - 14};
    case Part::addField:
        return {0, erd::kHeaderHeight + erd::kRowHeight * static_cast<double>(fields), erd::kCardWidth,
                erd::kAddRowHeight};
    case Part::body: return {0, rowTop, erd::kCardWidth, erd::kRowHeight};
    case Part::none: break;
    }
    return {};
}

QFont fieldFont(ErdCardPart part, const ErdField& f)
{
    return part == Part::fieldType ? appFont(10) : appFont(12, f.isPrimary ? QFont::DemiBold : QFont::Normal);
}

QRectF fieldTextRect(const ErdEntity& entity, ErdCardPart part, int row)
{
    const ErdField& f = entity.fields[row];
    const qsizetype n = entity.fields.size();
    QRectF name = partRect(Part::fieldName, row, n).adjusted(2, 0, 0, 0);
    QRectF type = partRect(Part::fieldType, row, n);
    // A type longer than its two fifths borrows what a short name leaves free ("VARCHAR2(100)" next
    // to "NEW_COLUMN"); a long name keeps its three fifths.
    const double typeNeeds = QFontMetricsF(fieldFont(Part::fieldType, f)).horizontalAdvance(f.type) + 1;
    if (typeNeeds > type.width()) {
        const double nameNeeds = QFontMetricsF(fieldFont(Part::fieldName, f)).horizontalAdvance(f.name) + 1;
        const double spare = name.width() - nameNeeds - 6;
        if (spare > 0) {
            const double borrowed = std::min(spare, typeNeeds - type.width());
            type.setLeft(type.left() - borrowed);
            name.setRight(name.right() - borrowed);
        }
    }
    return part == Part::fieldType ? type : name;
}

QString shownFieldText(const ErdEntity& entity, ErdCardPart part, int row)
{
    const ErdField& f = entity.fields[row];
    const QString& text = part == Part::fieldType ? f.type : f.name;
    return elidedLine(QFontMetrics(fieldFont(part, f)), text,
                      static_cast<int>(fieldTextRect(entity, part, row).width()));
}

} // namespace erd_card

using namespace erd_card;

void paintEntityCard(QPainter& p, const ErdEntity& entity, const AppTheme& theme, double lod, const ErdCardLook& look)
{
    const ErdEntity& e = entity;
    const qsizetype n = e.fields.size();
    const QRectF card(0, 0, erd::kCardWidth, erd::cardHeight(n));
    const bool relate = look.relate;
    const bool first = look.first;
    const QColor header =
        ErdColors::of(theme).headerColors[static_cast<size_t>(erd::headerPaletteIndex(e.headerColorIndex))];
    if (lod < erd::kPlainScale) {
        // Three hundred cards in view: plain fills cost a fraction of rounded, antialiased shapes.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(card, ErdColors::of(theme).cardBg);
        p.fillRect(QRectF(0, 0, erd::kCardWidth, erd::kHeaderHeight), header);
        for (int row = 0; row < n; ++row) {
            const QRectF r = partRect(Part::fieldName, row, n);
            p.fillRect(QRectF(kPad, r.center().y() - 3, erd::kCardWidth - 2 * kPad, 6),
                       ErdColors::of(theme).cardBorder);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(first    ? theme.accent
                      : relate ? ErdColors::of(theme).highlight
                               : ErdColors::of(theme).cardBorder,
                      relate ? 2 : 0));
        p.drawRect(card);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform); // the emoji are drawn scaled

    // A light shadow, two soft steps below the card.
    p.setPen(Qt::NoPen);
    p.setBrush(theme.shadow);
    p.drawRoundedRect(card.adjusted(-1, 0, 1, 3), erd::kCardRadius + 1, erd::kCardRadius + 1);
    p.drawRoundedRect(card.adjusted(0, 0, 0, 1.5), erd::kCardRadius, erd::kCardRadius);
    p.setBrush(ErdColors::of(theme).cardBg);
    p.drawRoundedRect(card, erd::kCardRadius, erd::kCardRadius);
    p.setBrush(header);
    p.drawPath(topRounded(QRectF(0, 0, erd::kCardWidth, erd::kHeaderHeight), 9));

    if (lod >= erd::kDetailScale) {
        paintGlyph(p, Glyph::dragHandle, QPointF(kHandleLeft + 1, (erd::kHeaderHeight - 18) / 2), 18, theme.onAccent);
        if (look.editingPart != Part::name) {
            p.setFont(appFont(13, QFont::Bold));
            p.setPen(theme.onAccent);
            const QRectF nameRect = partRect(Part::name, 0, n).adjusted(2, 0, 0, 0);
            p.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                       elidedLine(p.fontMetrics(), e.name, static_cast<int>(nameRect.width())));
        }
        if (look.icons) {
            const double s = 17;
            const QRectF pal = partRect(Part::palette, 0, n), del = partRect(Part::remove, 0, n);
            paintGlyph(p, Glyph::palette, pal.center() - QPointF(s / 2, s / 2), s, theme.onAccent);
            paintGlyph(p, Glyph::trash, del.center() - QPointF(s / 2, s / 2), s, theme.onAccent);
        }
        for (int row = 0; row < n; ++row) {
            const ErdField& f = e.fields[row];
            const QRectF key = partRect(Part::key, row, n);
            if (f.isPrimary || f.isForeignKey) {
                const QRectF icon(key.center() - QPointF(7, 7), QSizeF(14, 14));
                p.drawImage(icon, f.isPrimary ? keyMarks().primary : keyMarks().foreign);
            } else {
                p.setFont(appFont(12));
                p.setPen(ErdColors::of(theme).mutedMark);
                p.drawText(key, Qt::AlignCenter, QStringLiteral("○"));
            }
            if (!(look.editingPart == Part::fieldName && look.editingRow == row)) {
                p.setFont(fieldFont(Part::fieldName, f));
                p.setPen(theme.primaryText);
                p.drawText(fieldTextRect(e, Part::fieldName, row), Qt::AlignVCenter | Qt::AlignLeft,
                           shownFieldText(e, Part::fieldName, row));
            }
            if (!(look.editingPart == Part::fieldType && look.editingRow == row)) {
                p.setFont(fieldFont(Part::fieldType, f));
                p.setPen(theme.secondaryText);
                p.drawText(fieldTextRect(e, Part::fieldType, row), Qt::AlignVCenter | Qt::AlignRight,
                           shownFieldText(e, Part::fieldType, row));
            }
            p.setFont(appFont(9, QFont::DemiBold));
            p.setPen(f.isNullable ? theme.secondaryText : ErdColors::of(theme).notNull);
            p.drawText(partRect(Part::nullMark, row, n), Qt::AlignCenter,
                       f.isNullable ? QStringLiteral("N") : QStringLiteral("NN"));
            const QRectF x = partRect(Part::removeField, row, n);
            paintGlyph(p, Glyph::close, x.center() - QPointF(5.5, 5.5), 11, theme.hint);
        }
        const QRectF add = partRect(Part::addField, 0, n);
        p.setPen(QPen(ErdColors::of(theme).cardBorder, 1));
        p.drawLine(QPointF(0, add.top() + 0.5), QPointF(erd::kCardWidth, add.top() + 0.5));
        paintGlyph(p, Glyph::plus, QPointF(kPad + 2, add.center().y() - 7), 14, theme.secondaryText);
        p.setFont(appFont(12));
        p.setPen(theme.secondaryText);
        p.drawText(add.adjusted(kPad + 22, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("컬럼 추가"));
    } else {
        // Far out: the rows as faint bars, no text.
        p.setPen(Qt::NoPen);
        p.setBrush(ErdColors::of(theme).cardBorder);
        for (int row = 0; row < n; ++row) {
            const QRectF r = partRect(Part::fieldName, row, n);
            p.drawRect(QRectF(kPad, r.center().y() - 3, erd::kCardWidth - 2 * kPad, 6));
        }
    }

    // The frame last, over the header: 1 unit, or 2 in the accent for the first entity of a relation.
    p.setBrush(Qt::NoBrush);
    if (first)
        p.setPen(QPen(theme.accent, 2));
    else if (relate)
        p.setPen(QPen(ErdColors::of(theme).highlight, 2));
    else
        p.setPen(QPen(ErdColors::of(theme).cardBorder, 1));
    const double inset = relate ? 1 : 0.5;
    p.drawRoundedRect(card.adjusted(inset, inset, -inset, -inset), erd::kCardRadius, erd::kCardRadius);
}

void paintRelation(QPainter& p, const RelationGeometry& geometry, const QPainterPath& curve, ErdRelationType type,
                   const AppTheme& theme, double lod, const QRectF& visible, RelationDashes& dashes)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    constexpr double kWidth = 1.5;
    const QRectF reach = curve.controlPointRect();
    if (std::max({std::abs(reach.left()), std::abs(reach.right()), std::abs(reach.top()), std::abs(reach.bottom())}) >
        kFarCurve) {
        // An entity far away: the curve is sampled more finely toward each end, where it meets the
        // view, and only the pieces in the exposed area are drawn, solid.
        const QRectF box = visible.adjusted(-4, -4, 4, 4);
        const QPointF a = geometry.anchorA, b = geometry.anchorB;
        const QPainterPath::Element c1 = curve.elementAt(1), c2 = curve.elementAt(2);
        const QPointF p1(c1.x, c1.y), p2(c2.x, c2.y);
        // Each half is measured from its own end, so the points near an end keep their digits.
        QList<QPointF> points;
        QList<double> near;
        for (int k = 1100; k >= 10; --k)
            near << std::pow(2.0, -k / 10.0);
        points << a;
        for (const double s : near)
            points << cubicAt(a, p1, p2, b, s / 2);
        for (auto it = near.crbegin(); it != near.crend(); ++it)
            points << cubicAt(b, p2, p1, a, *it / 2);
        points << b;
        QVector<QLineF> pieces;
        for (qsizetype i = 1; i < points.size(); ++i) {
            QPointF from = points[i - 1], to = points[i];
            if (from != to && std::isfinite(from.x() + from.y() + to.x() + to.y()) && clipSegmentToBox(from, to, box))
                pieces << QLineF(from, to);
        }
        p.setPen(QPen(ErdColors::of(theme).line, kWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLines(pieces);
    } else if (lod < erd::kPlainScale) {
        // Thinner than a pixel on screen: a hairline as faint as the line would be, curve and marks,
        // drawn without stroking an outline.
        QColor faint = ErdColors::of(theme).line;
        faint.setAlphaF(static_cast<float>(faint.alphaF() * std::clamp(kWidth * lod, 0.35, 1.0)));
        QPen hairline(faint, 0);
        hairline.setCosmetic(true);
        p.setPen(hairline);
        p.drawPath(curve);
        const QList<QLineF> marks = geometry.endMarks(type);
        p.drawLines(marks.constData(), static_cast<int>(marks.size()));
        return;
    } else if (lod < erd::kDetailScale) {
        // Far out a dash is a pixel long: a lighter solid line looks the same and costs far less.
        QColor faint = ErdColors::of(theme).line;
        faint.setAlphaF(faint.alphaF() * 0.66f);
        p.setPen(QPen(faint, kWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(curve);
    } else {
        // The dashes are laid along the curve and outlined once per place of the cards, then only
        // filled: the same 8 and 4 units however long the relation is.
        QPainterPathStroker stroker;
        stroker.setWidth(kWidth);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        if (dashes.runs.isEmpty()) {
            QList<RelationDashes::Run> runs{{}};
            int dashesInRun = 0;
            for (const QPolygonF& line : curve.toSubpathPolygons())
                dashesAlong(line, runs, dashesInRun);
            for (RelationDashes::Run& run : runs)
                run.bounds = run.dashes.controlPointRect().adjusted(-kWidth, -kWidth, kWidth, kWidth);
            dashes.runs = std::move(runs);
        }
        const QRectF box = visible.adjusted(-4, -4, 4, 4);
        const auto inView = std::count_if(dashes.runs.cbegin(), dashes.runs.cend(),
                                          [&](const RelationDashes::Run& run) { return run.bounds.intersects(box); });
        if (dashes.runs.size() < kRunsWorthCutting || inView * 2 > dashes.runs.size()) {
            // Short or mostly in view: the outline of all the dashes at once.
            if (dashes.all.isEmpty()) {
                QPainterPath all;
                for (const RelationDashes::Run& run : std::as_const(dashes.runs))
                    all.addPath(run.dashes);
                dashes.all = stroker.createStroke(all);
            }
            p.fillPath(dashes.all, ErdColors::of(theme).line);
        } else {
            // A long curve mostly out of view: only the runs in it, as one path; a run wholly
            // outside adds nothing to a pixel inside.
            QPainterPath shown;
            for (RelationDashes::Run& run : dashes.runs) {
                if (!run.bounds.intersects(box))
                    continue;
                if (run.outline.isEmpty())
                    run.outline = stroker.createStroke(run.dashes);
                shown.addPath(run.outline);
            }
            p.fillPath(shown, ErdColors::of(theme).line);
        }
    }
    p.setPen(QPen(ErdColors::of(theme).line, kWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QList<QLineF> marks = geometry.endMarks(type);
    p.drawLines(marks.constData(), static_cast<int>(marks.size()));
}

void prepareErdPainting()
{
    keyMarks();
}

void paintRelationBadge(QPainter& p, ErdRelationType type, const AppTheme& theme, double lod)
{
    const QRectF r(0, 0, erd::kBadgeSize, erd::kBadgeSize);
    if (lod < erd::kPlainScale) {
        // A few pixels across: a dot in the line's colour, over the cards as ever, where it can be
        // seen and clicked.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(ErdColors::of(theme).line);
        p.drawEllipse(r);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.shadow);
    p.drawEllipse(r.translated(0, 1.5));
    p.setBrush(ErdColors::of(theme).badgeBg);
    p.setPen(QPen(ErdColors::of(theme).badgeBorder, 1));
    p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
    // Far out the label would be a pixel high.
    if (lod < erd::kDetailScale)
        return;
    p.setFont(appFont(7, QFont::Bold));
    p.setPen(theme.primaryText);
    p.drawText(r, Qt::AlignCenter, erdRelationTypeLabel(type));
}

} // namespace ondrel
