#pragma once

#include "../models/calendar_schedule.h"
#include "../models/workspace_store.h"
#include "../operations/calendar_operations.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ondrel {

// The workspace's schedules as one iCalendar file (RFC 5545), and iCalendar files read back as
// schedules. libical does the parsing, the escaping and the line folding.

struct IcsExport
{
    std::string text;           // the whole file, CRLF line ends
    qsizetype events = 0;       // one VEVENT per schedule
    qsizetype unreadable = 0;   // stored entries (or day keys) that are not schedules, left out
    qsizetype tooLate = 0;      // on days after 2999, which libical cannot write
    QString timeZone;           // the setting the times were written in
    bool floatingTimes = false; // the setting names no zone: times are written without one
    // What the user should know about the file, in Korean, one sentence each; empty when all went in.
    QStringList notes() const;
};

// Writes every readable schedule, days in date order. Times are in the workspace's time zone
// setting, with its VTIMEZONE; `stamp` (UTC) is the DTSTAMP of every event.
IcsExport exportCalendarIcs(const WorkspaceStore& store, const QDateTime& stamp);
// "ondrel_calendar_20250307.ics".
QString calendarExportFileName(const LocalDateTime& date);

// A file refused as a whole; `reason` is one Korean sentence.
class IcsRefusal : public std::runtime_error
{
public:
    explicit IcsRefusal(const QString& reason) : std::runtime_error(reason.toStdString()) {}
    QString reason() const { return QString::fromUtf8(what()); }
};

// What an iCalendar file holds that becomes schedules, and what it holds that does not.
struct IcsCalendar
{
    // The day (date key) and the schedule, in the order of the file; ids are given when they are added.
    std::vector<std::pair<QString, CalendarSchedule>> schedules;

    // Left out, by reason.
    qsizetype recurring = 0;  // RRULE, RDATE or RECURRENCE-ID
    qsizetype notEvents = 0;  // VTODO, VJOURNAL, VFREEBUSY and other components
    qsizetype noStart = 0;    // no DTSTART, or one that is not a date
    qsizetype outOfRange = 0; // outside the years 1 to 9999 in the workspace's time zone
    qsizetype cancelled = 0;  // STATUS:CANCELLED

    // Taken in, changed.
    qsizetype multiDay = 0;      // lasting past the next day: kept on its first day
    qsizetype unknownZone = 0;   // a TZID neither the file nor the system defines: taken as local time
    qsizetype droppedAlarms = 0; // alarms that go off after the start, or whose time cannot be read

    qsizetype skipped() const { return recurring + notEvents + noStart + outOfRange + cancelled; }
};

// Files larger than this are refused before they are read.
inline constexpr qint64 kMaxIcsBytes = 64 * 1024 * 1024;

// Reads an iCalendar file's bytes; times with a zone are converted to `timeZone` (an IANA name; the
// system's zone when it names none). Throws IcsRefusal when the file is not UTF-8 iCalendar, is too
// large, or holds nothing that could become a schedule.
IcsCalendar readCalendarIcs(std::string_view bytes, const QString& timeZone);
// Reads the file at `path` as above, refusing a file too large before reading it.
IcsCalendar readCalendarIcsFile(const QString& path, const QString& timeZone);

// "일정 3개를 가져왔습니다." and a sentence for each kind of entry left out or changed.
QString icsImportSummary(const IcsCalendar& calendar, const ScheduleImportCount& count);
// Why nothing was added, as one or two Korean sentences naming what the file held.
QString icsNothingToImport(const IcsCalendar& calendar, const ScheduleImportCount& count);

} // namespace ondrel
