// 20,000 schedules over ten years (reminders on most, 500 on one day) written as an iCalendar file
// and read back: each against the JSON encoding and decoding of the same workspace, interleaved, and
// the import's one undoable edit on a provider.
#include "bench.h"
#include "memory_store.h"

#include "core/operations/calendar_operations.h"
#include "core/transfer/calendar_ics.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>

using namespace ondrel;

namespace {

WorkspaceStore twentyThousandSchedules()
{
    WorkspaceStore s = StorageService::createDefault();
    s.settings.timezone = QStringLiteral("Europe/Berlin"); // with summer time, so the zone matters
    const QDate first(2020, 1, 1);
    const QString titles[] = {QStringLiteral("주간 회의, 3층"), QStringLiteral("점심 약속"),
                              QStringLiteral("Design review; 2차"), QStringLiteral("운동"),
                              QStringLiteral("치과 예약 — 오래 걸리는 진료라서 제목이 길어 접히는 일정입니다")};
    for (int made = 0; made < 20'000; ++made) {
        const QDate day = made < 500 ? QDate(2026, 3, 12) : first.addDays((made * 37) % 3650);
        std::vector<Json> list;
        if (const auto* existing = s.calendarSchedules.find(dateKey(day.year(), day.month(), day.day())))
            list = *existing;
        std::optional<TimeOfDay> start, end;
        if (made % 7 != 0) {
            start = TimeOfDay{made % 24, made % 60};
            if (made % 3 != 0)
                end = TimeOfDay{(made + 1) % 24, 0};
        }
        std::vector<qint64> reminders;
        if (made % 4 != 0)
            reminders = {10, 1440};
        // Each one differs from the others of its day, so the import adds them all.
        const QString title = titles[made % 5] + QStringLiteral(" %1").arg(made);
        list.push_back(
            CalendarSchedule{QString::number(1'700'000'000'000LL + made), title, start, end, made % 5, reminders}
                .toJson());
        s.calendarSchedules.insertOrAssign(dateKey(day.year(), day.month(), day.day()), std::move(list));
    }
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const WorkspaceStore store = twentyThousandSchedules();
    const QDateTime stamp = QDateTime::currentDateTimeUtc();

    std::string ics;
    std::string json;
    const auto [icsOut, jsonOut] = bench::interleavedMedians(
        runs, [&] { ics = exportCalendarIcs(store, stamp).text; }, [&] { json = encodeWorkspace(store); });
    std::printf("write 20,000 schedules: iCalendar %8.1f ms (%5.1f MB), JSON %7.1f ms (%5.1f MB): %.1fx\n", icsOut,
                ics.size() / 1e6, jsonOut, json.size() / 1e6, icsOut / jsonOut);

    qsizetype read = 0;
    const auto [icsIn, jsonIn] = bench::interleavedMedians(
        runs, [&] { read = static_cast<qsizetype>(readCalendarIcs(ics, store.settings.timezone).schedules.size()); },
        [&] { decodeWorkspace(json); });
    std::printf("read them back:         iCalendar %8.1f ms (%lld schedules), JSON %7.1f ms: %.1fx\n", icsIn,
                static_cast<long long>(read), jsonIn, icsIn / jsonIn);

    // The import's edit: every day put once, kept for undo, announced; into an empty calendar.
    WorkspaceStore empty = store;
    empty.calendarSchedules = {};
    const IcsCalendar calendar = readCalendarIcs(ics, store.settings.timezone);
    std::vector<double> adds;
    ScheduleImportCount count;
    for (int i = 0; i < runs; ++i) {
        WorkspaceProvider provider(bench::storageHolding(encodeWorkspace(empty)));
        bench::loadAndWait(provider);
        adds.push_back(bench::bestOf(1, [&] { count = addCalendarSchedules(provider, calendar.schedules); }));
        provider.dispose();
    }
    std::sort(adds.begin(), adds.end());
    std::printf("add them as one step:   %8.1f ms median (%lld added, %lld already there)\n", adds[adds.size() / 2],
                static_cast<long long>(count.added), static_cast<long long>(count.duplicates));
    return 0;
}
