// Schedules written as iCalendar and read back by another reader (Python's icalendar), files written
// by other apps read as schedules, hostile files refused or read, and an import undone.
#include "core/operations/calendar_operations.h"
#include "core/services/file_access.h"
#include "core/transfer/calendar_files.h"
#include "core/transfer/calendar_ics.h"
#include "workspace_fixture.h"

#include <QtTest>

using namespace ondrel;
using namespace ondrel::testing;

namespace {

// Fields are passed in the order CalendarSchedule declares them: id, title, start, end, colour
// index, reminder minutes.
CalendarSchedule schedule(const QString& id, const QString& title, std::optional<TimeOfDay> start,
                          std::optional<TimeOfDay> end = std::nullopt, qint64 color = 0,
                          std::vector<qint64> reminders = {})
{
    return {id, title, start, end, color, std::move(reminders)};
}

// Builds a store whose workspace id and name show up in exported UIDs and calendar names, with the
// given time zone setting.
WorkspaceStore workspaceWith(const QString& timeZone, const std::vector<std::pair<QString, CalendarSchedule>>& days)
{
    WorkspaceStore s = WorkspaceStore::create();
    s.workspaceId = QStringLiteral("ws_test");
    s.workspaceName = QStringLiteral("우리 팀, 일정");
    s.settings.timezone = timeZone;
    for (const auto& [key, sc] : days) {
        std::vector<Json> list;
        // Appends to a day that already has schedules, so several pairs with the same key share
        // one day in the order given.
        if (const auto* existing = s.calendarSchedules.find(key))
            list = *existing;
        list.push_back(sc.toJson());
        s.calendarSchedules.insertOrAssign(key, std::move(list));
    }
    return s;
}

// One line per schedule, days in date order: "2025-07-03 09:00-10:30 c2 [15,1440] 제목".
QStringList described(const WorkspaceStore& s)
{
    QStringList keys;
    for (const auto& [key, list] : s.calendarSchedules)
        keys << key;
    // Keys are sorted by the date they name, so the output does not depend on the map's order.
    std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) { return dateOfKey(a) < dateOfKey(b); });
    QStringList out;
    auto time = [](const std::optional<TimeOfDay>& t) {
        return t ? QStringLiteral("%1:%2").arg(t->hour, 2, 10, QLatin1Char('0')).arg(t->minute, 2, 10, QLatin1Char('0'))
                 : QString();
    };
    for (const QString& key : keys) {
        for (const Json& entry : *s.calendarSchedules.find(key)) {
            const CalendarSchedule c = CalendarSchedule::fromJson(entry);
            QStringList reminders;
            for (qint64 m : c.reminderMinutes)
                reminders << QString::number(m);
            // With no start time the schedule shows as "종일". An end time is added only when there
            // is one.
            QString when = c.startTime ? time(c.startTime) : QStringLiteral("종일");
            if (c.endTime)
                when += QLatin1Char('-') + time(c.endTime);
            out << QStringLiteral("%1 %2 c%3 [%4] %5")
                       .arg(key, when)
                       .arg(c.colorIndex)
                       .arg(reminders.join(QLatin1Char(',')), c.title);
        }
    }
    return out;
}

// Puts read schedules into a scratch store so they print exactly as stored ones do, which lets
// imports and originals be compared line by line.
QStringList described(const IcsCalendar& calendar, const QString& timeZone = QStringLiteral("Asia/Seoul"))
{
    return described(workspaceWith(timeZone, calendar.schedules));
}

