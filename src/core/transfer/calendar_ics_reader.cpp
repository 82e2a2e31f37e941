#include "../services/file_access.h"
#include "calendar_ics.h"
#include "libical_support.h"

#include <QByteArrayView>
#include <QFileInfo>
#include <QHash>
#include <QTimeZone>

#include <algorithm>
#include <cctype>
#include <optional>

namespace ondrel {

namespace {

// VCALENDAR > VEVENT > VALARM, or VCALENDAR > VTIMEZONE > STANDARD, is as deep as a calendar goes;
// a few levels more for what other apps nest. Deeper files are refused before libical builds them.
constexpr int kMaxDepth = 8;
// Each component costs libical far more than its text: a file of little else is refused before it
// is built. Twenty thousand events with a few alarms each stay well below.
constexpr qsizetype kMaxComponents = 500'000;

[[noreturn]] void refuse(const QString& reason)
{
    throw IcsRefusal(reason);
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// The file's text with every line end made LF and the BOM dropped, checked for what libical should
// never be given: a file that is not text, does not begin as a calendar, nests too deep, holds too
// many components, or whose BEGIN and END lines do not pair up.
std::string preparedText(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }))
        refuse(QStringLiteral("파일이 비어 있습니다."));
    if (bytes.find('\0') != std::string_view::npos)
        refuse(QStringLiteral("iCalendar 파일이 아닙니다: 텍스트가 아닌 내용이 들어 있습니다."));
    if (!QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8())
        refuse(QStringLiteral("파일이 UTF-8 텍스트가 아닙니다. iCalendar 파일은 UTF-8로 저장되어 있어야 합니다."));

    std::string text;
    text.reserve(bytes.size() + 1);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            text += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            text += bytes[i];
        }
    }

    // BEGIN and END are looked for at the start of each unfolded line: a fold inside "BEGIN:" must not
    // hide a component from the count.
    int depth = 0;
    qsizetype components = 0;
    bool first = true;
    std::string head; // the first characters of the current unfolded line
    auto endLine = [&] {
        if (head.empty())
            return;
        if (first) {
            first = false;
            if (!startsWithNoCase(head, "begin:vcalendar"))
                refuse(QStringLiteral("iCalendar 파일이 아닙니다: BEGIN:VCALENDAR로 시작하지 않습니다."));
        }
        if (startsWithNoCase(head, "begin:")) {
            if (++depth > kMaxDepth)
                refuse(QStringLiteral("iCalendar 파일의 구성 요소가 너무 깊게 겹쳐 있습니다 (%1단계 넘음).")
                           .arg(kMaxDepth));
            if (++components > kMaxComponents)
                refuse(QStringLiteral("iCalendar 파일의 구성 요소가 너무 많습니다 (%1개 넘음).").arg(kMaxComponents));
        } else if (startsWithNoCase(head, "end:")) {
            if (--depth < 0)
                refuse(QStringLiteral("iCalendar 파일이 아닙니다: 시작하지 않은 구성 요소를 끝냅니다."));
        }
        head.clear();
    };
    constexpr std::size_t kHead = 16;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t end = std::min(text.find('\n', i), text.size());
        const std::string_view line(text.data() + i, end - i);
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            if (head.size() < kHead)
                head.append(line.substr(1, kHead - head.size()));
        } else {
            endLine();
            head.assign(line.substr(0, kHead));
        }
        i = end + 1;
    }
    endLine();
    if (depth != 0)
        refuse(QStringLiteral("iCalendar 파일이 중간에 끊겼습니다: 끝나지 않은 구성 요소가 있습니다."));
    return text;
}

// A date-time of the file in the workspace's zone; a date alone for all-day values.
struct ReadTime
{
    bool isDate = false;
    QDate date;        // all-day
    QDateTime instant; // in the workspace's zone
    bool unknownZone = false;
};

// How one read turns TZIDs into zones. A TZID the tz database knows is read there, as the calendar
// apps read it and as the workspace's own zone is: libical's reading of a zone's rules gives out in
// the far future (no summer time in 2999), so an event there would move by an hour. Looking a name
// up costs a scan of the database, so each name is looked up once per file.
struct Zones
{
    QTimeZone workspace;
    QHash<QByteArray, std::optional<QTimeZone>> known;

