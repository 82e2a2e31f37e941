#include "local_date_time.h"

#include <QDateTime>
#include <QTimeZone>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace ondrel {

namespace {

bool isLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// Days from 1970-01-01 to the given civil date (Howard Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

class Cursor
{
public:
    explicit Cursor(std::string_view s) : m_s(s) {}
    bool atEnd() const { return m_pos >= m_s.size(); }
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
    void skip() { ++m_pos; }

private:
    std::string_view m_s;
    std::size_t m_pos = 0;
};

} // namespace

LocalDateTime LocalDateTime::now()
{
    using namespace std::chrono;
    const auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    const std::time_t secs = static_cast<std::time_t>(us / 1'000'000);
    std::tm tm{};
    localtime_r(&secs, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
            static_cast<int>(us % 1'000'000)};
}

std::optional<LocalDateTime> LocalDateTime::parse(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    return parse(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

std::optional<LocalDateTime> LocalDateTime::parse(std::string_view text)
{
    Cursor c(text);
    LocalDateTime t;
    const auto year = c.digits(4);
    if (!year)
        return std::nullopt;
    t.year = *year;
    const bool extended = c.take('-');
    const auto month = c.digits(2);
    if (!month || (extended && !c.take('-')))
        return std::nullopt;
    const auto day = c.digits(2);
    if (!day)
        return std::nullopt;
    t.month = *month;
    t.day = *day;
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > daysInMonth(t.year, t.month))
        return std::nullopt;
    if (c.atEnd())
        return t;
    if (!c.take('T') && !c.take(' '))
        return std::nullopt;

    const auto hour = c.digits(2);
    if (!hour)
        return std::nullopt;
    t.hour = *hour;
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
    if (t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    if (c.atEnd())
        return t;

    // A zone designator: convert the instant to local time, keeping the microseconds.
    int offsetSeconds = 0;
    if (c.take('Z') || c.take('z')) {
        offsetSeconds = 0;
    } else if (c.peek() == '+' || c.peek() == '-') {
        const int sign = c.peek() == '-' ? -1 : 1;
        c.skip();
        const auto oh = c.digits(2);
        if (!oh)
            return std::nullopt;
        int om = 0;
        if (!c.atEnd()) {
            c.take(':');
            const auto m = c.digits(2);
            if (!m)
                return std::nullopt;
            om = *m;
        }
        offsetSeconds = sign * (*oh * 3600 + om * 60);
    } else {
        return std::nullopt;
    }
    if (!c.atEnd())
        return std::nullopt;
    const std::int64_t utcSecs = daysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) * 86400
                                 + t.hour * 3600 + t.minute * 60 + t.second - offsetSeconds;
    const auto secs = static_cast<std::time_t>(utcSecs);
    std::tm tm{};
    localtime_r(&secs, &tm);
    return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, t.microsecond};
}

std::string LocalDateTime::toIsoStdString() const
{
    char buf[40];
    const int ms = microsecond / 1000;
    const int rest = microsecond % 1000;
    if (rest == 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", year, month, day, hour, minute, second, ms);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%03d", year, month, day, hour, minute, second,
                      ms, rest);
    return buf;
}

QString LocalDateTime::toIsoString() const
{
    return QString::fromStdString(toIsoStdString());
}

std::int64_t LocalDateTime::sortKey() const
{
    return (daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600
            + minute * 60 + second) * 1'000'000
           + microsecond;
}

QString dateKey(int year, int month, int day)
{
    return QStringLiteral("%1-%2-%3")
        .arg(year)
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

} // namespace ondrel
