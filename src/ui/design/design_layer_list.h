#pragma once

#include <QWidget>

class QScrollArea;

namespace ondrel {

class DesignContentWidget;

// The rows of the layer list: one 32 px row per element, the topmost first, painted rather than
// made of widgets so a canvas of thousands of elements opens at once.
class DesignLayerRows final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 32;

    DesignLayerRows(DesignContentWidget& owner, QWidget* parent);
    // Row 0 is the topmost element (the last of the list).
    QRect rowRect(int row) const;
    QRect eyeRect(int row) const;
    int elementIndexOfRow(int row) const;
    void sync();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    DesignContentWidget& m_owner;
};

// The 200 px strip left of the canvas: the header "레이어" and the rows, or "요소 없음".
class DesignLayerList final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 200;

    DesignLayerList(DesignContentWidget& owner, QWidget* parent);
    DesignLayerRows* rows() const { return m_rows; }
    QScrollArea* scrollArea() const { return m_scroll; }
    void sync();
    // Scrolls the selected element's row into view.
    void revealSelected();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DesignContentWidget& m_owner;
    QScrollArea* m_scroll;
    DesignLayerRows* m_rows;
};

} // namespace ondrel
