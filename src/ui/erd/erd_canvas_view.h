#pragma once

#include "erd_geometry.h"

#include <QColor>
#include <QGraphicsView>
#include <QPixmap>

class QTimer;

namespace ondrel {

class ErdContentWidget;
struct AppTheme;

// The canvas widget of an ERD page: paints the dotted grid behind the items, pans on a drag of the
// empty canvas, zooms on the wheel and pinch, opens the canvas menu, and ends relate mode on Esc.
// The view itself stays unscrolled and unscaled; the pan and zoom are the transform of the item that
// holds the diagram.
class ErdCanvasView final : public QGraphicsView
{
public:
    ErdCanvasView(QGraphicsScene* scene, ErdContentWidget& owner);
    void retheme(const AppTheme& theme);
    // The wheel is zooming: the frame from before the first step stands in, scaled, until the wheel
    // has rested, when the diagram is drawn anew at the scale it came to.
    bool isZooming() const { return !m_still.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& exposed) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool onEmptyCanvas(QPoint pos) const;
    void settleZoom();

    ErdContentWidget& m_owner;
    QPixmap m_grid; // the grid as the view shows it under m_gridTransform
    ErdViewTransform m_gridTransform;
    QColor m_outside;
    QColor m_dot;
    bool m_panning = false;
    QPointF m_last;
    QPixmap m_still; // the frame shown when the wheel started to zoom, under m_stillTransform
    ErdViewTransform m_stillTransform;
    QTimer* m_zoomRest;
};

} // namespace ondrel