    const std::optional<QTimeZone>& named(const char* tzid)
    {
        const QByteArray name(tzid);
        auto it = known.find(name);
        if (it == known.end())
            it = known.insert(name, lookUp(name));
        return *it;
    }

private:
    // The name itself, or the IANA name at its end ("/freeassociation.sourceforge.net/Europe/Berlin",
    // "/mozilla.org/20050126_1/Asia/Seoul"), or a Windows zone name ("Korea Standard Time").
    static std::optional<QTimeZone> lookUp(const QByteArray& name)
    {
        for (qsizetype from = 0;;) {
            const QByteArray candidate = name.mid(from);
            if (!candidate.isEmpty() && QTimeZone::isTimeZoneIdAvailable(candidate))
                return QTimeZone(candidate);
            const qsizetype slash = name.indexOf('/', from);
            if (slash < 0)
                break;
            from = slash + 1;
        }
        const QByteArray windows = QTimeZone::windowsIdToDefaultIanaId(name);
        if (!windows.isEmpty() && QTimeZone::isTimeZoneIdAvailable(windows))
            return QTimeZone(windows);
        return std::nullopt;
    }
};

// A wall-clock time in `zone`. One that a transition skips (02:30 on the morning clocks go forward)
// is read with the offset in force before it, as RFC 5545 reads it: 03:30.
QDateTime inZone(QDate date, QTime time, const QTimeZone& zone)
{
    const QDateTime local(date, time, zone);
    if (local.isValid())
        return local;
    const QDateTime asUtc(date, time, QTimeZone::utc());
    return asUtc.addSecs(-zone.offsetFromUtc(asUtc.addDays(-1))).toTimeZone(zone);
}

std::optional<ReadTime> readTime(icalproperty* property, icaltimetype t, icalcomponent* calendar, Zones& zones)
{
    if (icaltime_is_null_time(t))
        return std::nullopt;
    const QDate date(t.year, t.month, t.day);
    if (!date.isValid())
        return std::nullopt;
    ReadTime out;
    if (t.is_date) {
        out.isDate = true;
        out.date = date;
        return out;
    }
    const QTime time(t.hour, t.minute, std::min(t.second, 59));
    if (!time.isValid())
        return std::nullopt;
    const QTimeZone& workspace = zones.workspace;
    if (icaltime_is_utc(t)) {
        out.instant = QDateTime(date, time, QTimeZone::utc()).toTimeZone(workspace);
        return out;
    }
    const icalparameter* tzidParameter =
        property ? icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER) : nullptr;
    const char* tzid = tzidParameter ? icalparameter_get_tzid(tzidParameter) : nullptr;
    if (!tzid || !*tzid) {
        // A floating time: the wall-clock time wherever the user is, so the workspace's.
        out.instant = inZone(date, time, workspace);
        return out;
    }
    if (const std::optional<QTimeZone>& known = zones.named(tzid)) {
        out.instant = inZone(date, time, *known).toTimeZone(workspace);
        return out;
    }
    // A zone of the file's own, by a name no database has: its VTIMEZONE, through libical.
    if (icaltimezone* zone = icalcomponent_get_timezone(calendar, tzid)) {
        icaltimetype utc = t;
        utc.zone = nullptr;
        icaltimezone_convert_time(&utc, zone, icaltimezone_get_utc_timezone());
        const QDate d(utc.year, utc.month, utc.day);
        const QTime tm(utc.hour, utc.minute, std::min(utc.second, 59));
        if (!d.isValid() || !tm.isValid())
            return std::nullopt;
        out.instant = QDateTime(d, tm, QTimeZone::utc()).toTimeZone(workspace);
        return out;
    }
    out.unknownZone = true;
    out.instant = inZone(date, time, workspace);
    return out;
}

bool isRecurring(icalcomponent* event)
{
    for (const icalproperty_kind kind :
         {ICAL_RRULE_PROPERTY, ICAL_RDATE_PROPERTY, ICAL_EXRULE_PROPERTY, ICAL_RECURRENCEID_PROPERTY})
        if (icalcomponent_get_first_property(event, kind))
            return true;
    return false;
}

QString titleOf(icalcomponent* event)
{
    QString title = ical::text(icalcomponent_get_summary(event));
    // A schedule's title is one line, as the schedule dialog makes it.
    for (QChar& c : title)
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    title = title.trimmed();
    return title.isEmpty() ? QStringLiteral("제목 없음") : title;
}

qint64 colorOf(icalcomponent* event)
{
    static const char* const kNames[] = {"blue", "green", "red", "orange", "purple"};
    icalproperty* p = icalcomponent_get_first_property(event, ICAL_COLOR_PROPERTY);
    if (!p)
        return 0;
    const QString name = ical::text(icalproperty_get_color(p)).trimmed().toLower();
    for (qint64 i = 0; i < static_cast<qint64>(std::size(kNames)); ++i)
        if (name == QLatin1String(kNames[i]))
            return i;
    return 0;
}

