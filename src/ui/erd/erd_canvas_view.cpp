#include "erd_canvas_view.h"

#include "erd_colors.h"
#include "erd_content_widget.h"
#include "theme/app_theme.h"

#include <QGesture>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

namespace ondrel {

namespace {

// How long the wheel rests before the scaled stand-in gives way to the diagram drawn anew.
constexpr int kZoomRestMs = 100;

} // namespace

ErdCanvasView::ErdCanvasView(QGraphicsScene* scene, ErdContentWidget& owner)
    : QGraphicsView(scene, &owner), m_owner(owner), m_zoomRest(new QTimer(this))
{
    m_zoomRest->setSingleShot(true);
    m_zoomRest->setInterval(kZoomRestMs);
    connect(m_zoomRest, &QTimer::timeout, this, &ErdCanvasView::settleZoom);
    setObjectName(QStringLiteral("erdCanvas"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    // No smooth pixmap transform here: cached cards are copied 1:1, and it would send them down the slow path.
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    setOptimizationFlags(QGraphicsView::DontSavePainterState);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->grabGesture(Qt::PinchGesture);
}

void ErdCanvasView::retheme(const AppTheme& theme)
{
    m_dot = ErdColors::of(theme).gridDot;
    m_outside = theme.windowBg;
    m_grid = QPixmap();
    m_still = QPixmap();
    viewport()->update();
}

void ErdCanvasView::settleZoom()
{
    m_zoomRest->stop();
    if (m_still.isNull())
        return;
    m_still = QPixmap();
    viewport()->update();
}

void ErdCanvasView::paintEvent(QPaintEvent* event)
{
    if (m_still.isNull()) {
        QGraphicsView::paintEvent(event);
        return;
    }
    // A canvas point c was at c·s0 + t0 in the still frame and is at c·s1 + t1 now.
    const ErdViewTransform& now = m_owner.viewTransform();
    const double r = now.scale / m_stillTransform.scale;
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), m_outside);
    p.translate(now.tx - m_stillTransform.tx * r, now.ty - m_stillTransform.ty * r);
    p.scale(r, r);
    p.drawPixmap(QPointF(0, 0), m_still);
}

void ErdCanvasView::drawBackground(QPainter* p, const QRectF& exposed)
{
    // The grid of the whole view is drawn once per pan, zoom, size or theme and then only copied:
    // dragging a card or typing repaints small regions many times over the same grid.
    const ErdViewTransform& t = m_owner.viewTransform();
    const qreal dpr = viewport()->devicePixelRatioF();
    const QSize size = viewport()->size() * dpr;
    if (m_grid.isNull() || m_grid.size() != size || !(m_gridTransform == t)) {
        m_grid = QPixmap(size);
        m_grid.setDevicePixelRatio(dpr);
        m_grid.fill(m_outside);
        m_gridTransform = t;
        QPainter g(&m_grid);
        g.translate(t.tx, t.ty);
        g.scale(t.scale, t.scale);
        const QRectF canvas(0, 0, erd::kCanvasSize, erd::kCanvasSize);
        const QRectF visible =
            canvas & QRectF(t.toCanvas(QPointF(0, 0)),
                            t.toCanvas(QPointF(viewport()->size().width(), viewport()->size().height())));
        if (!visible.isEmpty()) {
            // One pass over the visible points, on a painter without a transform: close up each dot is
            // a small picture drawn once per scale and copied; far out, where a dot is less than a
            // pixel, a single pixel as faint as the dot is small.
            g.resetTransform();
            const double step = erd::kGridStep;
            const double top = std::ceil(visible.top() / step) * step;
            const double left = std::ceil(visible.left() / step) * step;
            if (t.scale < 0.5) {
                // Far out the whole canvas is in view, some 20,000 dots: one row of them is drawn and
                // stamped down the grid.
                QPolygonF row;
                for (double x = left; x <= visible.right(); x += step)
                    row << QPointF(t.toScreen(QPointF(x, 0)).x(), 0);
                QImage stamp(QSize(size.width(), std::max(1, static_cast<int>(std::ceil(dpr)))),
                             QImage::Format_ARGB32_Premultiplied);
                stamp.setDevicePixelRatio(dpr);
                stamp.fill(Qt::transparent);
                {
                    QPainter sp(&stamp);
                    QColor faint = m_dot;
                    faint.setAlphaF(static_cast<float>(faint.alphaF() * std::min(1.0, t.scale * 1.5)));
                    sp.setPen(QPen(faint, 0));
                    sp.drawPoints(row);
                }
                for (double y = top; y <= visible.bottom(); y += step)
                    g.drawImage(QPointF(0, std::floor(t.toScreen(QPointF(0, y)).y())), stamp);
            } else {
                QPolygonF points;
                for (double y = top; y <= visible.bottom(); y += step)
                    for (double x = left; x <= visible.right(); x += step)
                        points << t.toScreen(QPointF(x, y));
                const double d = 1.5 * t.scale; // the dot's diameter on screen
                const int side = static_cast<int>(std::ceil((d + 2) * dpr));
                QPixmap dot(side, side);
                dot.setDevicePixelRatio(dpr);
                dot.fill(Qt::transparent);
                {
                    QPainter dp(&dot);
                    dp.setRenderHint(QPainter::Antialiasing);
                    dp.setPen(Qt::NoPen);
                    dp.setBrush(m_dot);
                    const double c = side / dpr / 2;
                    dp.drawEllipse(QPointF(c, c), d / 2, d / 2);
                }
                const double half = side / dpr / 2;
                for (const QPointF& pt : std::as_const(points))
                    g.drawPixmap(QPointF(pt.x() - half, pt.y() - half), dot);
            }
        }
    }
    p->drawPixmap(exposed, m_grid, QRectF(exposed.topLeft() * dpr, exposed.size() * dpr));
}

void ErdCanvasView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    setSceneRect(0, 0, viewport()->width(), viewport()->height());
}

