#pragma once

#include "calendar_model.h"
#include "utils/coalesced_refresh.h"

#include <QDateTime>
#include <QHash>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace ondrel {

class CalendarGrid;
class WorkspaceProvider;

// The month calendar: a toolbar to move between months and a grid of days with their schedules.
// A first tap on a day selects it, a second opens its schedules; a right click offers "일정추가".
class CalendarScreen final : public QWidget
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    static constexpr int kToolbarHeight = 48;

    // `clock` gives the local date and time (the system's unless a test gives its own).
    CalendarScreen(WorkspaceProvider& provider, std::function<void()> toggleSidebar, QWidget* parent = nullptr,
                   Clock clock = {});

    void setSidebarVisible(bool visible);
    // Starts again on `clock`'s current month, with no day selected.
    void setClock(Clock clock);
    CalendarMonth focusedMonth() const { return m_month; }
    QDate selectedDate() const { return m_selected; }
    QDate today() const { return m_today; }
    CalendarGrid* grid() const { return m_grid; }

    void showMonth(CalendarMonth month);
    // The month of `date`, with `date` selected: where a change to its schedules is seen.
    void showDay(const QDate& date);
    void previousMonth();
    void nextMonth();
    // The current month, with no day selected.
    void goToToday();
    void onDayTapped(const QDate& date);
    void openSchedules(const QDate& date);
    void openMonthPicker();

private:
    void refresh();
    void daysChanged(const QString& firstKey, const QString& lastKey);
    const DayChipData& dayData(const QDate& date);
    void checkToday();
    void showDayMenu(const QDate& date, const QPoint& globalPos);
    void select(const QDate& date);

    WorkspaceProvider& m_provider;
    std::function<void()> m_toggleSidebar;
    Clock m_clock;
    CoalescedRefresh m_refresh;
    CalendarMonth m_month;
    QDate m_selected;
    QDate m_today;
    // What each day shows, kept until that day's schedules change: a refresh reads only the days it
    // shows, and only those it has not read before.
    QHash<QString, DayChipData> m_dayCache;
    QTimer* m_midnight;
    QToolButton* m_menu;
    QPushButton* m_todayButton;
    QToolButton* m_prev;
    QToolButton* m_next;
    QLabel* m_label;
    QToolButton* m_pickerButton;
    CalendarGrid* m_grid;
};

} // namespace ondrel
