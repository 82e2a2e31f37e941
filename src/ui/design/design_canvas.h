#pragma once

#include "design_geometry.h"
#include "design_painter.h"

#include <QWidget>

class QTimer;

namespace ondrel {

class DesignContentWidget;

// The canvas area of a design page: paints the document and turns the pointer and the wheel into
// panning, zooming, drawing, selecting, moving and resizing. Pan and zoom are the view's own and
// never saved.
class DesignCanvas final : public QWidget
{
    Q_OBJECT
public:
    DesignCanvas(DesignContentWidget& owner, QWidget* parent);

    const DesignViewport& viewport() const { return m_view; }
    void resetView();
    // Pans, at the same zoom, so the canvas rectangle is in view when it is not.
    void reveal(const QRectF& canvasRect);
    bool isPanning() const { return m_panning; }
    // A wheel zoom is under way: frames show the last full picture scaled until the wheel rests.
    bool isZooming() const { return m_zooming; }
    bool isDrawing() const { return m_drawing; }
    bool isMoving() const { return m_moving; }
    int resizeHandle() const { return m_resizeHandle; }
    // Ends a drag without finishing it (the document was loaded again under it).
    void cancelGesture();
    void updateCursor();
    DesignPainter& painter() { return m_painter; }
    DesignFrame frame() const;

signals:
    void viewChanged();
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void startPan(QPointF p);
    void settleZoom();
    void finishDraw();

    DesignContentWidget& m_owner;
    DesignViewport m_view;
    DesignPainter m_painter;
    bool m_pressed = false;
    bool m_zooming = false;
    QTimer* m_zoomRest;

    bool m_drawing = false;
    QPointF m_drawStart, m_drawCurrent;
    bool m_moving = false;
    QPointF m_moveStart;
    double m_moveOriginX = 0, m_moveOriginY = 0;
    int m_resizeHandle = -1;
    QPointF m_resizeStartPointer;
    DesignBox m_resizeStart;
    bool m_panning = false;
    QPointF m_panStartPointer;
    QPointF m_panStartOffset;
};

} // namespace ondrel
