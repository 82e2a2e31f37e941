#pragma once

#include "calendar_model.h"

#include <QWidget>

#include <functional>

namespace ondrel {

// The weekday header and the day cells of one month, painted in one widget: a month of 42 cells with
// their chips is one paint, not a few hundred child widgets. Reports taps and right clicks by date.
class CalendarGrid final : public QWidget
{
    Q_OBJECT
public:
    explicit CalendarGrid(QWidget* parent = nullptr);

    // `days` holds one entry per cell, in cell order.
    void setMonth(const QVector<CalendarCell>& cells, const QVector<DayChipData>& days, int rows);
    void setSelected(const QDate& date);
    QDate selected() const { return m_selected; }
    const QVector<CalendarCell>& cells() const { return m_cells; }
    const QVector<DayChipData>& days() const { return m_days; }
    CalendarGridGeometry geometryNow() const { return {size(), m_rows}; }
    // The centre of the cell of `date`, for tests and for placing menus; a null point if not shown.
    QPoint cellCentre(const QDate& date) const;
    // Chip `chip` of the day `date` as drawn (empty when it is not shown), and the title of the chip
    // under `at` (empty over no chip).
    QRect chipRect(const QDate& date, int chip) const;
    QString chipTitleAt(QPoint at) const;

signals:
    void dayTapped(const QDate& date);
    void dayMenuRequested(const QDate& date, const QPoint& globalPos);
    // Enter on the selected day.
    void dayOpened(const QDate& date);
    // Arrow keys: the day the selection should move to (may lie in another month).
    void selectionMoveRequested(const QDate& date);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    bool event(QEvent* event) override;

private:
    int indexOf(const QDate& date) const;
    QRect cellBox(int i) const;
    static int chipsTop(const QRect& box);
    static int chipLines(const QRect& box);
    int shownChips(int i, const QRect& box) const;

    QVector<CalendarCell> m_cells;
    QVector<DayChipData> m_days;
    int m_rows = 5;
    QDate m_selected;
    int m_pressed = -1;
    int m_hovered = -1;
};

} // namespace ondrel
