#include "erd_canvas_view.h"

#include "erd_content_widget.h"
#include "theme/app_theme.h"

#include <QGesture>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace ondrel {

namespace {

// One grid step with its dot, drawn at four times its size so the texture stays sharp up to zoom 4.
QPixmap gridTile(const QColor& dot)
{
    constexpr int kScale = 4;
    QPixmap tile(static_cast<int>(erd::kGridStep) * kScale, static_cast<int>(erd::kGridStep) * kScale);
    tile.fill(Qt::transparent);
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(dot);
    // The dot sits on the tile's corner, so a quarter of it shows in each of four tiles.
    for (const QPointF c :
         {QPointF(0, 0), QPointF(tile.width(), 0), QPointF(0, tile.height()), QPointF(tile.width(), tile.height())})
        p.drawEllipse(c, 0.75 * kScale, 0.75 * kScale);
    return tile;
}

} // namespace

ErdCanvasView::ErdCanvasView(QGraphicsScene* scene, ErdContentWidget& owner)
    : QGraphicsView(scene, &owner), m_owner(owner)
{
    setObjectName(QStringLiteral("erdCanvas"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setOptimizationFlags(QGraphicsView::DontSavePainterState);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->grabGesture(Qt::PinchGesture);
}

void ErdCanvasView::retheme(const AppTheme& theme)
{
    m_tile = gridTile(theme.erdGridDot);
    m_outside = theme.windowBg;
    m_grid = QPixmap();
    viewport()->update();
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
            // One textured fill instead of a call per dot; the tile is 4× the step, so scaled by 1/4.
            QBrush brush(m_tile);
            brush.setTransform(QTransform::fromScale(0.25, 0.25));
            g.setRenderHint(QPainter::SmoothPixmapTransform);
            g.fillRect(visible, brush);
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
    if (delta != 0)
        m_owner.zoomAbout(event->position(), std::pow(1.0015, delta));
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