// The event's alarms as minutes before its start (sorted, each once). `start` is the event's start
// and `length` its length in seconds, for alarms related to the end; alarms that go off after the
// start, or whose trigger cannot be read, are counted in `dropped`.
std::vector<qint64> remindersOf(icalcomponent* event, const QDateTime& start, qint64 length, qsizetype& dropped)
{
    std::vector<qint64> out;
    for (icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
        icalproperty* p = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!p) {
            ++dropped;
            continue;
        }
        const icaltriggertype trigger = icalproperty_get_trigger(p);
        qint64 secondsBefore = 0;
        if (!icaltime_is_null_time(trigger.time)) {
            const icaltimetype t = trigger.time;
            const QDateTime at(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, std::min(t.second, 59)),
                               QTimeZone::utc());
            if (!at.isValid()) {
                ++dropped;
                continue;
            }
            secondsBefore = at.secsTo(start);
        } else if (icaldurationtype_is_bad_duration(trigger.duration)) {
            ++dropped;
            continue;
        } else {
            qint64 offset = icaldurationtype_as_int(trigger.duration);
            const icalparameter* related = icalproperty_get_first_parameter(p, ICAL_RELATED_PARAMETER);
            if (related && icalparameter_get_related(related) == ICAL_RELATED_END)
                offset += length;
            secondsBefore = -offset;
        }
        if (secondsBefore < 0) {
            ++dropped;
            continue;
        }
        out.push_back(secondsBefore / 60);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void readEvent(icalcomponent* event, icalcomponent* calendar, Zones& zones, IcsCalendar& out)
{
    if (isRecurring(event)) {
        ++out.recurring;
        return;
    }
    if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) {
        ++out.cancelled;
        return;
    }
    icalproperty* startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    const std::optional<ReadTime> start =
        startProperty ? readTime(startProperty, icalproperty_get_dtstart(startProperty), calendar, zones)
                      : std::nullopt;
    if (!start || (!start->isDate && !start->instant.isValid())) {
        ++out.noStart;
        return;
    }
    icalproperty* endProperty = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY);
    std::optional<ReadTime> end =
        endProperty ? readTime(endProperty, icalproperty_get_dtend(endProperty), calendar, zones) : std::nullopt;
    std::optional<qint64> duration;
    if (icalproperty* d = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        const icaldurationtype value = icalproperty_get_duration(d);
        if (!icaldurationtype_is_bad_duration(value))
            duration = icaldurationtype_as_int(value);
    }

    CalendarSchedule s;
    s.title = titleOf(event);
    s.colorIndex = colorOf(event);
    QDate day;
    QDateTime startsAt;
    qint64 length = 0;
    if (start->isDate) {
        day = start->date;
        startsAt = inZone(day, QTime(0, 0), zones.workspace);
        qint64 days = 1;
        if (end && end->isDate)
            days = day.daysTo(end->date);
        else if (duration)
            days = *duration / 86400;
        if (days > 1)
            ++out.multiDay;
        length = std::max<qint64>(days, 1) * 86400;
    } else {
        startsAt = start->instant;
        day = startsAt.date();
        s.startTime = TimeOfDay{startsAt.time().hour(), startsAt.time().minute()};
        std::optional<QDateTime> endsAt;
        if (end && !end->isDate && end->instant.isValid())
            endsAt = end->instant;
        else if (duration)
            endsAt = startsAt.addSecs(*duration);
        if (endsAt) {
            length = startsAt.secsTo(*endsAt);
            // Up to a day long it fits one schedule (an end earlier in the day reads as the next
            // morning); longer ones keep their start on their first day.
            if (length >= 0 && length < 86400)
                s.endTime = TimeOfDay{endsAt->time().hour(), endsAt->time().minute()};
            else if (length >= 86400)
                ++out.multiDay;
            length = std::max<qint64>(length, 0);
        }
        if (start->unknownZone)
            ++out.unknownZone;
    }
    if (day.year() < 1 || day.year() > 9999) {
        ++out.outOfRange;
        return;
    }
    s.reminderMinutes = remindersOf(event, startsAt, length, out.droppedAlarms);
    out.schedules.emplace_back(dateKey(day.year(), day.month(), day.day()), std::move(s));
}

