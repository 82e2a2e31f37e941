/*
 * Builds what the month calendar draws and edits. That covers each month's grid cells with their
 * texts, the date, time and label strings, a day's readable schedules, typed times, the grid's
 * pixel boxes and the month picker's state. CalendarMonth maps a cell index to a date.
 * CalendarGridGeometry maps the same index to a rectangle and a point back to an index.
 * MonthPickerModel keeps the picker's year, year page and mode between taps.
 */
#include "calendar_model.h"

#include "core/models/local_date_time.h"

#include <QRegularExpression>

#include <cmath>

namespace ondrel {

// Yields rows times seven cells, so 6 rows give 42. Cell 0 is the Sunday on or before the first,
// so any leading cells belong to the previous month.
QVector<CalendarCell> CalendarMonth::cells(QDate today) const
{
    const int count = rows() * 7;
    QVector<CalendarCell> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        CalendarCell c;
        c.date = dateAt(i);
        c.inFocusedMonth = contains(c.date);
        c.isToday = c.date == today;
        // Cell 0 and each first of a month carry the month text and an unpadded day, so a grid
        // that opens or ends in another month still names it. Other days are zero-padded to two
        // digits, so 5 becomes "05".
        const bool monthBegins = i == 0 || c.date.day() == 1;
        if (monthBegins) {
            c.monthText = QStringLiteral("%1월").arg(c.date.month());
            c.dayText = QString::number(c.date.day());
        } else {
            c.dayText = QStringLiteral("%1").arg(c.date.day(), 2, 10, QLatin1Char('0'));
        }
        out.append(c);
    }
    return out;
}

QString CalendarMonth::label() const
{
    return QStringLiteral("%1 %2월").arg(year).arg(month);
}

// Derived from the total rather than from the stored chips. A day with 5 schedules holds only two
// chips yet reads "+3 더보기".
QString DayChipData::more() const
{
    return DayChips::forCount(total).more;
}

QStringList weekdayNames()
{
    return {QStringLiteral("일요일"), QStringLiteral("월요일"), QStringLiteral("화요일"), QStringLiteral("수요일"),
            QStringLiteral("목요일"), QStringLiteral("금요일"), QStringLiteral("토요일")};
}

QString scheduleDateKey(QDate date)
{
    return dateKey(date.year(), date.month(), date.day());
}

QDate dateFromScheduleKey(const QString& key)
{
    return dateOfKey(key);
}

QString formatScheduleDate(QDate date)
{
    // Starts on Monday because QDate::dayOfWeek counts 1 for Monday through 7 for Sunday.
    // weekdayNames above starts on Sunday instead.
    static const QString weekdays[] = {QStringLiteral("월"), QStringLiteral("화"), QStringLiteral("수"),
                                       QStringLiteral("목"), QStringLiteral("금"), QStringLiteral("토"),
                                       QStringLiteral("일")};
    return QStringLiteral("%1년 %2월 %3일 (%4)")
        .arg(date.year())
        .arg(date.month())
        .arg(date.day())
        .arg(weekdays[date.dayOfWeek() - 1]);
}

QString formatTime(TimeOfDay time)
{
    return QStringLiteral("%1:%2").arg(time.hour, 2, 10, QLatin1Char('0')).arg(time.minute, 2, 10, QLatin1Char('0'));
}

QString scheduleTimeLine(const CalendarSchedule& schedule)
{
    if (!schedule.startTime)
        return {};
    // An end time is shown only together with a start time.
    if (!schedule.endTime)
        return formatTime(*schedule.startTime);
    return formatTime(*schedule.startTime) + QStringLiteral(" - ") + formatTime(*schedule.endTime);
}

int paletteIndex(qint64 colorIndex)
{
    return colorIndex >= 0 && colorIndex < kScheduleColorCount ? static_cast<int>(colorIndex) : 0;
}

QVector<CalendarSchedule> readSchedules(const std::vector<Json>* stored)
{
    QVector<CalendarSchedule> out;
    if (!stored)
        return out;
    out.reserve(static_cast<qsizetype>(stored->size()));
    // Each entry is parsed on its own, so one that throws drops only itself.
    for (const Json& entry : *stored) {
        try {
            out.append(CalendarSchedule::fromJson(entry));
        } catch (const std::exception&) {
            // Kept in the document as it is; the calendar cannot show it.
        }
    }
    return out;
}

