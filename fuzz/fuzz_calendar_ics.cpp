// Any bytes are either refused with an IcsRefusal or read as schedules; the schedules, written as a
// calendar again, read back as as many (all but those after 2999, which libical cannot write).
// Anything else (a crash, a sanitizer report, another exception) is a finding.
#include "core/transfer/calendar_ics.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const QString zone = QStringLiteral("Europe/Berlin");
    ondrel::IcsCalendar calendar;
    try {
        calendar = ondrel::readCalendarIcs(text, zone);
    } catch (const ondrel::IcsRefusal&) {
        return 0;
    }
    ondrel::WorkspaceStore store = ondrel::WorkspaceStore::create();
    store.settings.timezone = zone;
    for (const auto& [key, schedule] : calendar.schedules) {
        std::vector<ondrel::Json> list;
        if (const auto* existing = store.calendarSchedules.find(key))
            list = *existing;
        ondrel::CalendarSchedule s = schedule;
        s.id = QStringLiteral("1");
        list.push_back(s.toJson());
        store.calendarSchedules.insertOrAssign(key, std::move(list));
    }
    const ondrel::IcsExport ics = ondrel::exportCalendarIcs(store, QDateTime::currentDateTimeUtc());
    if (ics.events + ics.tooLate != static_cast<qsizetype>(calendar.schedules.size()))
        std::abort();
    if (ics.events == 0)
        return 0;
    // Outside the try: a written calendar that does not read back escapes and aborts.
    const ondrel::IcsCalendar back = ondrel::readCalendarIcs(ics.text, zone);
    if (static_cast<qsizetype>(back.schedules.size()) != ics.events)
        std::abort();
    return 0;
}
