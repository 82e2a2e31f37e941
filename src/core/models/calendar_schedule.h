#pragma once

#include "json_support.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace ondrel {

struct TimeOfDay
{
    int hour = 0;
    int minute = 0;
    bool operator==(const TimeOfDay&) const = default;
};

// One timed entry of a calendar day. The document keeps schedules as JSON objects (unknown keys
// survive); views convert with fromJson and toJson.
struct CalendarSchedule
{
    QString id;
    QString title;
    std::optional<TimeOfDay> startTime;
    std::optional<TimeOfDay> endTime;
    qint64 colorIndex = 0;
    std::vector<qint64> reminderMinutes;

    static CalendarSchedule fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const CalendarSchedule&) const = default;
};

// The day a date key ("2026-03-05", "999-12-31") names, or an invalid date for a text that is not one.
QDate dateOfKey(const QString& dateKey);

} // namespace ondrel
