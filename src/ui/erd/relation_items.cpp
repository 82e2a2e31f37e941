#include "relation_items.h"

#include "canvas/segment_clip.h"
#include "erd_colors.h"
#include "erd_content_widget.h"
#include "theme/app_theme.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPathStroker>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

namespace ondrel {

namespace {

constexpr double kDash = 8; // canvas units drawn, then
constexpr double kGap = 4;  // skipped, from the start of the curve
// A curve reaching further than this is cut to what is shown before it is drawn: the rasteriser
// works in fixed point and drops a path with coordinates like 1e30 altogether.
constexpr double kFarCurve = 1e6;

// How many dashes share one outline: a frame fills only the runs of dashes it shows, so a long
// relation crossing the view costs what is in view, not its whole length.
constexpr int kDashesPerRun = 16;
// A shorter curve is filled whole: rasterising all of it costs little.
constexpr qsizetype kRunsWorthCutting = 8;

// The dashes along a polyline, each an open subpath, appended to the runs in `runs`.
void dashesAlong(const QPolygonF& line, QList<QPainterPath>& runs, int& dashesInRun)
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
                if (phase == 0 || fresh || runs.last().currentPosition() != from) {
                    if (dashesInRun >= kDashesPerRun) {
                        runs.append(QPainterPath());
                        dashesInRun = 0;
                    }
                    runs.last().moveTo(from);
                    ++dashesInRun;
                    fresh = false;
                }
                runs.last().lineTo(to);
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

RelationItem::RelationItem(ErdContentWidget& view, int index)
    : m_view(view), m_index(index), m_type(view.data().relations[index].relationType)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

void RelationItem::sync(const QRectF& cardA, const QRectF& cardB)
{
    prepareGeometryChange();
    m_geometry = RelationGeometry::between(cardA, cardB);
    m_curve = m_geometry.curve();
    m_dashRuns.clear();
    m_dashes = QPainterPath();
    m_bounds = m_geometry.bounds(m_type).adjusted(-2, -2, 2, 2);
}

void RelationItem::paint(QPainter* p, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const AppTheme& theme = m_view.theme();
    p->setRenderHint(QPainter::Antialiasing);
    p->setBrush(Qt::NoBrush);
    constexpr double kWidth = 1.5;
    const QRectF reach = m_curve.controlPointRect();
    if (std::max({std::abs(reach.left()), std::abs(reach.right()), std::abs(reach.top()), std::abs(reach.bottom())}) >
        kFarCurve) {
        // An entity far away: the curve is sampled more finely toward each end, where it meets the
        // view, and only the pieces in the exposed area are drawn, solid.
        const QRectF device(0, 0, p->device()->width(), p->device()->height());
        const QRectF box = p->worldTransform().inverted().mapRect(device).adjusted(-4, -4, 4, 4);
        const QPointF a = m_geometry.anchorA, b = m_geometry.anchorB;
        const QPainterPath::Element c1 = m_curve.elementAt(1), c2 = m_curve.elementAt(2);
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
        p->setPen(QPen(ErdColors::of(theme).line, kWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->drawLines(pieces);
    } else if (const double lod = option->levelOfDetailFromTransform(p->worldTransform()); lod < erd::kPlainScale) {
        // Thinner than a pixel on screen: a hairline as faint as the line would be, curve and marks,
        // drawn without stroking an outline.
        QColor faint = ErdColors::of(theme).line;
        faint.setAlphaF(static_cast<float>(faint.alphaF() * std::clamp(kWidth * lod, 0.35, 1.0)));
        QPen hairline(faint, 0);
        hairline.setCosmetic(true);
        p->setPen(hairline);
        p->drawPath(m_curve);
        const QList<QLineF> marks = m_geometry.endMarks(m_type);
        p->drawLines(marks.constData(), static_cast<int>(marks.size()));
        return;
    } else if (lod < erd::kDetailScale) {
        // Far out a dash is a pixel long: a lighter solid line looks the same and costs far less.
        QColor faint = ErdColors::of(theme).line;
        faint.setAlphaF(faint.alphaF() * 0.66f);
        p->setPen(QPen(faint, kWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->drawPath(m_curve);
    } else {
        // The dashes are laid along the curve and outlined once per place of the cards, then only
        // filled: the same 8 and 4 units however long the relation is.
        QPainterPathStroker stroker;
        stroker.setWidth(kWidth);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        if (m_dashRuns.isEmpty()) {
            QList<QPainterPath> runs{QPainterPath()};
            int dashesInRun = 0;
            for (const QPolygonF& line : m_curve.toSubpathPolygons())
                dashesAlong(line, runs, dashesInRun);
            for (QPainterPath& run : runs) {
                const QRectF bounds = run.controlPointRect().adjusted(-kWidth, -kWidth, kWidth, kWidth);
                m_dashRuns.append({std::move(run), {}, bounds});
            }
        }
        const QRectF device(0, 0, p->device()->width(), p->device()->height());
        const QRectF box = p->worldTransform().inverted().mapRect(device.adjusted(-4, -4, 4, 4));
        const auto inView = std::count_if(m_dashRuns.cbegin(), m_dashRuns.cend(),
                                          [&](const DashRun& run) { return run.bounds.intersects(box); });
        if (m_dashRuns.size() < kRunsWorthCutting || inView * 2 > m_dashRuns.size()) {
            // Short or mostly in view: the outline of all the dashes at once, as it has always been
            // filled.
            if (m_dashes.isEmpty()) {
                QPainterPath all;
                for (const DashRun& run : std::as_const(m_dashRuns))
                    all.addPath(run.dashes);
                m_dashes = stroker.createStroke(all);
            }
            p->fillPath(m_dashes, ErdColors::of(theme).line);
        } else {
            // A long curve mostly out of view: only the runs in it, as one path; a run wholly
            // outside adds nothing to a pixel inside.
            QPainterPath shown;
            for (DashRun& run : m_dashRuns) {
                if (!run.bounds.intersects(box))
                    continue;
                if (run.outline.isEmpty())
                    run.outline = stroker.createStroke(run.dashes);
                shown.addPath(run.outline);
            }
            p->fillPath(shown, ErdColors::of(theme).line);
        }
    }
    p->setPen(QPen(ErdColors::of(theme).line, kWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QList<QLineF> marks = m_geometry.endMarks(m_type);
    p->drawLines(marks.constData(), static_cast<int>(marks.size()));
}

RelationBadgeItem::RelationBadgeItem(ErdContentWidget& view, const QString& relationId, ErdRelationType type)
    : m_view(view), m_relationId(relationId), m_type(type)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("관계 삭제"));
}

void RelationBadgeItem::sync(const RelationGeometry& geometry)
{
    setPos(geometry.badgeRect().topLeft());
}

QRectF RelationBadgeItem::boundingRect() const
{
    return QRectF(0, 0, erd::kBadgeSize, erd::kBadgeSize).adjusted(-1, -1, 1, 3);
}

QPainterPath RelationBadgeItem::shape() const
{
    QPainterPath p;
    p.addEllipse(QRectF(0, 0, erd::kBadgeSize, erd::kBadgeSize));
    return p;
}

void RelationBadgeItem::paint(QPainter* p, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const AppTheme& theme = m_view.theme();
    const QRectF r(0, 0, erd::kBadgeSize, erd::kBadgeSize);
    if (option->levelOfDetailFromTransform(p->worldTransform()) < erd::kPlainScale) {
        // A few pixels across: a dot in the line's colour, over the cards as ever, where it can be
        // seen and clicked.
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setPen(Qt::NoPen);
        p->setBrush(ErdColors::of(theme).line);
        p->drawEllipse(r);
        return;
    }
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(theme.shadow);
    p->drawEllipse(r.translated(0, 1.5));
    p->setBrush(ErdColors::of(theme).badgeBg);
    p->setPen(QPen(ErdColors::of(theme).badgeBorder, 1));
    p->drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
    // Far out the label would be a pixel high.
    if (option->levelOfDetailFromTransform(p->worldTransform()) < erd::kDetailScale)
        return;
    p->setFont(appFont(7, QFont::Bold));
    p->setPen(theme.primaryText);
    p->drawText(r, Qt::AlignCenter, label());
}

void RelationBadgeItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
}

void RelationBadgeItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (shape().contains(event->pos()))
        emit clicked(m_relationId);
}

} // namespace ondrel