// The colon form is tried first, then the Korean form, then bare digits; the colon may also be
// full-width. With three or four bare digits the last two are minutes: "905" gives 9:05 and "1415"
// gives 14:15. "2460" gives hour 24 and is refused. Unmatched text keeps hour -1 and fails the
// range check.
std::optional<TimeOfDay> parseTimeText(const QString& text)
{
    static const QRegularExpression colon(QStringLiteral("^(\\d{1,2})\\s*[:：]\\s*(\\d{1,2})$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{1,4})$"));
    static const QRegularExpression korean(QStringLiteral("^(\\d{1,2})\\s*시(?:\\s*(\\d{1,2})\\s*분)?$"));
    const QString t = text.trimmed();
    int hour = -1;
    int minute = 0;
    if (auto m = colon.match(t); m.hasMatch()) {
        hour = m.captured(1).toInt();
        minute = m.captured(2).toInt();
    } else if (auto k = korean.match(t); k.hasMatch()) {
        hour = k.captured(1).toInt();
        minute = k.captured(2).isEmpty() ? 0 : k.captured(2).toInt();
    } else if (auto d = digits.match(t); d.hasMatch()) {
        const QString s = d.captured(1);
        if (s.size() <= 2) {
            hour = s.toInt();
        } else {
            hour = s.left(s.size() - 2).toInt();
            minute = s.right(2).toInt();
        }
    }
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    return TimeOfDay{hour, minute};
}

QRect CalendarGridGeometry::header(int column) const
{
    return QRect(QPoint(columnX(column), 0), QPoint(columnX(column + 1) - 1, kHeaderHeight - 1));
}

// Each edge stops one pixel before the next column or row begins, so neighbours never overlap. At
// a width of 703 the columns start at 0, 100, 200, 301, 401, 502 and 602. Each is 100 or 101 wide,
// and together they cover all 703 pixels.
QRect CalendarGridGeometry::cell(int index) const
{
    const int row = index / 7;
    const int column = index % 7;
    return QRect(QPoint(columnX(column), rowY(row)), QPoint(columnX(column + 1) - 1, rowY(row + 1) - 1));
}

// The first row and column whose far edge lies beyond the point win, which matches the boxes
// cell() returns.
int CalendarGridGeometry::cellAt(QPoint point) const
{
    if (point.x() < 0 || point.x() >= size.width() || point.y() < kHeaderHeight || point.y() >= size.height())
        return -1;
    for (int r = 0; r < rows; ++r) {
        if (point.y() >= rowY(r + 1))
            continue;
        for (int c = 0; c < 7; ++c)
            if (point.x() < columnX(c + 1))
                return r * 7 + c;
    }
    return -1;
}

MonthPickerModel MonthPickerModel::openOn(CalendarMonth focused)
{
    MonthPickerModel m;
    m.focused = focused;
    m.pickerYear = focused.year;
    // Year pages start at multiples of 12, and floor rounds down for negative years too. 2026 / 12
    // is 168.8, so the page runs from 2016 to 2027.
    m.decadeStart = static_cast<int>(std::floor(focused.year / 12.0)) * 12;
    return m;
}

QString MonthPickerModel::label() const
{
    if (yearMode)
        return QStringLiteral("%1 – %2").arg(decadeStart).arg(decadeStart + 11);
    return QStringLiteral("%1년").arg(pickerYear);
}

void MonthPickerModel::step(int direction)
{
    if (yearMode)
        decadeStart += 12 * direction;
    else
        pickerYear += direction;
}

QString MonthPickerModel::cellText(int index) const
{
    return yearMode ? QString::number(decadeStart + index) : QStringLiteral("%1월").arg(index + 1);
}

bool MonthPickerModel::isMarked(int index) const
{
    // In year mode the mark follows the picker's year, not the focused month's year.
    if (yearMode)
        return decadeStart + index == pickerYear;
    return pickerYear == focused.year && index + 1 == focused.month;
}

std::optional<CalendarMonth> MonthPickerModel::choose(int index)
{
    // A year tap only turns to that year's months. A month comes back only from a tap in month
    // mode.
    if (yearMode) {
        pickerYear = decadeStart + index;
        yearMode = false;
        return std::nullopt;
    }
    return CalendarMonth{pickerYear, index + 1};
}

} // namespace ondrel
