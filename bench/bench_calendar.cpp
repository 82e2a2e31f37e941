// A workspace of 20,000 schedules over ten years, one day holding 500: times switching months, the
// refresh after an addition, and opening the 500-schedule day.
#include "bench.h"

#include "app_bench.h"
#include "app_window.h"
#include "calendar/calendar_grid.h"
#include "calendar/calendar_model.h"
#include "calendar/calendar_screen.h"
#include "calendar/schedule_dialog.h"
#include "core/operations/calendar_operations.h"
#include "core/providers/workspace_provider.h"
#include "overlay/overlay_host.h"
#include "screens/main_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ondrel;
using ondrel::bench::settle;

namespace {

void report(const char* what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-36s %8.2f ms median, %8.2f ms worst\n", what, ms[ms.size() / 2], ms.back());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    WorkspaceStore s = StorageService::createDefault();
    const QDate first(2020, 1, 1);
    const QDate busy(2026, 3, 12);
    const QString titles[] = {QStringLiteral("주간 회의"), QStringLiteral("점심 약속"), QStringLiteral("Design review"),
                              QStringLiteral("운동"), QStringLiteral("치과 예약")};
    int made = 0;
    for (int i = 0; made < 19'500; ++i) {
        const QDate day = first.addDays((i * 37) % 3650);
        std::vector<Json> list;
        if (const auto* existing = s.calendarSchedules.find(scheduleDateKey(day)))
            list = *existing;
        CalendarSchedule c{QString::number(1'700'000'000'000LL + made),
                           titles[made % 5],
                           TimeOfDay{9, made % 60},
                           std::nullopt,
                           made % 5,
                           {10}};
        list.push_back(c.toJson());
        s.calendarSchedules.insertOrAssign(scheduleDateKey(day), std::move(list));
        ++made;
    }
    std::vector<Json> crowded;
    for (int i = 0; i < 500; ++i)
        crowded.push_back(CalendarSchedule{
            QString::number(1'800'000'000'000LL + i),
            titles[i % 5] + QString::number(i),
            TimeOfDay{i % 24, i % 60},
            TimeOfDay{(i + 1) % 24, 0},
            i % 5,
            {}}.toJson());
    s.calendarSchedules.insertOrAssign(scheduleDateKey(busy), std::move(crowded));
    const std::string text = encodeWorkspace(s);

    bench::LoadedApp loaded(text, QSize(1200, 800));
    WorkspaceProvider& provider = loaded.provider;
    AppWindow& window = loaded.window;
    provider.navigateToCalendar();
    settle();
    auto* calendar = window.findChild<CalendarScreen*>(QStringLiteral("calendarScreen"));
    calendar->setClock([busy] { return QDateTime(busy, QTime(10, 0)); });
    settle();

    std::printf("\n== calendar: 20,000 schedules over ten years, one day of 500 ==\n");
    // Switching months, from the click to a painted grid; months never seen before.
    std::vector<double> switches;
    for (int i = 0; i < 24; ++i) {
        QElapsedTimer t;
        t.start();
        calendar->previousMonth();
        settle();
        calendar->grab(); // what a switch repaints: the calendar, not the sidebar
        switches.push_back(t.nsecsElapsed() / 1e6);
    }
    report("switch month (new month, painted):", switches);
    std::vector<double> back;
    for (int i = 0; i < 24; ++i) {
        QElapsedTimer t;
        t.start();
        calendar->nextMonth();
        settle();
        calendar->grab(); // what a switch repaints: the calendar, not the sidebar
        back.push_back(t.nsecsElapsed() / 1e6);
    }
    report("switch month (seen before):", back);
    if (qEnvironmentVariableIsSet("ONDREL_BENCH_DETAIL")) {
        QElapsedTimer t;
        t.start();
        calendar->previousMonth();
        const double refresh = t.nsecsElapsed() / 1e6;
        calendar->grid()->grab();
        const double paint = t.nsecsElapsed() / 1e6 - refresh;
        window.grab();
        const double whole = t.nsecsElapsed() / 1e6 - refresh - paint;
        std::printf("  detail: refresh %.2f, grid paint %.2f, whole window %.2f ms\n", refresh, paint, whole);
        t.restart();
        calendar->previousMonth();
        settle();
        const double events = t.nsecsElapsed() / 1e6;
        calendar->grab();
        std::printf("  detail: switch with its events %.2f, calendar paint %.2f ms\n", events,
                    t.nsecsElapsed() / 1e6 - events);
        calendar->nextMonth();
    }

    // The refresh after an addition to a shown day, and to the crowded day.
    std::vector<double> adds;
    for (int i = 0; i < 20; ++i) {
        const QDate day = i % 2 ? busy : busy.addDays(3);
        QElapsedTimer t;
        t.start();
        addCalendarSchedule(
            provider, scheduleDateKey(day),
            CalendarSchedule{
                QString::number(1'900'000'000'000LL + i), QStringLiteral("추가"), std::nullopt, std::nullopt, 0, {}}
                .toJson());
        settle();
        calendar->grab(); // what a switch repaints: the calendar, not the sidebar
        adds.push_back(t.nsecsElapsed() / 1e6);
    }
    report("refresh after an addition:", adds);

    // Opening the dialog of the crowded day.
    std::vector<double> opens;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer t;
        t.start();
        ScheduleDialog* d = showScheduleDialog(calendar, provider, busy, {});
        settle();
        calendar->grab(); // what a switch repaints: the calendar, not the sidebar
        opens.push_back(t.nsecsElapsed() / 1e6);
        d->close();
        settle();
    }
    report("open the day of 500 schedules:", opens);

    // Adding from that dialog: the list, the grid behind it and the save timer all follow.
    ScheduleDialog* d = showScheduleDialog(calendar, provider, busy, {});
    settle();
    std::vector<double> dialogAdds;
    for (int i = 0; i < 10; ++i) {
        auto* title = d->findChild<QLineEdit*>(QStringLiteral("scheduleTitleField"));
        title->setText(QStringLiteral("하나 더 %1").arg(i));
        QElapsedTimer t;
        t.start();
        d->addSchedule();
        settle();
        calendar->grab(); // what a switch repaints: the calendar, not the sidebar
        dialogAdds.push_back(t.nsecsElapsed() / 1e6);
    }
    report("add in that dialog, all painted:", dialogAdds);
    d->close();
    settle();

    provider.dispose();
    return 0;
}
