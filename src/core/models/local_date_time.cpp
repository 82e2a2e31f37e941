/*
 * Reads and writes LocalDateTime values as ISO 8601 text and converts between civil dates and day
 * counts from 1970-01-01. parse walks the text with a Cursor and checks each field's range. It
 * then turns the fields into seconds with daysFromCivil and rebuilds them, either with
 * civilFromDays (so 24:00 rolls into the next day) or, when a zone designator or offset is
 * present, through localtime_r into the local zone. toIsoStdString writes a form that parse reads
 * back, and sortKey uses the same day count to give an orderable number.
 */
#include "local_date_time.h"

#include <QDateTime>
#include <QTimeZone>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace ondrel {

namespace {

bool isLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// `m` must be 1…12; it indexes kDays directly.
int daysInMonth(int y, int m)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// Days from 1970-01-01 to the given civil date (Howard Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Counting years from March puts a leap day at the end of its year. Example: 1970-03-01 gives
    // era 4, yoe 370, doy 0, doe 135139, and 4·146097 + 135139 − 719468 = 59, which is 31 + 28
    // days.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Civil date from days since 1970-01-01, the inverse of daysFromCivil.
void civilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    // Undoes the shift of daysFromCivil, so 59 comes back as 1970-03-01 and month ≤ 2 moves the
    // year forward again.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

// The wall-clock time `secs` seconds after 1970-01-01T00:00 (read without a zone).
std::optional<LocalDateTime> fromSecondsAsUtc(std::int64_t secs, int microsecond)
{
    // Floor division, so `rest` is never negative: secs −1 gives days −1 and rest 86399, which is
    // 23:59:59 of 1969-12-31.
    const std::int64_t days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    const auto rest = static_cast<int>(secs - days * 86400);
    LocalDateTime t;
    civilFromDays(days, t.year, t.month, t.day);
    t.hour = rest / 3600;
    t.minute = rest / 60 % 60;
    t.second = rest % 60;
    t.microsecond = microsecond;
    return t;
}

// Expanded years carry up to six digits.
constexpr int kMaxYearDigits = 6;
// The largest year that six expanded digits can hold. parse rejects any result beyond it,
// including one pushed there by a zone conversion.
constexpr int kMaxYear = 999999;

class Cursor
{
public:
    explicit Cursor(std::string_view s) : m_s(s) {}
    bool atEnd() const { return m_pos >= m_s.size(); }
    // At the end, peek gives '\0', which matches no digit or separator, so take() and digits()
    // fail there without their own bounds check.
    char peek() const { return atEnd() ? '\0' : m_s[m_pos]; }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    // Reads exactly n digits.
    std::optional<int> digits(int n)
    {
        int v = 0;
        for (int i = 0; i < n; ++i) {
            const char c = peek();
            if (c < '0' || c > '9')
                return std::nullopt;
            v = v * 10 + (c - '0');
            ++m_pos;
        }
        return v;
    }
    bool isDigit() const { return peek() >= '0' && peek() <= '9'; }
    // Advances unchecked; callers call it only after peek() has shown the character.
    void skip() { ++m_pos; }

private:
    std::string_view m_s;
    std::size_t m_pos = 0;
};

} // namespace

LocalDateTime LocalDateTime::now()
{
    using namespace std::chrono;
    // The seconds and the microseconds come from one clock reading, so they always agree.
    const auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    const std::time_t secs = static_cast<std::time_t>(us / 1'000'000);
    std::tm tm{};
    localtime_r(&secs, &tm);
    return {tm.tm_year + 1900,
            tm.tm_mon + 1,
            tm.tm_mday,
            tm.tm_hour,
            tm.tm_min,
            tm.tm_sec,
            static_cast<int>(us % 1'000'000)};
}

