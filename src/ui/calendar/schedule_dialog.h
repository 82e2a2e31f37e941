#pragma once

#include "calendar_model.h"
#include "common/panel.h"
#include "common/tone_button.h"
#include "utils/coalesced_refresh.h"

#include <QDateTime>

#include <functional>
#include <set>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLayout;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace ondrel {

class ImeLineEdit;
class ScheduleList;
class TimeButton;
class WorkspaceProvider;

// The schedules of one day and a form to add one: title, start and end time, colour, reminders.
// Additions and deletions are stored at once; the dialog stays open until closed or dismissed.
class ScheduleDialog final : public Panel
{
    Q_OBJECT
public:
    static constexpr int kWidth = 440;
    static constexpr int kListMaxHeight = 220;
    // What the overlay keeps free above and below a centred dialog.
    static constexpr int kWindowMargin = 160;
    using Clock = std::function<QDateTime()>;

    ScheduleDialog(WorkspaceProvider& provider, const QDate& date, Clock clock, QWidget* parent = nullptr);

    QDate date() const { return m_date; }
    // The day's readable schedules, as listed.
    const QVector<CalendarSchedule>& schedules() const { return m_schedules; }
    std::optional<TimeOfDay> startTime() const { return m_start; }
    std::optional<TimeOfDay> endTime() const { return m_end; }
    int colorIndex() const { return m_color; }
    const std::set<qint64>& reminders() const { return m_reminders; }
    ScheduleList* list() const { return m_list; }

    void setStartTime(std::optional<TimeOfDay> time);
    void setEndTime(std::optional<TimeOfDay> time);
    // Adds the schedule of the form (nothing for a blank title) and resets the form.
    void addSchedule();
    // Asks "일정 삭제" first; deletes only on "삭제".
    void deleteSchedule(const QString& id, const QString& title);
    void close();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reload();
    void showForm();
    void pickTime(bool start);
    void relayout();

    WorkspaceProvider& m_provider;
    QDate m_date;
    QString m_key;
    Clock m_clock;
    CoalescedRefresh m_refresh;
    QVector<CalendarSchedule> m_schedules;
    std::optional<TimeOfDay> m_start;
    std::optional<TimeOfDay> m_end;
    int m_color = 0;
    std::set<qint64> m_reminders;

    bool m_watchingWindow = false;
    QLayout* m_header = nullptr;
    QScrollArea* m_body;
    QWidget* m_listSection;
    QScrollArea* m_scroll;
    ScheduleList* m_list;
    ImeLineEdit* m_title;
    TimeButton* m_startButton;
    QLabel* m_dash;
    TimeButton* m_endButton;
    QButtonGroup* m_colors;
    QVector<QAbstractButton*> m_reminderChips;
    ToneButton* m_add;
};

// The rows of the day's schedules, painted: a day of hundreds opens at once and scrolls smoothly.
// Up and Down choose a row, Delete asks to delete it.
class ScheduleList final : public QWidget
{
    Q_OBJECT
public:
    // A row is at least this high; a long title wraps onto more lines and makes it higher.
    static constexpr int kRowHeight = 52;
    explicit ScheduleList(QWidget* parent = nullptr);

    void setSchedules(const QVector<CalendarSchedule>& schedules);
    int count() const { return static_cast<int>(m_schedules.size()); }
    // Row `row`, and its delete button, in this widget's coordinates.
    QRect rowRect(int row) const;
    QRect deleteButton(int row) const;
    // The title as row `row` shows it, wrapped onto lines (a very long one cut, with an ellipsis).
    QString shownTitle(int row) const { return m_titles.value(row); }
    QSize sizeHint() const override;

signals:
    void deleteRequested(const QString& id, const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Wraps the titles at the list's width and works out where each row stands.
    void layRows();
    int rowAt(int y) const;

    QVector<CalendarSchedule> m_schedules;
    QStringList m_titles;       // as shown, with line separators where they wrap
    QVector<int> m_tops;        // of each row, and the bottom of the last
    QVector<int> m_lineHeights; // of each row's title lines, as its fonts (Korean included) need
    int m_laidWidth = -1;
    int m_hoveredDelete = -1;
    int m_current = -1;
};

ScheduleDialog* showScheduleDialog(QWidget* anchor, WorkspaceProvider& provider, const QDate& date,
                                   ScheduleDialog::Clock clock);

} // namespace ondrel
