/*
 * Reads and writes calendar schedules as JSON, and turns date keys into dates. fromJson needs an
 * id and a title. Start and end times and the reminder list may be left out, but a present one
 * must be well formed or FieldReader reports it. readTime and writeTime are a pair: a time is an
 * {hour, minute} object, and a missing time is written as JSON null.
 */
#include "calendar_schedule.h"

#include <QRegularExpression>

namespace ondrel {

namespace {

std::optional<TimeOfDay> readTime(const FieldReader& r, const char* key, const QString& where)
{
    // A missing key gives no time. A present one must be an object with both hour and minute, and
    // its reader labels messages such as schedule "s1" startTime.
    const Json* v = r.value(key);
    if (!v)
        return std::nullopt;
    if (!v->is_object())
        r.fail(key, "must be an object with hour and minute");
    const FieldReader t(*v, where + QStringLiteral(" ") + QString::fromUtf8(key));
    if (!t.value("hour") || !t.value("minute"))
        r.fail(key, "needs both hour and minute");
    // The 0 defaults are never used, because both keys were checked just above; 24:00 and 9:60 are
    // rejected.
    const qint64 hour = t.integer("hour", 0);
    const qint64 minute = t.integer("minute", 0);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        r.fail(key, "is not a time of day");
    return TimeOfDay{static_cast<int>(hour), static_cast<int>(minute)};
}

Json writeTime(const std::optional<TimeOfDay>& t)
{
    // A missing time is written as JSON null rather than left out.
    if (!t)
        return nullptr;
    Json j = Json::object();
    j["hour"] = t->hour;
    j["minute"] = t->minute;
    return j;
}

} // namespace

CalendarSchedule CalendarSchedule::fromJson(const Json& json)
{
    requireObject(json, QStringLiteral("a schedule"));
    CalendarSchedule s;
    s.id = FieldReader(json, QStringLiteral("a schedule")).requiredString("id");
    const QString where = QStringLiteral("schedule \"%1\"").arg(s.id);
    const FieldReader r(json, where);
    s.title = r.requiredString("title");
    s.startTime = readTime(r, "startTime", where);
    s.endTime = readTime(r, "endTime", where);
    s.colorIndex = r.integer("colorIndex", 0);
    if (const Json* list = r.value("reminderMinutes")) {
        if (!list->is_array())
            r.fail("reminderMinutes", "must be an array of integers");
        // Each element must be a JSON integer, so 1.5 and "10" are rejected.
        for (const Json& m : *list) {
            if (!m.is_number_integer())
                r.fail("reminderMinutes", "must hold only integers");
            s.reminderMinutes.push_back(m.get<qint64>());
        }
    }
    return s;
}

Json CalendarSchedule::toJson() const
{
    Json j = Json::object();
    j["id"] = toStd(id);
    j["title"] = toStd(title);
    j["startTime"] = writeTime(startTime);
    j["endTime"] = writeTime(endTime);
    j["colorIndex"] = colorIndex;
    j["reminderMinutes"] = reminderMinutes;
    return j;
}

QDate dateOfKey(const QString& dateKey)
{
    // The key must be exactly a year of one to six digits, with an optional minus, then a
    // two-digit month and a two-digit day. "999-12-31" matches, and "2026-3-5" does not. A match
    // is not enough: "2026-02-30" matches, yet QDate makes it an invalid date, and year 0 is
    // invalid as well.
    static const QRegularExpression pattern(QStringLiteral("^(-?\\d{1,6})-(\\d{2})-(\\d{2})$"));
    const auto m = pattern.match(dateKey);
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

} // namespace ondrel
