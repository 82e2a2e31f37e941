/*
 * Turns left-button gestures and the wheel into panning, zooming, drawing, selecting, moving and
 * resizing. A DesignPainter paints a DesignFrame built from the owner's document and this view.
 * Each press starts one gesture, held in the drawing, moving, resize-handle or panning state until
 * release or cancelGesture. Moves and resizes write straight into the owner's dragged element,
 * calling dragChanged while dragging and dragEnded at the end. A wheel zoom marks frames interim
 * until a 100 ms single-shot timer settles it.
 */
#include "design_canvas.h"

#include "design_content_widget.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

namespace ondrel {

namespace {

// How long the wheel rests before the scaled stand-in is painted again in full.
constexpr int kZoomRestMs = 100;

} // namespace

DesignCanvas::DesignCanvas(DesignContentWidget& owner, QWidget* parent)
    : QWidget(parent), m_owner(owner), m_zoomRest(new QTimer(this))
{
    m_zoomRest->setSingleShot(true);
    m_zoomRest->setInterval(kZoomRestMs);
    connect(m_zoomRest, &QTimer::timeout, this, &DesignCanvas::settleZoom);
    setObjectName(QStringLiteral("designCanvas"));
    // The painter's requests for a repaint become update() on this widget.
    m_painter.setReceiver(this, [this] { update(); });
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves arrive only while a button is held, which is all mouseMoveEvent acts
    // on.
    setMouseTracking(false);
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(100, 100);
    updateCursor();
}

void DesignCanvas::resetView()
{
    m_view = DesignViewport{};
    update();
    emit viewChanged();
}

void DesignCanvas::reveal(const QRectF& canvasRect)
{
    const QRectF shown(rect());
    const QRectF onScreen(m_view.toScreen(canvasRect.topLeft()), m_view.toScreen(canvasRect.bottomRight()));
    if (shown.contains(onScreen.normalized()))
        return;
    // Pans so the rect's centre lands at the widget's centre: a centre shown at (500, 100) in a
    // 400×300 canvas moves the view by (−300, 50).
    m_view.pan += shown.center() - m_view.toScreen(canvasRect.center());
    update();
    emit viewChanged();
}

void DesignCanvas::updateCursor()
{
    // A pan in progress shows the closed hand even after space is released. After that come space
    // or the hand tool.
    if (m_panning)
        setCursor(Qt::ClosedHandCursor);
    else if (m_owner.spaceHeld() || m_owner.tool() == DesignTool::hand)
        setCursor(Qt::OpenHandCursor);
    else if (m_owner.tool() == DesignTool::select)
        setCursor(Qt::ArrowCursor);
    else
        setCursor(Qt::CrossCursor);
}

DesignFrame DesignCanvas::frame() const
{
    DesignFrame f;
    f.elements = &m_owner.elements();
    f.selectedId = m_owner.selectedId();
    f.view = m_view;
    f.liveId = m_owner.liveId();
    f.revision = m_owner.revision();
    f.interim = m_zooming;
    // The text tool draws no preview. Other tools get a shape from the drag's two points,
    // converted to canvas space.
    if (m_drawing && m_owner.tool() != DesignTool::text)
        f.preview =
            design_geometry::previewShape(m_owner.tool(), m_view.toCanvas(m_drawStart), m_view.toCanvas(m_drawCurrent));
    return f;
}

void DesignCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    m_painter.paint(p, size(), devicePixelRatioF(), AppTheme::of(this), frame());
}

void DesignCanvas::startPan(QPointF p)
{
    m_panning = true;
    m_panStartPointer = p;
    m_panStartOffset = m_view.pan;
    updateCursor();
}

