#include "calendar_ics.h"
#include "libical_support.h"

#include <QSet>

#include <algorithm>
#include <cstdlib>

namespace ondrel {

namespace {

// RFC 7986 colour names for the schedule palette (blue, green, red, orange, purple); the reader maps
// them back.
constexpr const char* kColorNames[] = {"blue", "green", "red", "orange", "purple"};

// libical writes no date after the year 3000 (zeros instead), and an all-day event of the last day
// of 3000 ends on a day after it.
constexpr int kLastYear = 2999;

// Reminders beyond a hundred years are no reminders a calendar app could keep.
constexpr qint64 kMaxReminderMinutes = 100LL * 366 * 24 * 60;

// TEXT as RFC 5545 allows it: control characters but tab and line break are dropped (libical escapes
// the rest), and a C string cannot hold U+0000.
std::string icsText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            out += QLatin1Char('\n');
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n' || c == u'\t' || (c.unicode() >= 0x20 && c.unicode() != 0x7f)) {
            out += c;
        }
    }
    return toStd(out);
}

void appendProperty(std::string& out, icalproperty* property)
{
    out += ical::take(icalproperty_as_ical_string_r(property));
    icalproperty_free(property);
}

icalproperty* textProperty(const char* xName, const QString& value)
{
    // libical escapes an X- value's backslashes and line breaks; commas may stand as they are.
    icalproperty* p = icalproperty_new_x(icsText(value).c_str());
    icalproperty_set_x_name(p, xName);
    return p;
}

icaltimetype dateValue(QDate date)
{
    icaltimetype t = icaltime_null_date();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    return t;
}

// How the times of the file name their zone: a TZID of the setting, UTC, or none (floating).
struct TimeStyle
{
    icaltimezone* utc = nullptr;
    QByteArray tzid; // empty: no TZID parameter
};

icalproperty* timeProperty(icalproperty* (*make)(icaltimetype), QDate date, TimeOfDay time, const TimeStyle& style)
{
    icaltimetype t = icaltime_null_time();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    t.hour = time.hour;
    t.minute = time.minute;
    if (style.utc)
        t = icaltime_set_timezone(&t, style.utc);
    icalproperty* p = make(t);
    if (!style.tzid.isEmpty())
        icalproperty_add_parameter(p, icalparameter_new_tzid(style.tzid.constData()));
    return p;
}

icaldurationtype beforeStart(qint64 minutes)
{
    icaldurationtype d = icaldurationtype_null_duration();
    const qint64 size = std::abs(minutes);
    d.is_neg = minutes > 0; // before the start; a negative stored offset is after it
    d.days = static_cast<unsigned int>(size / (24 * 60));
    d.hours = static_cast<unsigned int>(size % (24 * 60) / 60);
    d.minutes = static_cast<unsigned int>(size % 60);
    return d;
}

std::string eventText(const CalendarSchedule& s, QDate date, const QString& uid, icaltimetype stamp,
                      const TimeStyle& style)
{
    ical::Component event(icalcomponent_new_vevent());
    icalcomponent_add_property(event.get(), icalproperty_new_uid(icsText(uid).c_str()));
    icalcomponent_add_property(event.get(), icalproperty_new_dtstamp(stamp));
    icalcomponent_add_property(event.get(), icalproperty_new_summary(icsText(s.title).c_str()));
    if (!s.startTime) {
        // A day without a time: an all-day event, which ends (exclusively) on the next day.
        icalcomponent_add_property(event.get(), icalproperty_new_dtstart(dateValue(date)));
        icalcomponent_add_property(event.get(), icalproperty_new_dtend(dateValue(date.addDays(1))));
    } else {
        icalcomponent_add_property(event.get(), timeProperty(icalproperty_new_dtstart, date, *s.startTime, style));
        if (s.endTime) {
            // An end before the start is taken as the next morning: a calendar event cannot end
            // before it starts.
            const bool nextDay =
                std::pair(s.endTime->hour, s.endTime->minute) < std::pair(s.startTime->hour, s.startTime->minute);
            icalcomponent_add_property(
                event.get(), timeProperty(icalproperty_new_dtend, nextDay ? date.addDays(1) : date, *s.endTime, style));
        }
    }
    if (s.colorIndex >= 0 && s.colorIndex < static_cast<qint64>(std::size(kColorNames)))
        icalcomponent_add_property(event.get(), icalproperty_new_color(kColorNames[s.colorIndex]));

    std::vector<qint64> reminders = s.reminderMinutes;
    std::sort(reminders.begin(), reminders.end());
    reminders.erase(std::unique(reminders.begin(), reminders.end()), reminders.end());
    for (const qint64 minutes : reminders) {
        if (std::abs(minutes) > kMaxReminderMinutes)
            continue;
        icalcomponent* alarm = icalcomponent_new_valarm();
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icalcomponent_add_property(alarm, icalproperty_new_description(icsText(s.title).c_str()));
        icaltriggertype trigger{icaltime_null_time(), beforeStart(minutes)};
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        icalcomponent_add_component(event.get(), alarm);
    }
    return ical::take(icalcomponent_as_ical_string_r(event.get()));
}

} // namespace

