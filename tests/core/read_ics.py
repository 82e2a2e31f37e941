"""Reads an iCalendar file with Python's icalendar package, a reader independent of libical, and
prints what a calendar app would take from it, one event per line:

    SUMMARY | start | end | alarms | colour | uid

Times are printed in UTC with the offset they had where they were written ("2025-03-07T08:00Z+01:00");
all-day values as dates. Alarms are their triggers in minutes relative to the start. For each zoned
start, the offset that the file's own VTIMEZONE gives (read by dateutil's tzical) is compared with the
tz database's, so a wrong VTIMEZONE shows even though icalendar itself knows the zone by its name."""
import datetime
import io
import sys

import dateutil.tz

import icalendar
import pytz


def show(value):
    if isinstance(value, datetime.datetime):
        if value.tzinfo is None:
            return value.strftime("%Y-%m-%dT%H:%M") + " floating"
        offset = value.utcoffset()
        sign = "-" if offset < datetime.timedelta(0) else "+"
        minutes = abs(int(offset.total_seconds())) // 60
        utc = value.astimezone(pytz.utc)
        return "%sZ%s%02d:%02d" % (utc.strftime("%Y-%m-%dT%H:%M"), sign, minutes // 60, minutes % 60)
    return value.isoformat()


def own_zones(text):
    """The file's VTIMEZONEs by TZID; tzical takes no X- properties."""
    zones = {}
    for block in text.split("BEGIN:VTIMEZONE")[1:]:
        block = "BEGIN:VTIMEZONE" + block[:block.index("END:VTIMEZONE")] + "END:VTIMEZONE"
        block = "\r\n".join(line for line in block.split("\r\n") if not line.startswith("X-"))
        read = dateutil.tz.tzical(io.StringIO(block))
        for tzid in read.keys():
            zones[tzid] = read.get(tzid)
    return zones


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    cal = icalendar.Calendar.from_ical(data)
    zones = own_zones(data.decode("utf-8"))
    print("calendar | %s | %s" % (cal.get("X-WR-CALNAME"), cal.get("X-WR-TIMEZONE")))
    for event in cal.walk("VEVENT"):
        start = event.decoded("DTSTART")
        end = event.decoded("DTEND") if "DTEND" in event else None
        alarms = []
        for alarm in event.walk("VALARM"):
            trigger = alarm.decoded("TRIGGER")
            alarms.append(str(int(trigger.total_seconds()) // 60))
            if str(alarm["ACTION"]) != "DISPLAY" or not str(alarm.get("DESCRIPTION", "")):
                print("alarm without ACTION:DISPLAY and a DESCRIPTION")
        print("%s | %s | %s | %s | %s | %s" % (
            str(event["SUMMARY"]).replace("\n", "\\n"), show(start), show(end) if end else "-", ",".join(alarms) or "-",
            event.get("COLOR", "-"), event["UID"]))
        tzid = event["DTSTART"].params.get("TZID")
        if tzid:
            own = zones[tzid].utcoffset(start.replace(tzinfo=None))
            known = pytz.timezone(tzid).localize(start.replace(tzinfo=None)).utcoffset()
            if own != known:
                print("VTIMEZONE %s gives %s at %s, the tz database %s" % (tzid, own, start, known))


if __name__ == "__main__":
    main(sys.argv[1])