void DesignCanvas::mousePressEvent(QMouseEvent* event)
{
    // A second button, or a press while a gesture is held, is ignored, so one gesture runs at a
    // time.
    if (event->button() != Qt::LeftButton || m_pressed) {
        event->ignore();
        return;
    }
    m_pressed = true;
    const QPointF p = event->position();
    // The keyboard comes to the canvas, so its keys answer; a field of the panel that had it commits
    // what it was composing to the element it belongs to before anything else changes.
    if (QWidget* focus = QApplication::focusWidget(); focus != &m_owner)
        m_owner.setFocus(Qt::MouseFocusReason);
    // Space, the hand tool and a document that cannot be edited all turn any press into a pan.
    if (m_owner.spaceHeld() || m_owner.tool() == DesignTool::hand || !m_owner.canEdit()) {
        startPan(p);
        return;
    }
    if (m_owner.tool() == DesignTool::select) {
        if (const DesignElement* selected = m_owner.selectedElement();
            selected && selected->type != QLatin1String("line")) {
            const int handle = design_geometry::hitHandle(*selected, m_view, p);
            if (handle >= 0) {
                m_resizeHandle = handle;
                m_resizeStartPointer = p;
                m_resizeStart = {selected->x, selected->y, selected->width, selected->height};
                m_owner.setLive(selected->id);
                return;
            }
        }
        const QPointF c = m_view.toCanvas(p);
        const int hit = m_painter.hitTest(m_owner.elements(), m_owner.revision(), c);
        // A press on empty canvas clears the selection and pans.
        if (hit < 0) {
            m_owner.select(QString());
            startPan(p);
            return;
        }
        const DesignElement& element = m_owner.elements()[hit];
        m_owner.select(element.id);
        m_moving = true;
        m_moveStart = c;
        m_moveOriginX = element.x;
        m_moveOriginY = element.y;
        m_owner.setLive(element.id);
        return;
    }
    // Any drawing tool records points in screen space; finishDraw converts them to canvas space.
    m_drawing = true;
    m_drawStart = m_drawCurrent = p;
    update();
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    const QPointF p = event->position();
    if (m_resizeHandle >= 0) {
        if (DesignElement* e = m_owner.selectedForDrag()) {
            // Pointer travel is divided by zoom to give canvas units: 30 px at zoom 2 resizes by
            // 15.
            const QPointF d = (p - m_resizeStartPointer) / m_view.zoom;
            const DesignBox b = design_geometry::resized(m_resizeHandle, m_resizeStart, d.x(), d.y());
            e->x = b.x;
            e->y = b.y;
            e->width = b.width;
            e->height = b.height;
            m_owner.dragChanged();
        }
    } else if (m_moving) {
        if (DesignElement* e = m_owner.selectedForDrag()) {
            const QPointF c = m_view.toCanvas(p);
            // The position comes from the press point and the origin each time, rather than adding
            // up per move, so the element stays under the pointer.
            e->x = m_moveOriginX + (c.x() - m_moveStart.x());
            e->y = m_moveOriginY + (c.y() - m_moveStart.y());
            m_owner.dragChanged();
        }
    } else if (m_panning) {
        // Panning works in screen pixels, so it does not depend on zoom.
        m_view.pan = m_panStartOffset + (p - m_panStartPointer);
        update();
    } else if (m_drawing) {
        m_drawCurrent = p;
        update();
    }
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    if (m_resizeHandle >= 0) {
        m_resizeHandle = -1;
        m_owner.dragEnded(true, true);
    } else if (m_moving) {
        // Also a click that only selected: the end of a move saves.
        m_moving = false;
        m_owner.dragEnded(true);
    } else if (m_panning) {
        m_panning = false;
        updateCursor();
    } else if (m_drawing) {
        finishDraw();
    }
}

void DesignCanvas::finishDraw()
{
    // Drawing is cleared before the owner adds anything, so any frame built afterwards has no
    // preview.
    m_drawing = false;
    const QPointF s = m_view.toCanvas(m_drawStart);
    const QPointF e = m_view.toCanvas(m_drawCurrent);
    update();
    if (m_owner.tool() == DesignTool::text) {
        m_owner.addText(s);
        return;
    }
    if (auto shape = design_geometry::finishedShape(m_owner.tool(), s, e, m_owner.elements()))
        m_owner.addElement(*shape);
}

void DesignCanvas::cancelGesture()
{
    // Only a move or a resize has changed an element, so only those tell the owner that the drag
    // ended without finishing.
    const bool dragging = m_moving || m_resizeHandle >= 0;
    m_pressed = false;
    m_drawing = m_moving = m_panning = false;
    m_resizeHandle = -1;
    if (dragging)
        m_owner.dragEnded(false);
    updateCursor();
    update();
}

void DesignCanvas::wheelEvent(QWheelEvent* event)
{
    double dy = event->angleDelta().y();
    if (dy == 0 && event->angleDelta().x() == 0)
        dy = event->pixelDelta().y();
    // An event with no delta of either kind goes on to the parent.
    if (dy == 0 && event->angleDelta().x() == 0 && event->pixelDelta().isNull()) {
        event->ignore();
        return;
    }
    // Qt counts turning the wheel towards the user (scrolling down) as negative.
    m_view.wheelStep(event->position(), dy);
    event->accept();
    // Each wheel step restarts the timer, so settleZoom runs 100 ms after the last step.
    m_zooming = true;
    m_zoomRest->start();
    update();
    emit viewChanged();
}

void DesignCanvas::settleZoom()
{
    m_zooming = false;
    update();
}

} // namespace ondrel

namespace ondrel {

void DesignCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Emitted after the base handler, once the new size is in place.
    emit resized();
}

} // namespace ondrel