bool ErdCanvasView::onEmptyCanvas(QPoint pos) const
{
    for (QGraphicsItem* item : items(pos))
        if (item->acceptedMouseButtons() != Qt::NoButton && item->isVisible())
            return false;
    return true;
}

void ErdCanvasView::mousePressEvent(QMouseEvent* event)
{
    settleZoom(); // what the pointer acts on is shown as it is
    const bool empty = onEmptyCanvas(event->position().toPoint());
    QGraphicsView::mousePressEvent(event); // also takes the focus from a field being edited
    if (!empty)
        return;
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::RightButton) {
        m_owner.showCanvasContextMenu(event->globalPosition().toPoint());
    } else if (event->button() == Qt::LeftButton && !m_owner.isDraggingCard()) {
        m_panning = true;
        m_last = event->position();
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
    event->accept();
}

void ErdCanvasView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_panning && !m_owner.isDraggingCard()) {
        const QPointF delta = event->position() - m_last;
        m_last = event->position();
        m_owner.setViewTransform(m_owner.viewTransform().panned(delta));
        return;
    }
    QGraphicsView::mouseMoveEvent(event);
}

void ErdCanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_panning) {
        m_panning = false;
        viewport()->unsetCursor();
        return;
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void ErdCanvasView::wheelEvent(QWheelEvent* event)
{
    // An eighth of a degree per unit: one notch (120) zooms by about 20 %.
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    if (delta != 0) {
        // Every card would be drawn anew at each step; the frame as it is now costs a copy of each
        // card's kept picture, and stands in until the wheel rests.
        if (m_still.isNull() && m_owner.viewTransform().scale > 0) {
            m_still = viewport()->grab();
            m_stillTransform = m_owner.viewTransform();
        }
        m_zoomRest->start();
        m_owner.zoomAbout(event->position(), std::pow(1.0015, delta));
    }
    event->accept();
}

bool ErdCanvasView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* g = static_cast<QNativeGestureEvent*>(event);
        if (g->gestureType() == Qt::ZoomNativeGesture) {
            m_owner.zoomAbout(viewport()->mapFromGlobal(g->globalPosition().toPoint()), 1 + g->value());
            return true;
        }
    }
    if (event->type() == QEvent::Gesture) {
        auto* ge = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(ge->gesture(Qt::PinchGesture))) {
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                m_owner.zoomAbout(viewport()->mapFromGlobal(pinch->centerPoint().toPoint()), pinch->scaleFactor());
            return true;
        }
    }
    return QGraphicsView::viewportEvent(event);
}

void ErdCanvasView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_owner.relateMode()) {
        m_owner.setRelateMode(false);
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

} // namespace ondrel