void readCalendar(icalcomponent* calendar, Zones& zones, IcsCalendar& out)
{
    for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT)) {
        const icalcomponent_kind kind = icalcomponent_isa(c);
        if (kind == ICAL_VEVENT_COMPONENT)
            readEvent(c, calendar, zones, out);
        else if (kind != ICAL_VTIMEZONE_COMPONENT)
            ++out.notEvents;
    }
}

QString countList(const IcsCalendar& c)
{
    QStringList parts;
    auto add = [&](qsizetype n, const QString& what) {
        if (n > 0)
            parts << what.arg(n);
    };
    add(c.recurring, QStringLiteral("반복 일정 %1개"));
    add(c.notEvents, QStringLiteral("일정이 아닌 항목(할 일 등) %1개"));
    add(c.noStart, QStringLiteral("시작 날짜가 없거나 잘못된 일정 %1개"));
    add(c.outOfRange, QStringLiteral("1년~9999년 밖의 일정 %1개"));
    add(c.cancelled, QStringLiteral("취소된 일정 %1개"));
    return parts.join(QStringLiteral(", "));
}

} // namespace

IcsCalendar readCalendarIcs(std::string_view bytes, const QString& timeZone)
{
    if (static_cast<qint64>(bytes.size()) > kMaxIcsBytes)
        refuse(QStringLiteral("파일이 너무 큽니다. %1MB까지 가져올 수 있습니다.").arg(kMaxIcsBytes / (1024 * 1024)));
    std::string text = preparedText(bytes);

    const QByteArray zoneName = timeZone.toUtf8();
    Zones zones{!zoneName.isEmpty() && QTimeZone::isTimeZoneIdAvailable(zoneName) ? QTimeZone(zoneName)
                                                                                  : QTimeZone::systemTimeZone(),
                {}};
    IcsCalendar out;
    {
        const std::lock_guard lock(ical::mutex());
        ical::Component root(icalparser_parse_string(text.c_str()));
        text = std::string();
        if (!root)
            refuse(QStringLiteral("iCalendar 파일을 읽을 수 없습니다."));
        // Several calendars in one file come under one root.
        if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
            readCalendar(root.get(), zones, out);
        } else {
            for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT); c;
                 c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
                readCalendar(c, zones, out);
        }
    }
    if (out.schedules.empty())
        refuse(icsNothingToImport(out, {}));
    return out;
}

IcsCalendar readCalendarIcsFile(const QString& path, const QString& timeZone)
{
    const QFileInfo info(path);
    if (info.isFile() && info.size() > kMaxIcsBytes)
        refuse(QStringLiteral("파일이 너무 큽니다. %1MB까지 가져올 수 있습니다.").arg(kMaxIcsBytes / (1024 * 1024)));
    QString error;
    const std::optional<std::string> bytes = readWholeFile(path, &error);
    if (!bytes)
        refuse(QStringLiteral("파일을 읽을 수 없습니다: %1").arg(error));
    return readCalendarIcs(*bytes, timeZone);
}

QString icsImportSummary(const IcsCalendar& calendar, const ScheduleImportCount& count)
{
    QStringList out{QStringLiteral("일정 %1개를 가져왔습니다.").arg(count.added)};
    if (calendar.skipped() > 0)
        out << QStringLiteral("가져오지 않은 항목: %1.").arg(countList(calendar));
    if (count.duplicates > 0)
        out << QStringLiteral("이미 있는 일정 %1개는 건너뛰었습니다.").arg(count.duplicates);
    if (calendar.multiDay > 0)
        out << QStringLiteral("여러 날에 걸친 일정 %1개는 첫날에만 넣었습니다.").arg(calendar.multiDay);
    if (calendar.unknownZone > 0)
        out << QStringLiteral("시간대를 알 수 없는 일정 %1개는 적힌 시각 그대로 넣었습니다.").arg(calendar.unknownZone);
    if (calendar.droppedAlarms > 0)
        out << QStringLiteral("시작 뒤에 울리거나 읽을 수 없는 알림 %1개는 넣지 않았습니다.")
                   .arg(calendar.droppedAlarms);
    return out.join(QLatin1Char(' '));
}

QString icsNothingToImport(const IcsCalendar& calendar, const ScheduleImportCount& count)
{
    QStringList out{QStringLiteral("가져올 일정이 없습니다.")};
    if (count.duplicates > 0)
        out << QStringLiteral("일정 %1개가 모두 이미 있습니다.").arg(count.duplicates);
    if (calendar.skipped() > 0)
        out << QStringLiteral("가져오지 않은 항목: %1.").arg(countList(calendar));
    return out.join(QLatin1Char(' '));
}

} // namespace ondrel