std::optional<LocalDateTime> LocalDateTime::parse(QStringView text)
{
    // Goes through UTF-8 so that one parser serves both overloads.
    const QByteArray utf8 = text.toUtf8();
    return parse(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

std::optional<LocalDateTime> LocalDateTime::parse(std::string_view text)
{
    Cursor c(text);
    LocalDateTime t;
    // Four-digit years, or the expanded form with a sign and more digits (+002025, -000001), which is
    // also how years outside 0…9999 are written.
    if (c.peek() == '+' || c.peek() == '-') {
        const bool negative = c.peek() == '-';
        c.skip();
        int digits = 0;
        int year = 0;
        // At most six digits are taken. A seventh, or fewer than four, is rejected next, so
        // "+002025" gives 2025 and "+12" fails.
        while (c.isDigit() && digits < kMaxYearDigits) {
            year = year * 10 + (c.peek() - '0');
            c.skip();
            ++digits;
        }
        if (digits < 4 || c.isDigit())
            return std::nullopt;
        t.year = negative ? -year : year;
    } else {
        const auto year = c.digits(4);
        if (!year)
            return std::nullopt;
        t.year = *year;
    }
    // A '-' after the year demands one after the month too. "20250307" and "2025-03-07" pass, but
    // "2025-0307" fails.
    const bool extended = c.take('-');
    const auto month = c.digits(2);
    if (!month || (extended && !c.take('-')))
        return std::nullopt;
    const auto day = c.digits(2);
    if (!day)
        return std::nullopt;
    t.month = *month;
    t.day = *day;
    // February 29 passes only in leap years, by isLeap.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > daysInMonth(t.year, t.month))
        return std::nullopt;
    // A bare date is midnight, with no zone applied.
    if (c.atEnd())
        return t;
    if (!c.take('T') && !c.take(' '))
        return std::nullopt;

    const auto hour = c.digits(2);
    if (!hour)
        return std::nullopt;
    t.hour = *hour;
    // A ':' after the hour marks the extended form, which then needs ':' before seconds too. The
    // basic form takes seconds only when a digit follows. "T12" alone is an hour, but "T12:"
    // fails.
    const bool timeExtended = c.take(':');
    if (c.isDigit()) {
        const auto minute = c.digits(2);
        if (!minute)
            return std::nullopt;
        t.minute = *minute;
        if (timeExtended ? c.take(':') : c.isDigit()) {
            const auto second = c.digits(2);
            if (!second)
                return std::nullopt;
            t.second = *second;
            if (c.take('.') || c.take(',')) {
                if (!c.isDigit())
                    return std::nullopt;
                // Digits past the sixth add scale 0, so they are read but dropped. ".5" gives
                // 500000, and ".1234567" gives 123456.
                int scale = 100000;
                while (c.isDigit()) {
                    t.microsecond += (c.peek() - '0') * scale;
                    scale /= 10;
                    c.skip();
                }
            }
        }
    } else if (timeExtended) {
        return std::nullopt;
    }
    // 24:00 is the end of the day, which is the start of the next.
    const bool endOfDay = t.hour == 24 && t.minute == 0 && t.second == 0 && t.microsecond == 0;
    if ((t.hour > 23 && !endOfDay) || t.minute > 59 || t.second > 59)
        return std::nullopt;

    int offsetSeconds = 0;
    bool zoned = false;
    if (c.take('Z') || c.take('z')) {
        zoned = true;
    } else if (c.peek() == '+' || c.peek() == '-') {
        zoned = true;
        const int sign = c.peek() == '-' ? -1 : 1;
        c.skip();
        const auto oh = c.digits(2);
        if (!oh)
            return std::nullopt;
        int om = 0;
        // The minutes of an offset are optional, with or without ':'. "+05", "+0530" and "+05:30"
        // all pass.
        if (!c.atEnd()) {
            c.take(':');
            const auto m = c.digits(2);
            if (!m)
                return std::nullopt;
            om = *m;
        }
        if (*oh > 23 || om > 59)
            return std::nullopt;
        // Example: "+02:00" gives 7200. Subtracting it from the wall time below gives the UTC
        // instant, so 12:00+02:00 becomes 10:00 UTC before localtime_r.
        offsetSeconds = sign * (*oh * 3600 + om * 60);
    }
    if (!c.atEnd())
        return std::nullopt;

    const std::int64_t days = daysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day));
    // Hour 24 adds a full day here, so "2025-03-07T24:00" comes back from fromSecondsAsUtc as
    // 2025-03-08T00:00.
    const std::int64_t wallSecs = days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
    std::optional<LocalDateTime> result;
    if (!zoned) {
        result = fromSecondsAsUtc(wallSecs, t.microsecond);
    } else {
        // A zone designator: the instant in local time, keeping the microseconds.
        const auto secs = static_cast<std::time_t>(wallSecs - offsetSeconds);
        // localtime_r can fail for an instant it cannot represent; the whole parse then fails.
        std::tm tm{};
        if (!localtime_r(&secs, &tm))
            return std::nullopt;
        result = LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,   tm.tm_hour,
                               tm.tm_min,         tm.tm_sec,     t.microsecond};
    }
    // Only years that the writer can write and this reader read again are taken.
    if (!result || std::abs(result->year) > kMaxYear)
        return std::nullopt;
    return result;
}

std::string LocalDateTime::toIsoStdString() const
{
    // Years outside 0…9999 take the expanded form, which parse() reads back.
    char yearText[16];
    // The expanded form always has a sign and six digits, matching what parse accepts. For
    // example, −1 is written "-000001".
    if (year >= 0 && year <= 9999)
        std::snprintf(yearText, sizeof yearText, "%04d", year);
    else
        std::snprintf(yearText, sizeof yearText, "%c%06d", year < 0 ? '-' : '+', std::abs(year));
    char buf[64];
    // Milliseconds are always written. Example: 123456 µs gives ".123456" and 120000 µs gives
    // ".120".
    const int ms = microsecond / 1000;
    const int rest = microsecond % 1000;
    if (rest == 0)
        std::snprintf(buf, sizeof buf, "%s-%02d-%02dT%02d:%02d:%02d.%03d", yearText, month, day, hour, minute, second,
                      ms);
    else
        std::snprintf(buf, sizeof buf, "%s-%02d-%02dT%02d:%02d:%02d.%03d%03d", yearText, month, day, hour, minute,
                      second, ms, rest);
    return buf;
}

QString LocalDateTime::toIsoString() const
{
    return QString::fromStdString(toIsoStdString());
}

std::int64_t LocalDateTime::sortKey() const
{
    // The fields are read as UTC, so no zone affects the order. For example, 1970-01-01T00:00:01.5
    // gives 1500000.
    return (daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
            minute * 60 + second) *
               1'000'000 +
           microsecond;
}

QString dateKey(int year, int month, int day)
{
    // Only month and day are padded. A negative year keeps its sign, as in "-1-03-07".
    return QStringLiteral("%1-%2-%3").arg(year).arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
}

} // namespace ondrel
