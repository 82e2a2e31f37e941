#include "workspace_provider.h"

namespace ondrel {

void WorkspaceProvider::addCalendarSchedule(const QString& dateKey, const Json& schedule)
{
    // The reader takes only objects with a text id as schedules; anything else stored here would make
    // the whole saved document unreadable.
    if (!schedule.is_object() || !storedString(schedule, "id"))
        return;
    Recording recording(*this, {QStringLiteral("일정 추가")});
    keepDay(dateKey);
    std::vector<Json> list;
    if (const auto* existing = m_store.calendarSchedules.find(dateKey))
        list = *existing;
    list.push_back(schedule);
    m_store.calendarSchedules.insertOrAssign(dateKey, std::move(list));
    commit({.days = {dateKey}});
}

void WorkspaceProvider::deleteCalendarSchedule(const QString& dateKey, const QString& scheduleId)
{
    Recording recording(*this, {QStringLiteral("일정 삭제")});
    keepDay(dateKey);
    std::vector<Json> kept;
    if (const auto* existing = m_store.calendarSchedules.find(dateKey)) {
        const std::string id = toStd(scheduleId);
        for (const Json& s : *existing) {
            const auto it = s.find("id");
            if (it == s.end() || !it->is_string() || it->get_ref<const std::string&>() != id)
                kept.push_back(s);
        }
    }
    // The day keeps its key even when its list is now empty.
    m_store.calendarSchedules.insertOrAssign(dateKey, std::move(kept));
    commit({.days = {dateKey}});
}

} // namespace ondrel
