#include "calendar_operations.h"

#include "../models/ids.h"

#include <QHash>
#include <QSet>

namespace ondrel {

void addCalendarSchedule(WorkspaceEdit& edit, const QString& dateKey, const Json& schedule)
{
    // The reader takes only objects with a text id as schedules; anything else stored here would make
    // the whole saved document unreadable.
    if (!schedule.is_object() || !storedString(schedule, "id"))
        return;
    edit.describe({QStringLiteral("일정 추가")});
    std::vector<Json> list;
    if (const auto* existing = edit.store().calendarSchedules.find(dateKey))
        list = *existing;
    list.push_back(schedule);
    edit.putDay(dateKey, std::move(list));
}

void deleteCalendarSchedule(WorkspaceEdit& edit, const QString& dateKey, const QString& scheduleId)
{
    edit.describe({QStringLiteral("일정 삭제")});
    std::vector<Json> kept;
    if (const auto* existing = edit.store().calendarSchedules.find(dateKey)) {
        const std::string id = toStd(scheduleId);
        for (const Json& s : *existing) {
            const auto it = s.find("id");
            if (it == s.end() || !it->is_string() || it->get_ref<const std::string&>() != id)
                kept.push_back(s);
        }
    }
    // The day keeps its key even when its list is now empty.
    edit.putDay(dateKey, std::move(kept));
}

namespace {

// What makes two schedules of a day the same to an import.
QString sameness(const CalendarSchedule& s)
{
    auto time = [](const std::optional<TimeOfDay>& t) {
        return t ? QStringLiteral("%1:%2").arg(t->hour).arg(t->minute) : QStringLiteral("-");
    };
    return s.title + QChar(0x1f) + time(s.startTime) + QChar(0x1f) + time(s.endTime);
}

} // namespace

ScheduleImportCount addCalendarSchedules(WorkspaceEdit& edit,
                                         const std::vector<std::pair<QString, CalendarSchedule>>& schedules)
{
    edit.describe({QStringLiteral("일정 가져오기")});
    // Each day is put once, with all it gains, in the order the days first come.
    QHash<QString, std::vector<const CalendarSchedule*>> byDay;
    QStringList days;
    for (const auto& [key, schedule] : schedules) {
        auto& list = byDay[key];
        if (list.empty())
            days << key;
        list.push_back(&schedule);
    }
    ScheduleImportCount count;
    for (const QString& key : days) {
        std::vector<Json> list;
        if (const auto* existing = edit.store().calendarSchedules.find(key))
            list = *existing;
        QSet<QString> there;
        for (const Json& entry : list) {
            try {
                there.insert(sameness(CalendarSchedule::fromJson(entry)));
            } catch (const DocumentError&) {
                // An entry that is no schedule stays as it is and is like none of the new ones.
            }
        }
        const qsizetype before = count.added;
        for (const CalendarSchedule* s : byDay.value(key)) {
            const QString same = sameness(*s);
            if (there.contains(same)) {
                ++count.duplicates;
                continue;
            }
            there.insert(same);
            CalendarSchedule added = *s;
            added.id = QString::number(nextTimeMillis());
            list.push_back(added.toJson());
            ++count.added;
        }
        if (count.added > before)
            edit.putDay(key, std::move(list));
    }
    return count;
}

void addCalendarSchedule(WorkspaceProvider& provider, const QString& dateKey, const Json& schedule)
{
    runEdit(provider, [&](WorkspaceEdit& edit) { addCalendarSchedule(edit, dateKey, schedule); });
}

void deleteCalendarSchedule(WorkspaceProvider& provider, const QString& dateKey, const QString& scheduleId)
{
    runEdit(provider, [&](WorkspaceEdit& edit) { deleteCalendarSchedule(edit, dateKey, scheduleId); });
}

ScheduleImportCount addCalendarSchedules(WorkspaceProvider& provider,
                                         const std::vector<std::pair<QString, CalendarSchedule>>& schedules)
{
    return runEdit(provider, [&](WorkspaceEdit& edit) { return addCalendarSchedules(edit, schedules); });
}

} // namespace ondrel