namespace ical {

std::mutex& mutex()
{
    static std::mutex m;
    return m;
}

} // namespace ical

QStringList IcsExport::notes() const
{
    QStringList out;
    if (unreadable > 0)
        out << QStringLiteral("읽을 수 없는 일정 %1개는 내보내지 않았습니다.").arg(unreadable);
    if (tooLate > 0)
        out << QStringLiteral("2999년 뒤의 일정 %1개는 iCalendar로 적을 수 없어 내보내지 않았습니다.").arg(tooLate);
    if (floatingTimes)
        out << QStringLiteral("시간대 설정 \"%1\"을(를) 알 수 없어 시각을 시간대 없이 적었습니다.").arg(timeZone);
    return out;
}

QString calendarExportFileName(const LocalDateTime& date)
{
    return QStringLiteral("ondrel_calendar_%1%2%3.ics")
        .arg(date.year)
        .arg(date.month, 2, 10, QLatin1Char('0'))
        .arg(date.day, 2, 10, QLatin1Char('0'));
}

IcsExport exportCalendarIcs(const WorkspaceStore& store, const QDateTime& stamp)
{
    IcsExport out;
    out.timeZone = store.settings.timezone;

    // Days in date order; within a day, the stored order.
    std::vector<std::pair<QDate, const std::vector<Json>*>> days;
    for (const auto& [key, list] : store.calendarSchedules) {
        const QDate date = dateOfKey(key);
        if (!date.isValid() || date.year() < 1 || date.year() > 9999)
            out.unreadable += static_cast<qsizetype>(list.size());
        else if (date.year() > kLastYear)
            out.tooLate += static_cast<qsizetype>(list.size());
        else
            days.emplace_back(date, &list);
    }
    std::stable_sort(days.begin(), days.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    const std::lock_guard lock(ical::mutex());
    TimeStyle style;
    icaltimezone* utc = icaltimezone_get_utc_timezone();
    const QByteArray zoneName = store.settings.timezone.toUtf8();
    icaltimezone* zone = zoneName.isEmpty() ? nullptr : icaltimezone_get_builtin_timezone(zoneName.constData());
    if (zone == utc)
        style.utc = utc;
    else if (zone)
        style.tzid = zoneName;
    else
        out.floatingTimes = true;

    const QDateTime stampUtc = stamp.toUTC();
    icaltimetype dtstamp = icaltime_null_time();
    dtstamp.year = stampUtc.date().year();
    dtstamp.month = stampUtc.date().month();
    dtstamp.day = stampUtc.date().day();
    dtstamp.hour = stampUtc.time().hour();
    dtstamp.minute = stampUtc.time().minute();
    dtstamp.second = stampUtc.time().second();
    dtstamp = icaltime_set_timezone(&dtstamp, utc);

    std::string& text = out.text;
    text = "BEGIN:VCALENDAR\r\n";
    appendProperty(text, icalproperty_new_version("2.0"));
    appendProperty(text, icalproperty_new_prodid("-//Ondrel//Ondrel " ONDREL_VERSION "//KO"));
    appendProperty(text, icalproperty_new_calscale("GREGORIAN"));
    appendProperty(text, icalproperty_new_method(ICAL_METHOD_PUBLISH));
    // Read by the common calendar apps as the calendar's name and zone.
    appendProperty(text, textProperty("X-WR-CALNAME", store.workspaceName));
    if (!style.tzid.isEmpty() || style.utc)
        appendProperty(text, textProperty("X-WR-TIMEZONE", store.settings.timezone));
    if (!style.tzid.isEmpty()) {
        // libical's zone from the system's tz database, named by its IANA name (which the apps know)
        // instead of libical's own prefixed TZID.
        ical::Component timezone(icalcomponent_new_clone(icaltimezone_get_component(zone)));
        icalproperty* tzid = icalcomponent_get_first_property(timezone.get(), ICAL_TZID_PROPERTY);
        icalproperty_set_tzid(tzid, style.tzid.constData());
        text += ical::take(icalcomponent_as_ical_string_r(timezone.get()));
    }

    const QString domain = QStringLiteral("@") + store.workspaceId;
    QSet<QString> uids;
    for (const auto& [date, list] : days) {
        const QString day = date.toString(QStringLiteral("yyyyMMdd"));
        for (const Json& entry : *list) {
            CalendarSchedule s;
            try {
                s = CalendarSchedule::fromJson(entry);
            } catch (const DocumentError&) {
                ++out.unreadable;
                continue;
            }
            // The same schedule gets the same UID in every export, so an app that imports it again
            // updates the event instead of doubling it.
            QString uid = s.id + QLatin1Char('-') + day + domain;
            for (int n = 2; uids.contains(uid); ++n)
                uid = s.id + QLatin1Char('-') + day + QLatin1Char('-') + QString::number(n) + domain;
            uids.insert(uid);
            text += eventText(s, date, uid, dtstamp, style);
            ++out.events;
        }
    }
    text += "END:VCALENDAR\r\n";
    return out;
}

} // namespace ondrel
