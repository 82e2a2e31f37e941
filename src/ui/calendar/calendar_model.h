#pragma once

#include "core/models/calendar_schedule.h"

#include <QDate>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace ondrel {

// One day of the month grid.
struct CalendarCell
{
    QDate date;
    QString dayText;   // "1", "02", "23": unpadded where a month begins in the grid, two digits elsewhere
    QString monthText; // "3월" where a month begins in the grid, else empty
    bool inFocusedMonth = false;
    bool isToday = false;
};

// The month the calendar shows and the arithmetic of its grid. Weeks start on Sunday.
struct CalendarMonth
{
    int year = 2026;
    int month = 1;

    static CalendarMonth of(QDate date) { return {date.year(), date.month()}; }
    CalendarMonth previous() const { return month == 1 ? CalendarMonth{year - 1, 12} : CalendarMonth{year, month - 1}; }
    CalendarMonth next() const { return month == 12 ? CalendarMonth{year + 1, 1} : CalendarMonth{year, month + 1}; }
    QDate first() const { return QDate(year, month, 1); }
    int days() const { return first().daysInMonth(); }
    // Cells of the previous month before the first day (Sunday 0 … Saturday 6).
    int leading() const { return first().dayOfWeek() % 7; }
    // 4, 5 or 6.
    int rows() const { return (leading() + days() + 6) / 7; }
    QDate dateAt(int cell) const { return first().addDays(cell - leading()); }
    // Every cell of every row, with its texts.
    QVector<CalendarCell> cells(QDate today) const;
    // "2026 3월".
    QString label() const;
    bool contains(QDate date) const { return date.year() == year && date.month() == month; }
    bool operator==(const CalendarMonth&) const = default;
};

// The header of the grid, Sunday first.
QStringList weekdayNames();

// The key of a day's schedules in the document: "2026-03-05".
QString scheduleDateKey(QDate date);
// The day a key names, or an invalid date for a key that is not one.
QDate dateFromScheduleKey(const QString& key);
// "2026년 3월 5일 (목)".
QString formatScheduleDate(QDate date);
// "09:05".
QString formatTime(TimeOfDay time);
// "09:05", "09:05 - 14:15", or empty without a start time.
QString scheduleTimeLine(const CalendarSchedule& schedule);
// The palette entry of a stored colour index: entries outside the palette are drawn as the first (blue).
int paletteIndex(qint64 colorIndex);
inline constexpr int kScheduleColorCount = 5;

// What a day cell shows of its schedules: the first two as chips, then "+N 더보기".
struct DayChips
{
    static constexpr int kShown = 2;
    int shown = 0;
    QString more;
    static DayChips forCount(int count)
    {
        DayChips c;
        c.shown = std::min(count, kShown);
        if (count > kShown)
            c.more = QStringLiteral("+%1 더보기").arg(count - kShown);
        return c;
    }
};

// What one day cell shows of its schedules.
struct DayChipData
{
    struct Chip
    {
        QString title;
        int color = 0; // palette index
    };
    QVector<Chip> chips; // the first two
    int total = 0;       // readable schedules of the day
    // "+3 더보기" under the two chips, or empty.
    QString more() const;
};

// The readable schedules of one day, in stored order. Entries that cannot be read as schedules are
// left out here and left alone in the document.
QVector<CalendarSchedule> readSchedules(const std::vector<Json>* stored);

// A typed time: "14:15", "1415", "9:05", "905", "9", "14시 15분", "14시". Nothing else.
std::optional<TimeOfDay> parseTimeText(const QString& text);

// Where the grid's parts stand inside a widget of `size`: the weekday header, then the rows sharing
// the rest of the height. Columns share the width; the last column and row take the remainder.
struct CalendarGridGeometry
{
    static constexpr int kHeaderHeight = 36;
    QSize size;
    int rows = 5;

    QRect header(int column) const;
    QRect cell(int index) const;
    // The cell under `point`, or -1 outside the rows.
    int cellAt(QPoint point) const;

private:
    int columnX(int column) const { return column * size.width() / 7; }
    int rowY(int row) const { return kHeaderHeight + row * (size.height() - kHeaderHeight) / rows; }
};

// The month picker's state: the year it shows, whether it lists months or the twelve years from
// `decadeStart`, and which cell is marked.
struct MonthPickerModel
{
    CalendarMonth focused;
    int pickerYear = focused.year;
    bool yearMode = false;
    int decadeStart = 0;

    static MonthPickerModel openOn(CalendarMonth focused);
    // "2026년" or "2016 – 2027".
    QString label() const;
    void toggleMode() { yearMode = !yearMode; }
    // One year in month mode, twelve in year mode.
    void step(int direction);
    QString cellText(int index) const;
    bool isMarked(int index) const;
    // A tap on a cell: in month mode the chosen month; in year mode the year is taken and month mode
    // comes back (no month chosen).
    std::optional<CalendarMonth> choose(int index);
};

} // namespace ondrel
