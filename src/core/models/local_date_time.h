#pragma once

#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

namespace ondrel {

// A local wall-clock time to the microsecond. QDateTime keeps milliseconds only, and documents written
// elsewhere carry microseconds that must come back unchanged.
struct LocalDateTime
{
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int microsecond = 0;

    static LocalDateTime now();
    // Any ISO 8601 date or date-time (expanded years, 24:00, a comma before the fraction); a zone
    // designator or offset converts the time to local time.
    static std::optional<LocalDateTime> parse(QStringView text);
    static std::optional<LocalDateTime> parse(std::string_view text);

    // YYYY-MM-DDTHH:MM:SS.mmm, with three more digits when the microseconds are not whole milliseconds;
    // a year outside 0…9999 is written expanded (+010000, -000001).
    QString toIsoString() const;
    std::string toIsoStdString() const;

    // Microseconds since the Unix epoch, reading the fields as UTC; for ordering and arithmetic only.
    std::int64_t sortKey() const;

    auto operator<=>(const LocalDateTime&) const = default;
};

// "2025-03-07": the year unpadded, month and day two digits. The key of a day's schedules.
QString dateKey(int year, int month, int day);

} // namespace ondrel