// Every line ends in CRLF, including the last one, as iCalendar files do.
std::string crlf(const QStringList& lines)
{
    return toStd(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// Wraps components in a minimal VCALENDAR with VERSION and PRODID.
std::string calendarOf(const QStringList& inner)
{
    return crlf(QStringList{"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Test//Test//EN"} + inner +
                QStringList{"END:VCALENDAR"});
}

// Wraps properties in one VEVENT that already has UID and DTSTAMP, so a case supplies only the
// parts it tests.
std::string eventOf(const QStringList& properties)
{
    return calendarOf(QStringList{"BEGIN:VEVENT", "UID:e1@test", "DTSTAMP:20250101T000000Z"} + properties +
                      QStringList{"END:VEVENT"});
}

// A fixed DTSTAMP keeps exports the same from run to run.
const QDateTime kStamp(QDate(2025, 6, 1), QTime(12, 0), QTimeZone::utc());

} // namespace

class TestCalendarIcs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString file(const QString& name, const std::string& content)
    {
        const QString path = m_dir.filePath(name);
        // A helper that returns a path cannot fail a test, so a file that cannot be written stops
        // the whole run.
        if (const auto error = writeWholeFile(path, content))
            qFatal("%s", qPrintable(*error));
        return path;
    }

    // What Python's icalendar reads from `text`: one line per event (see read_ics.py).
    QStringList readElsewhere(const std::string& text)
    {
        // The same text is handed to an independent reader, so the export is checked against
        // another parser and not only against our own reader.
        QProcess python;
        python.start(QStringLiteral(ONDREL_PYTHON), {QStringLiteral(ONDREL_READ_ICS), file("read.ics", text)});
        if (!python.waitForFinished(60000) || python.exitCode() != 0)
            qWarning("%s", python.readAllStandardError().constData());
        // QCOMPARE returns from the function it sits in, so it is wrapped in a void lambda; the
        // helper can still return a value.
        [&] { QCOMPARE(python.exitCode(), 0); }();
        return QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase()
    {
        // Test mode sends standard paths to test folders.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    // The written file as another reader takes it: the same events, times, alarms and colours, and
    // a VTIMEZONE that gives the tz database's offsets in winter and in summer.
    void anotherReaderReadsTheExport()
    {
        // The same words repeated make a long title without commas. With colour index 9 it comes
        // back with no colour name.
        const QString longTitle = QStringLiteral("아주 긴 제목 ").repeated(12).trimmed();
        WorkspaceStore s =
            workspaceWith(QStringLiteral("Europe/Berlin"),
                          {
                              {"2025-03-07", schedule("1", "회의, 준비; 그리고 \\ 끝", TimeOfDay{9, 0},
                                                      TimeOfDay{10, 30}, 2, {10, 1440})},
                              {"2025-03-08", schedule("2", "하루 종일", std::nullopt)},
                              {"2025-03-08", schedule("3", "밤샘", TimeOfDay{22, 0}, TimeOfDay{1, 0}, 1, {30})},
                              {"2025-03-08", schedule("4", "시작만", TimeOfDay{7, 5}, std::nullopt, 4)},
                              {"2025-07-01", schedule("5", "여름", TimeOfDay{12, 0}, TimeOfDay{13, 0}, 3, {60, 0})},
                              {"2025-03-09", schedule("6", longTitle, std::nullopt, std::nullopt, 9)},
                              {"2025-03-10", schedule("7", "첫 줄\n둘째 줄", TimeOfDay{8, 0}, TimeOfDay{8, 0})},
                          });
        // Entered out of date order, with an entry that is no schedule.
        std::vector<Json> day = *s.calendarSchedules.find("2025-03-08");
        // This entry has no id, so it is no readable schedule; it must be counted as unreadable,
        // not exported.
        day.push_back(Json{{"title", "id 없음"}});
        s.calendarSchedules.insertOrAssign("2025-03-08", day);

        const IcsExport ics = exportCalendarIcs(s, kStamp);
        QCOMPARE(ics.events, 7);
        QCOMPARE(ics.unreadable, 1);
        // Seven schedules are written and the one bad entry is reported.
        QCOMPARE(ics.notes(), QStringList{"읽을 수 없는 일정 1개는 내보내지 않았습니다."});

        // Berlin is UTC+1 in March, so 09:00 becomes 08:00Z. The night shift's 01:00 end falls on
        // the next day, and all-day events end on the following date. The July event uses the
        // summer offset +02:00 and sorts last by date. UIDs have the form id-date@workspaceId.
        const QStringList expected = {
            "calendar | 우리 팀, 일정 | Europe/Berlin",
            "회의, 준비; 그리고 \\ 끝 | 2025-03-07T08:00Z+01:00 | 2025-03-07T09:30Z+01:00 | -10,-1440 | red | "
            "1-20250307@ws_test",
            "하루 종일 | 2025-03-08 | 2025-03-09 | - | blue | 2-20250308@ws_test",
            "밤샘 | 2025-03-08T21:00Z+01:00 | 2025-03-09T00:00Z+01:00 | -30 | green | 3-20250308@ws_test",
            "시작만 | 2025-03-08T06:05Z+01:00 | - | - | purple | 4-20250308@ws_test",
            longTitle + " | 2025-03-09 | 2025-03-10 | - | - | 6-20250309@ws_test",
            "첫 줄\\n둘째 줄 | 2025-03-10T07:00Z+01:00 | 2025-03-10T07:00Z+01:00 | - | blue | 7-20250310@ws_test",
            "여름 | 2025-07-01T10:00Z+02:00 | 2025-07-01T11:00Z+02:00 | 0,-60 | orange | 5-20250701@ws_test",
        };
        QCOMPARE(readElsewhere(ics.text), expected);
    }

    // CRLF after every line, no line longer than 75 octets, and no fold inside a character.
    void linesAreFoldedAndEndInCrlf()
    {
        // The title is 320 characters: 280 Hangul syllables of three UTF-8 bytes each, plus 20
        // commas and 20 spaces. With its commas escaped, SUMMARY runs to about 900 octets, so it
        // needs a dozen or so folded lines.
        const QString title = QStringLiteral("가나다라마바사아자차카타파하, ").repeated(20);
        const IcsExport ics = exportCalendarIcs(
            workspaceWith("Asia/Seoul", {{"2025-03-07", schedule("1", title, TimeOfDay{9, 0}, std::nullopt, 0, {10})}}),
            kStamp);
        const std::string& text = ics.text;
        QVERIFY(text.starts_with("BEGIN:VCALENDAR\r\n"));
        QVERIFY(text.ends_with("END:VCALENDAR\r\n"));
        QString unfolded;
        int folds = 0;
        // Each physical line is checked as it is found. Continuation lines start with a space and
        // are joined without it, and other lines start a new "\n"-separated logical line.
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find("\r\n", at);
            QVERIFY2(end != std::string::npos, "a line without CRLF");
            const std::string_view line(text.data() + at, end - at);
            QVERIFY2(line.size() <= 75, std::string(line).c_str());
            QVERIFY(line.find('\n') == std::string_view::npos && line.find('\r') == std::string_view::npos);
            // A fold that cut inside a three-byte character would leave invalid UTF-8 on one side.
            QVERIFY2(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())).isValidUtf8(),
                     "a fold splits a character");
            if (line.starts_with(' ')) {
                ++folds;
                unfolded += QString::fromUtf8(line.substr(1));
            } else {
                unfolded += QLatin1Char('\n') + QString::fromUtf8(line);
            }
            at = end + 2;
        }
        QVERIFY(folds >= 10);
        QString escaped = title;
        escaped.replace(QStringLiteral(","), QStringLiteral("\\,"));
        // The reassembled SUMMARY must equal the title with only its commas escaped, on a logical
        // line of its own.
        QVERIFY(unfolded.contains(QStringLiteral("\nSUMMARY:") + escaped + QLatin1Char('\n')));
    }

    void timesFollowTheZoneSetting_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QStringList>("notes");
        // A known IANA zone gives a VTIMEZONE and times with TZID. "freeassociation" is the prefix
        // libical adds to its own zone ids, which must not appear.
        QTest::newRow("IANA zone") << "Asia/Seoul"
                                   << QStringList{"BEGIN:VTIMEZONE\r\nTZID:Asia/Seoul\r\n",
                                                  "DTSTART;TZID=Asia/Seoul:20250307T090000\r\n",
                                                  "DTEND;TZID=Asia/Seoul:20250307T100000\r\n",
                                                  "X-WR-TIMEZONE:Asia/Seoul\r\n"}
                                   << QStringList{"freeassociation"} << QStringList{};
        // UTC is written as Z times with no zone block.
        QTest::newRow("UTC") << "UTC" << QStringList{"DTSTART:20250307T090000Z\r\n", "DTEND:20250307T100000Z\r\n"}
                             << QStringList{"VTIMEZONE", "TZID"} << QStringList{};
        // An unknown zone gives floating times without Z or TZID, and a note that names the
        // setting.
        QTest::newRow("no such zone")
            << "Mars/Olympus" << QStringList{"DTSTART:20250307T090000\r\n", "DTEND:20250307T100000\r\n"}
            << QStringList{"VTIMEZONE", "TZID", "X-WR-TIMEZONE"}
            << QStringList{"시간대 설정 \"Mars/Olympus\"을(를) 알 수 없어 시각을 시간대 없이 적었습니다."};
    }

    void timesFollowTheZoneSetting()
    {
        QFETCH(QString, zone);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        QFETCH(QStringList, notes);
        const IcsExport ics = exportCalendarIcs(
            workspaceWith(zone, {{"2025-03-07", schedule("1", "회의", TimeOfDay{9, 0}, TimeOfDay{10, 0})}}), kStamp);
        for (const QString& p : present)
            QVERIFY2(ics.text.find(toStd(p)) != std::string::npos, qPrintable(p));
        for (const QString& a : absent)
            QVERIFY2(ics.text.find(toStd(a)) == std::string::npos, qPrintable(a));
        QCOMPARE(ics.notes(), notes);
        // DTSTAMP comes from kStamp, 2025-06-01 12:00 UTC, and not from the clock.
        QVERIFY(ics.text.find("DTSTAMP:20250601T120000Z\r\n") != std::string::npos);
    }

    // What goes out comes back: the same days, times, colours and reminders, under new ids.
    void anExportImportsBackTheSame()
    {
        const WorkspaceStore s =
            workspaceWith("Europe/Berlin",
                          {
                              {"2025-03-07", schedule("1", "회의", TimeOfDay{9, 0}, TimeOfDay{10, 30}, 2, {10, 1440})},
                              {"2025-03-08", schedule("2", "하루 종일", std::nullopt, std::nullopt, 1, {60})},
                              {"2025-03-08", schedule("3", "밤샘", TimeOfDay{22, 0}, TimeOfDay{1, 0}, 1, {30})},
                              {"2025-03-08", schedule("4", "시작만", TimeOfDay{7, 5}, std::nullopt, 4)},
                              {"2025-03-30", schedule("5", "서머타임 첫날", TimeOfDay{12, 0}, TimeOfDay{13, 0}, 3)},
                              {"2025-03-10", schedule("6", "같은 시각", TimeOfDay{8, 0}, TimeOfDay{8, 0})},
                              // libical's own reading of a zone's rules has no summer time in 2999.
                              {"2999-07-01", schedule("7", "먼 여름", TimeOfDay{12, 0}, TimeOfDay{13, 0})},
                              {"2999-12-31", schedule("8", "마지막 밤", TimeOfDay{23, 0}, TimeOfDay{1, 0})},
                          });
        // The read uses the same zone the export was written in, so the wall times must come back
        // unchanged.
        const IcsCalendar back = readCalendarIcs(exportCalendarIcs(s, kStamp).text, "Europe/Berlin");
        QCOMPARE(back.skipped(), 0);
        QCOMPARE(described(back, "Europe/Berlin"), described(s));
        for (const auto& [key, sc] : back.schedules)
            QVERIFY(sc.id.isEmpty()); // given when added
    }

    // libical writes no date past 3000: those days are left out and named, not written as zeros.
    void daysAfter2999AreLeftOut()
    {
        const IcsExport ics =
            exportCalendarIcs(workspaceWith("Europe/Berlin", {{"2999-12-31", schedule("1", "마지막 해", std::nullopt)},
                                                              {"3000-01-01", schedule("2", "너무 먼", TimeOfDay{9, 0})},
                                                              {"4050-06-14", schedule("3", "더 먼", TimeOfDay{6, 0})}}),
                              kStamp);
        // Of three days only 2999-12-31 is written. The note counts the two later days.
        QCOMPARE(ics.events, 1);
        QCOMPARE(ics.notes(), QStringList{"2999년 뒤의 일정 2개는 iCalendar로 적을 수 없어 내보내지 않았습니다."});
        QVERIFY(ics.text.find("00000000") == std::string::npos);
        // The all-day event on the last allowed day still ends on 3000-01-01, which the writer
        // must put out.
        QVERIFY(ics.text.find("DTEND;VALUE=DATE:30000101\r\n") != std::string::npos);
        // Read, such a day is kept: the calendar shows years to 9999.
        QCOMPARE(described(readCalendarIcs(eventOf({"DTSTART:40500614T093000", "SUMMARY:x"}), "UTC"), "UTC"),
                 QStringList{"4050-06-14 09:30 c0 [] x"});
    }

    // A file in the form Google Calendar exports (with a task as Thunderbird writes one): its own
    // VTIMEZONE, an all-day event, a recurring one, alarms, a folded line, escaped commas.
    void aFileFromAnotherAppImports()
    {
        // This file mixes what the reader must take with what it must count and skip: a recurring
        // event, a multi-day one and a task.
        const std::string text = crlf({
            "BEGIN:VCALENDAR",
            "PRODID:-//Google Inc//Google Calendar 70.9054//EN",
            "VERSION:2.0",
            "CALSCALE:GREGORIAN",
            "METHOD:PUBLISH",
            "X-WR-CALNAME:업무",
            "X-WR-TIMEZONE:America/New_York",
            "BEGIN:VTIMEZONE",
            "TZID:America/New_York",
            "X-LIC-LOCATION:America/New_York",
            "BEGIN:DAYLIGHT",
            "TZOFFSETFROM:-0500",
            "TZOFFSETTO:-0400",
            "TZNAME:EDT",
            "DTSTART:19700308T020000",
            "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU",
            "END:DAYLIGHT",
            "BEGIN:STANDARD",
            "TZOFFSETFROM:-0400",
            "TZOFFSETTO:-0500",
            "TZNAME:EST",
            "DTSTART:19701101T020000",
            "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU",
            "END:STANDARD",
            "END:VTIMEZONE",
            "BEGIN:VEVENT",
            "DTSTART;TZID=America/New_York:20250702T200000",
            "DTEND;TZID=America/New_York:20250702T213000",
            "DTSTAMP:20250601T120000Z",
            "UID:7kukuqrfedlm2f9t2vbp5d4hnb@google.com",
            "CREATED:20250601T115500Z",
            "DESCRIPTION:분기 계획\\, 예산\\; 인원\\n둘째 줄",
            "LAST-MODIFIED:20250601T115500Z",
            "LOCATION:회의실 A\\, 3층",
            "SEQUENCE:0",
            "STATUS:CONFIRMED",
            "SUMMARY:분기 계획 회의\\, 예산 검토 및 인원 배치에 관한 긴 제목이 접",
            " 혀서 여러 줄에 걸쳐 있습니다",
            "TRANSP:OPAQUE",
            "BEGIN:VALARM",
            "ACTION:DISPLAY",
            "DESCRIPTION:This is an event reminder",
            "TRIGGER:-P0DT0H15M0S",
            "END:VALARM",
            "BEGIN:VALARM",
            "ACTION:EMAIL",
            "DESCRIPTION:This is an event reminder",
            "SUMMARY:Alarm notification",
            "ATTENDEE:mailto:someone@example.com",
            "TRIGGER:-P1D",
            "END:VALARM",
            "END:VEVENT",
            "BEGIN:VEVENT",
            "DTSTART;VALUE=DATE:20250704",
            "DTEND;VALUE=DATE:20250705",
            "DTSTAMP:20250601T120000Z",
            "UID:holiday-20250704@google.com",
            "SUMMARY:독립기념일",
            "TRANSP:TRANSPARENT",
            "END:VEVENT",
            "BEGIN:VEVENT",
            "DTSTART;TZID=America/New_York:20250707T090000",
            "DTEND;TZID=America/New_York:20250707T093000",
            "RRULE:FREQ=WEEKLY;BYDAY=MO",
            "DTSTAMP:20250601T120000Z",
            "UID:standup@google.com",
            "SUMMARY:주간 스탠드업",
            "END:VEVENT",
            "BEGIN:VEVENT",
            "DTSTART:20250710T013000Z",
            "DTEND:20250710T020000Z",
            "DTSTAMP:20250601T120000Z",
            "UID:call@google.com",
            "SUMMARY:통화",
            "BEGIN:VALARM",
            "ACTION:DISPLAY",
            "DESCRIPTION:at the end",
            "TRIGGER;RELATED=END:-PT40M",
            "END:VALARM",
            "END:VEVENT",
            "BEGIN:VEVENT",
            "DTSTART;VALUE=DATE:20250801",
            "DTEND;VALUE=DATE:20250806",
            "DTSTAMP:20250601T120000Z",
            "UID:vacation@google.com",
            "SUMMARY:여름 휴가",
            "END:VEVENT",
            "BEGIN:VTODO",
            "DTSTAMP:20250601T120000Z",
            "UID:todo@thunderbird",
            "SUMMARY:보고서 쓰기",
            "END:VTODO",
            "END:VCALENDAR",
        });
        // The call starts at 01:30Z, which is 10:30 in Seoul. Its alarm is 40 minutes before the
        // 11:00 end, at 10:20, so 10 minutes before the start. The email alarm of one day becomes
        // 1440 next to the 15-minute display alarm.
        const IcsCalendar c = readCalendarIcs(text, "Asia/Seoul");
        // 20:00 in New York in July (UTC-4) is 09:00 the next morning in Seoul.
        QCOMPARE(described(c), (QStringList{
                                   "2025-07-03 09:00-10:30 c0 [15,1440] 분기 계획 회의, 예산 검토 및 인원 배치에 관한 "
                                   "긴 제목이 접혀서 여러 줄에 걸쳐 있습니다",
                                   "2025-07-04 종일 c0 [] 독립기념일",
                                   "2025-07-10 10:30-11:00 c0 [10] 통화",
                                   "2025-08-01 종일 c0 [] 여름 휴가",
                               }));
        // The weekly stand-up is skipped as recurring, and the task as no event. The five-day
        // holiday counts once as multi-day and is placed only on 1 August.
        QCOMPARE(c.recurring, 1);
        QCOMPARE(c.notEvents, 1);
        QCOMPARE(c.multiDay, 1);
        // The pair {4, 0} is passed with the calendar; with 0 nothing is reported as already
        // there.
        QCOMPARE(
            icsImportSummary(c, {4, 0}),
            "일정 4개를 가져왔습니다. 가져오지 않은 항목: 반복 일정 1개, 일정이 아닌 항목(할 일 등) 1개. 여러 날에 "
            "걸친 일정 1개는 첫날에만 넣었습니다.");
    }

    void zonesConvertToTheWorkspaces_data()
    {
        QTest::addColumn<QString>("workspaceZone");
        QTest::addColumn<QStringList>("properties");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("unknownZone");
        // 23:30Z plus 9 hours is 08:30 on the next day.
        QTest::newRow("UTC to Seoul, over midnight")
            << "Asia/Seoul" << QStringList{"DTSTART:20250307T233000Z", "DTEND:20250308T003000Z"}
            << "2025-03-08 08:30-09:30" << 0;
        // New York is UTC-5 in January: 20:00 there is 01:00Z, which is 10:00 on the 16th in
        // Seoul.
        QTest::newRow("New York by its IANA name, without a VTIMEZONE")
            << "Asia/Seoul"
            << QStringList{"DTSTART;TZID=America/New_York:20250115T200000",
                           "DTEND;TZID=America/New_York:20250115T210000"}
            << "2025-01-16 10:00-11:00" << 0;
        // A time without a zone is kept as the same wall clock in the workspace zone.
        QTest::newRow("floating: the wall clock")
            << "Europe/Berlin" << QStringList{"DTSTART:20250307T090000"} << "2025-03-07 09:00" << 0;
        // Korea Standard Time is UTC+9 and Berlin in March is UTC+1, so 09:00 becomes 01:00.
        QTest::newRow("a Windows zone name")
            << "Europe/Berlin" << QStringList{"DTSTART;TZID=Korea Standard Time:20250307T090000"} << "2025-03-07 01:00"
            << 0;
        // Berlin is UTC+2 in July: 12:00 there is 10:00Z, which is 19:00 in Seoul.
        QTest::newRow("libical's prefixed TZID")
            << "Asia/Seoul"
            << QStringList{"DTSTART;TZID=/freeassociation.sourceforge.net/Europe/Berlin:20250701T120000"}
            << "2025-07-01 19:00" << 0;
        // An undefined zone is read as wall-clock time and counted in unknownZone.
        QTest::newRow("a zone nobody defines")
            << "Asia/Seoul" << QStringList{"DTSTART;TZID=Mars/Olympus:20250307T090000"} << "2025-03-07 09:00" << 1;
        // 02:30 does not exist in Berlin that day. It is read as 03:30 summer time, which is
        // 01:30Z and 10:30 in Seoul.
        QTest::newRow("a time the spring change skips")
            << "Asia/Seoul" << QStringList{"DTSTART;TZID=Europe/Berlin:20250330T023000"} << "2025-03-30 10:30" << 0;
        // The same missing wall time, floating in a Berlin workspace, moves forward to 03:30.
        QTest::newRow("a floating time the spring change skips")
            << "Europe/Berlin" << QStringList{"DTSTART:20250330T023000"} << "2025-03-30 03:30" << 0;
        // 09:00 plus 1 hour 45 minutes gives the 10:45 end.
        QTest::newRow("DURATION instead of DTEND")
            << "UTC" << QStringList{"DTSTART:20250307T090000Z", "DURATION:PT1H45M"} << "2025-03-07 09:00-10:45" << 0;
        // Kiritimati is far ahead of UTC, yet an all-day date keeps its day and is not converted.
        QTest::newRow("an all-day date is no instant")
            << "Pacific/Kiritimati" << QStringList{"DTSTART;VALUE=DATE:20250307"} << "2025-03-07 종일" << 0;
    }

    void zonesConvertToTheWorkspaces()
    {
        QFETCH(QString, workspaceZone);
        QFETCH(QStringList, properties);
        QFETCH(QString, expected);
        QFETCH(int, unknownZone);
        QStringList summary = properties;
        summary << "SUMMARY:x";
        // Each row's properties become one event with the title "x", so only the time part of the
        // description varies.
        const IcsCalendar c = readCalendarIcs(eventOf(summary), workspaceZone);
        QCOMPARE(described(c, workspaceZone), QStringList{expected + " c0 [] x"});
        QCOMPARE(c.unknownZone, unknownZone);
    }

    // A file of its own VTIMEZONE, named as no database names it.
    void aZoneTheFileDefines()
    {
        const std::string text = calendarOf(
            {"BEGIN:VTIMEZONE", "TZID:사내 표준시", "BEGIN:STANDARD", "DTSTART:19700101T000000", "TZOFFSETFROM:+0530",
             "TZOFFSETTO:+0530", "END:STANDARD", "END:VTIMEZONE", "BEGIN:VEVENT", "UID:a", "DTSTAMP:20250101T000000Z",
             "DTSTART;TZID=사내 표준시:20250307T093000", "SUMMARY:점검", "END:VEVENT"});
        // The file's own rule gives +05:30, so 09:30 there is 04:00 UTC.
        QCOMPARE(described(readCalendarIcs(text, "UTC"), "UTC"), QStringList{"2025-03-07 04:00 c0 [] 점검"});
    }

    void hostileFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // A row gives either the number of schedules read or -1 and the refusal text expected.
        QTest::addColumn<int>("imported"); // -1: refused
        QTest::addColumn<QString>("reason");

        const std::string good = eventOf({"DTSTART:20250307T090000Z", "SUMMARY:좋은 일정"});
        auto row = [](const char* name, const std::string& bytes, int imported, const QString& reason) {
            QTest::newRow(name) << QByteArray::fromStdString(bytes) << imported << reason;
        };
        row("empty", "", -1, "파일이 비어 있습니다.");
        row("blank lines", "\r\n  \n\t\n", -1, "파일이 비어 있습니다.");
        // A 4096-byte buffer filled by a fixed formula, zero bytes included, so it is no text.
        std::string binary(4096, '\0');
        for (std::size_t i = 0; i < binary.size(); ++i)
            binary[i] = static_cast<char>((i * 7919) % 256);
        row("binary", binary, -1, "iCalendar 파일이 아닙니다: 텍스트가 아닌 내용이 들어 있습니다.");
        std::string latin1 = good;
        // The single byte 0xE9 on its own is not valid UTF-8, so the file must be refused as not
        // UTF-8.
        latin1.replace(latin1.find("좋은 일정"), std::string("좋은 일정").size(), "caf\xE9");
        row("Latin-1 text", latin1, -1,
            "파일이 UTF-8 텍스트가 아닙니다. iCalendar 파일은 UTF-8로 저장되어 있어야 합니다.");
        row("JSON", R"({"workspaceId":"ws_1"})", -1, "iCalendar 파일이 아닙니다: BEGIN:VCALENDAR로 시작하지 않습니다.");
        row("a vCard", crlf({"BEGIN:VCARD", "VERSION:3.0", "FN:홍길동", "END:VCARD"}), -1,
            "iCalendar 파일이 아닙니다: BEGIN:VCALENDAR로 시작하지 않습니다.");
        row("missing DTSTART", eventOf({"SUMMARY:언제?"}), -1,
            "가져올 일정이 없습니다. 가져오지 않은 항목: 시작 날짜가 없거나 잘못된 일정 1개.");
        row("month 13, hour 25", eventOf({"DTSTART:20251340T250000", "SUMMARY:x"}), -1,
            "가져올 일정이 없습니다. 가져오지 않은 항목: 시작 날짜가 없거나 잘못된 일정 1개.");
        row("a word for a date", eventOf({"DTSTART:yesterday", "SUMMARY:x"}), -1,
            "가져올 일정이 없습니다. 가져오지 않은 항목: 시작 날짜가 없거나 잘못된 일정 1개.");
        row("February 30", eventOf({"DTSTART;VALUE=DATE:20250230", "SUMMARY:x"}), -1,
            "가져올 일정이 없습니다. 가져오지 않은 항목: 시작 날짜가 없거나 잘못된 일정 1개.");
        // libical reads the extended ISO form as the date it names.
        row("a date with dashes", eventOf({"DTSTART:2025-03-07", "SUMMARY:x"}), 1, "");
        // Year 0 is outside the 1–9999 range the calendar shows, so the event is counted as having
        // a bad start.
        row("the year 0", eventOf({"DTSTART;VALUE=DATE:00000101", "SUMMARY:x"}), -1,
            "가져올 일정이 없습니다. 가져오지 않은 항목: 시작 날짜가 없거나 잘못된 일정 1개.");
        // 23:00Z on 31 December 9999 is 08:00 on 1 January 10000 in Seoul, past the last year
        // allowed.
        row("past the year 9999 in Seoul", eventOf({"DTSTART:99991231T230000Z", "SUMMARY:x"}), -1,
            "가져올 일정이 없습니다. 가져오지 않은 항목: 1년~9999년 밖의 일정 1개.");
        row("only a task", calendarOf({"BEGIN:VTODO", "UID:t", "SUMMARY:할 일", "END:VTODO"}), -1,
            "가져올 일정이 없습니다. 가져오지 않은 항목: 일정이 아닌 항목(할 일 등) 1개.");
        // Two events are each skipped for their own reason and each counted separately.
        row("only recurring and cancelled",
            calendarOf({"BEGIN:VEVENT", "UID:r", "DTSTART:20250307T090000Z", "RRULE:FREQ=DAILY", "END:VEVENT",
                        "BEGIN:VEVENT", "UID:c", "DTSTART:20250307T090000Z", "STATUS:CANCELLED", "END:VEVENT"}),
            -1, "가져올 일정이 없습니다. 가져오지 않은 항목: 반복 일정 1개, 취소된 일정 1개.");
        // The inner event must not crash the reader; exactly one schedule is taken.
        row("an event inside an event",
            calendarOf({"BEGIN:VEVENT", "UID:a", "DTSTART:20250307T090000Z", "SUMMARY:바깥", "BEGIN:VEVENT", "UID:b",
                        "DTSTART:20250308T090000Z", "SUMMARY:안", "END:VEVENT", "END:VEVENT"}),
            1, "");
        // Nine nested components inside the calendar, more than the eight levels the reader
        // allows.
        QStringList deep;
        for (int i = 0; i < 9; ++i)
            deep << QStringLiteral("BEGIN:X-LEVEL%1").arg(i);
        for (int i = 8; i >= 0; --i)
            deep << QStringLiteral("END:X-LEVEL%1").arg(i);
        row("nested nine deep", calendarOf(deep), -1,
            "iCalendar 파일의 구성 요소가 너무 깊게 겹쳐 있습니다 (8단계 넘음).");
        // A fold inside "BEGIN:" does not hide the nesting.
        std::string folded = calendarOf(deep);
        // Inserts a fold after "BEG" in each BEGIN:X- line. Stepping 8 skips past the match and
        // the inserted three bytes.
        for (std::size_t at = 0; (at = folded.find("BEGIN:X-", at)) != std::string::npos; at += 8)
            folded.insert(at + 3, "\r\n ");
        row("nested nine deep, folded", folded, -1,
            "iCalendar 파일의 구성 요소가 너무 깊게 겹쳐 있습니다 (8단계 넘음).");
        // The text stops before END:VEVENT, so neither the event nor the calendar is ever closed.
        row("cut off", good.substr(0, good.find("END:VEVENT")), -1,
            "iCalendar 파일이 중간에 끊겼습니다: 끝나지 않은 구성 요소가 있습니다.");
        row("END before BEGIN", crlf({"BEGIN:VCALENDAR", "END:VEVENT", "END:VCALENDAR"}), -1,
            "iCalendar 파일이 아닙니다: 시작하지 않은 구성 요소를 끝냅니다.");
        // Removes every CR and replaces each LF with the given line end, so the same event can be
        // tried with LF-only and CR-only files.
        auto lineEnds = [&](const char* to) {
            std::string out;
            for (char ch : good)
                if (ch != '\r')
                    out += ch == '\n' ? std::string(to) : std::string(1, ch);
            return out;
        };
        row("CRLF", good, 1, "");
        row("LF", lineEnds("\n"), 1, "");
        row("CR", lineEnds("\r"), 1, "");
        row("a byte-order mark", "\xEF\xBB\xBF" + good, 1, "");
        // The first 15 characters are "BEGIN:VCALENDAR", replaced in lower case; names must match
        // whatever their case.
        row("lower-case names", lineEnds("\n").replace(0, 15, "begin:vcalendar"), 1, "");
        // Ten megabytes: one event whose description is most of it, folded as a writer folds it.
        std::string big = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:big\r\nDTSTART:20250307T090000Z\r\n"
                          "SUMMARY:큰 설명\r\nDESCRIPTION:";
        // Each piece is 70 digits plus CRLF and a space: a 73-byte continuation line, as a writer
        // folds a long value.
        while (big.size() < 10 * 1024 * 1024)
            big += "0123456789012345678901234567890123456789012345678901234567890123456789\r\n ";
        big += "끝\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        row("10 MB", big, 1, "");
        std::string many = "BEGIN:VCALENDAR\r\n";
        // Each pair is 20 bytes and one component. 10 MiB is 10,485,760 bytes, about 524,288
        // components, which is past the 500,000 limit.
        while (many.size() < 10 * 1024 * 1024)
            many += "BEGIN:X-A\r\nEND:X-A\r\n";
        many += "END:VCALENDAR\r\n";
        row("10 MB of empty components", many, -1, "iCalendar 파일의 구성 요소가 너무 많습니다 (500000개 넘음).");
        // An alarm after the start is dropped, but the event itself is still read.
        row("an alarm after the start",
            eventOf({"DTSTART:20250307T090000Z", "SUMMARY:x", "BEGIN:VALARM", "ACTION:DISPLAY", "TRIGGER:PT5M",
                     "END:VALARM"}),
            1, "");
    }

    // Every hostile file is refused with its reason or read; none crashes the reader.
    void hostileFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, imported);
        QFETCH(QString, reason);
        // Either branch ends the row. A read must have been expected, and a refusal must carry
        // exactly the expected reason.
        try {
            const IcsCalendar c = readCalendarIcs(bytes.toStdString(), "Asia/Seoul");
            QVERIFY2(imported >= 0, "read a file it should refuse");
            QCOMPARE(static_cast<int>(c.schedules.size()), imported);
        } catch (const IcsRefusal& e) {
            QCOMPARE(e.reason(), reason);
            QCOMPARE(imported, -1);
        }
    }

    void aFileTooLargeIsNotRead()
    {
        // Sparse: the size is what matters, and it is refused before a byte is read.
        const QString path = m_dir.filePath("huge.ics");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One byte over 64 MiB, made by resize without writing data, so only the size can be the
        // reason.
        QVERIFY(f.resize(64LL * 1024 * 1024 + 1));
        f.close();
        QVERIFY_THROWS_EXCEPTION(IcsRefusal, readCalendarIcsFile(path, "Asia/Seoul"));
        try {
            // The call is made again to check the message, since the throw check above does not
            // show it.
            readCalendarIcsFile(path, "Asia/Seoul");
        } catch (const IcsRefusal& e) {
            QCOMPARE(e.reason(), QStringLiteral("파일이 너무 큽니다. 64MB까지 가져올 수 있습니다."));
        }
        // Exactly 64 MiB passes the size check and is read. The zeros are then refused for their
        // content, not their size.
        QVERIFY(f.resize(64LL * 1024 * 1024));
        try {
            readCalendarIcsFile(path, "Asia/Seoul");
            QFAIL("a file of zeros read as a calendar");
        } catch (const IcsRefusal& e) {
            QVERIFY2(!e.reason().contains(QStringLiteral("너무 큽니다")), qPrintable(e.reason())); // read, then refused
        }
    }

    void alarmsBecomeMinutesBefore()
    {
        const std::string text =
            eventOf({"DTSTART;VALUE=DATE:20250307", "SUMMARY:종일", "BEGIN:VALARM", "ACTION:DISPLAY", "TRIGGER:-PT15H",
                     "END:VALARM", "BEGIN:VALARM", "ACTION:AUDIO", "TRIGGER;VALUE=DATE-TIME:20250305T230000Z",
                     "END:VALARM", "BEGIN:VALARM", "ACTION:DISPLAY", "TRIGGER:PT1H", "END:VALARM", "BEGIN:VALARM",
                     "ACTION:DISPLAY", "END:VALARM"});
        // Midnight of the 7th in UTC: 23:00 on the 5th is 25 hours before.
        const IcsCalendar c = readCalendarIcs(text, "UTC");
        QCOMPARE(described(c, "UTC"), QStringList{"2025-03-07 종일 c0 [900,1500] 종일"});
        QCOMPARE(c.droppedAlarms, 2);
        QCOMPARE(icsImportSummary(c, {1, 0}),
                 "일정 1개를 가져왔습니다. 시작 뒤에 울리거나 읽을 수 없는 알림 2개는 넣지 않았습니다.");
    }

    // The import is one step of the history: undone, the days are as they were, byte for byte.
    void anImportIsOneUndoStep()
    {
        Workspace w(workspaceWith("Asia/Seoul", {{"2025-07-04", schedule("100", "이미 있던 일정", std::nullopt)}}));
        auto files = std::make_shared<ScriptedFiles>();
        // The scripted file access returns the path set in `openPath` in place of a dialog.
        w.p->setFileAccess(files);
        const std::string before = encodeWorkspace(w.p->store());
        // Counted before the import, so exactly one new step can be checked.
        const qsizetype steps = w.p->history().undoCount();

        files->openPath = file("in.ics", eventOf({"DTSTART;VALUE=DATE:20250704", "SUMMARY:독립기념일"}));
        CalendarImportResult r = await<CalendarImportResult>([&](auto done) { importCalendarFromFile(*w.p, done); });
        QCOMPARE(r.message, QStringLiteral("일정 1개를 가져왔습니다."));
        QVERIFY(!r.refusal);
        QCOMPARE(w.p->history().undoCount(), steps + 1);
        QCOMPARE(w.p->undoLabel(), QStringLiteral("일정 가져오기"));
        // The imported schedule is appended after the one already on that day.
        QCOMPARE(described(w.p->store()),
                 (QStringList{"2025-07-04 종일 c0 [] 이미 있던 일정", "2025-07-04 종일 c0 [] 독립기념일"}));

        // The same file again adds nothing, and says so.
        r = await<CalendarImportResult>([&](auto done) { importCalendarFromFile(*w.p, done); });
        // Every schedule in the file is already in the workspace, so the import is refused and the
        // history gets no step.
        QCOMPARE(r.refusal, QStringLiteral("가져올 일정이 없습니다. 일정 1개가 모두 이미 있습니다."));
        QCOMPARE(w.p->history().undoCount(), steps + 1);

        QCOMPARE(w.p->undo(), QStringLiteral("일정 가져오기"));
        WorkspaceStore undone = w.p->store();
        // lastSyncedAt is copied from before the import because undo leaves it changed. Every
        // other byte must match.
        undone.lastSyncedAt = decodeWorkspace(before).lastSyncedAt;
        QCOMPARE(encodeWorkspace(undone), before);
        QCOMPARE(w.p->redo(), QStringLiteral("일정 가져오기"));
        QCOMPARE(described(w.p->store()).size(), 2);
    }

    void aRefusedFileChangesNothing()
    {
        Workspace w(workspaceWith("Asia/Seoul", {}));
        auto files = std::make_shared<ScriptedFiles>();
        w.p->setFileAccess(files);
        Announcements said(*w.p);
        const std::string before = encodeWorkspace(w.p->store());
        files->openPath = file("todo.ics", calendarOf({"BEGIN:VTODO", "UID:t", "END:VTODO"}));
        const CalendarImportResult r =
            await<CalendarImportResult>([&](auto done) { importCalendarFromFile(*w.p, done); });
        QCOMPARE(r.refusal,
                 QStringLiteral("가져올 일정이 없습니다. 가져오지 않은 항목: 일정이 아닌 항목(할 일 등) 1개."));
        // A refused file leaves the store as it was, with no undo step, no announcement and no
        // pending save.
        QCOMPARE(encodeWorkspace(w.p->store()), before);
        QVERIFY(!w.p->canUndo());
        QVERIFY(said.take().isEmpty());
        QVERIFY(!w.p->hasPendingAutoSave());

        // A cancelled dialog answers with neither a message nor a refusal.
        files->openPath.reset();
        const CalendarImportResult cancelled =
            await<CalendarImportResult>([&](auto done) { importCalendarFromFile(*w.p, done); });
        QVERIFY(!cancelled.refusal && cancelled.message.isEmpty());
    }

    void exportWritesThePickedFile()
    {
        Workspace w(workspaceWith("Asia/Seoul", {{"2025-03-07", schedule("1", "회의", TimeOfDay{9, 0})}}));
        auto files = std::make_shared<ScriptedFiles>();
        w.p->setFileAccess(files);
        files->savePath = m_dir.filePath("out.ics");
        const CalendarExportResult r =
            await<CalendarExportResult>([&](auto done) { exportCalendarToFile(*w.p, done); });
        QCOMPARE(r.file.path, files->savePath);
        QCOMPARE(r.events, 1);
        // The suggested name is built from the current time, so it is compared against a name
        // computed the same way.
        QCOMPARE(files->lastSuggested, calendarExportFileName(LocalDateTime::now()));
        QVERIFY(files->lastSuggested.startsWith("ondrel_calendar_") && files->lastSuggested.endsWith(".ics"));
        QString error;
        const auto written = readWholeFile(*files->savePath, &error);
        QVERIFY(written && written->find("SUMMARY:회의\r\n") != std::string::npos);

        Workspace empty(workspaceWith("Asia/Seoul", {}));
        empty.p->setFileAccess(files);
        const CalendarExportResult none =
            await<CalendarExportResult>([&](auto done) { exportCalendarToFile(*empty.p, done); });
        // A workspace with no schedules is refused, and nothing is written.
        QCOMPARE(none.refusal, QStringLiteral("내보낼 일정이 없습니다."));
    }
};

QTEST_GUILESS_MAIN(TestCalendarIcs)
#include "test_calendar_ics.moc"
