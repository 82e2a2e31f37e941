#include "calendar_operations.h"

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

void addCalendarSchedule(WorkspaceProvider& provider, const QString& dateKey, const Json& schedule)
{
    runEdit(provider, [&](WorkspaceEdit& edit) { addCalendarSchedule(edit, dateKey, schedule); });
}

void deleteCalendarSchedule(WorkspaceProvider& provider, const QString& dateKey, const QString& scheduleId)
{
    runEdit(provider, [&](WorkspaceEdit& edit) { deleteCalendarSchedule(edit, dateKey, scheduleId); });
}

} // namespace ondrel
