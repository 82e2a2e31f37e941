/*
 * Qt Test suite for the month calendar of the main screen. The first tests call the calendar model
 * functions directly: grid cells, date keys and labels, typed-time parsing and the month/year
 * picker model. The later tests open the calendar through CalendarFixture, drive the grid,
 * toolbar, schedule dialog, time picker and month picker with clicks and keys, and then read back
 * what the workspace store holds. The fixture fixes the screen's clock at 10:00 on 12 March 2026,
 * so "today", the picker's default time and the month grids are predictable. Schedules are seeded
 * either by importing an edited copy of the store or through addCalendarSchedule, and tests call
 * flush() after actions before checking.
 */
#include "calendar/calendar_grid.h"
#include "calendar/calendar_model.h"
#include "calendar/calendar_screen.h"
#include "calendar/schedule_dialog.h"
#include "common/ime_line_edit.h"
#include "core/operations/calendar_operations.h"
#include "overlay/overlay_host.h"
#include "screens/main_screen.h"
#include "theme/app_theme.h"
#include "ui_fixture.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QToolButton>
#include <QVariantAnimation>

using namespace ondrel;

namespace {

// Builds the stored JSON form of a schedule with no start, no end and no reminders, through
// CalendarSchedule::toJson so it matches what the dialog itself writes; color defaults to palette
// index 0.
Json scheduleJson(const QString& id, const QString& title, qint64 color = 0)
{
    return CalendarSchedule{id, title, std::nullopt, std::nullopt, color, {}}.toJson();
}

// UI fixture over UiFixture; open() must run before any other helper, since calendar stays null
// until then and grid(), tap() and setDay's effects all go through it.
struct CalendarFixture : UiFixture
{
    // The calendar of the main screen, on a clock the test sets.
    QDateTime now = QDateTime(QDate(2026, 3, 12), QTime(10, 0));
    // Set by open(); every helper below dereferences it without a check.
    CalendarScreen* calendar = nullptr;

    // Starts the app (optionally in a named theme), opens the calendar from the sidebar button,
    // then swaps the screen's clock for a lambda that reads `now`. Because the lambda captures
    // this, a later assignment to now is seen the next time the screen asks for the time, which
    // todayFollowsTheClock relies on.
    void open(const QString& theme = QString())
    {
        start(theme);
        click(find(QStringLiteral("calendarButton")));
        calendar = find<CalendarScreen>(QStringLiteral("calendarScreen"));
        QVERIFY(calendar && calendar->isVisible());
        calendar->setClock([this] { return now; });
        flush();
    }
    CalendarGrid* grid() const { return calendar->grid(); }
    // The pointer's tap on a day shown in the grid.
    void tap(const QDate& date) const
    {
        // A null point is taken as "this date is not on the grid" and fails with the date in the
        // message, so taps on days outside the shown six weeks are caught here rather than
        // clicking at (0,0).
        const QPoint at = grid()->cellCentre(date);
        QVERIFY2(!at.isNull(), qPrintable(date.toString()));
        QTest::mouseClick(grid(), Qt::LeftButton, Qt::NoModifier, at);
        flush();
    }
    // Returns null when no schedule dialog is open; tests use it both to reach the dialog and,
    // with QTRY_VERIFY(!f.dialog()), to wait for it to close.
    ScheduleDialog* dialog() const { return find<ScheduleDialog>(QStringLiteral("scheduleDialog")); }
    // Likewise null while the time picker is closed, which typeTime and timePicker poll for.
    QWidget* picker() const { return find(QStringLiteral("timePicker")); }
    // Reads the raw JSON list under a "yyyy-MM-dd" key straight from the store. A missing key and
    // an empty list both come back as an empty vector, so deletingAsksFirst checks contains()
    // separately to tell them apart.
    std::vector<Json> stored(const QString& key) const
    {
        const auto* list = provider->store().calendarSchedules.find(key);
        return list ? *list : std::vector<Json>{};
    }
    // Stores a day's list as a file brought by the user would: through an import.
    void setDay(const QString& key, std::vector<Json> entries)
    {
        // Takes a copy of the whole current store, replaces that day's list (insertOrAssign
        // overwrites any list already under the key) and imports the copy, so the rest of the
        // workspace is carried over unchanged.
        WorkspaceStore s = provider->store();
        s.calendarSchedules.insertOrAssign(key, std::move(entries));
        import(s);
    }
    // Picks a time in the open time picker by typing it, as a person at the keyboard would.
    void typeTime(const QString& text)
    {
        // The picker may appear only after the click's events are processed, hence the retrying
        // check before the field is looked up.
        QTRY_VERIFY(picker());
        auto* field = find<QLineEdit>(QStringLiteral("timePickerField"));
        // Opening the picker is expected to put the keyboard in its text field; typing below would
        // go elsewhere otherwise.
        QVERIFY(field && field->hasFocus());
        // Select-all first, so the typed text replaces the prefilled time (for example "10:00" or
        // the start time) instead of being appended to it.
        field->selectAll();
        QTest::keyClicks(field, text);
        // Return accepts the typed time; text that is not a time leaves the picker open, as
        // timePicker shows.
        QTest::keyClick(field, Qt::Key_Return);
        flush();
    }
};

} // namespace

// Each private slot is one test; a slot with a matching _data slot runs once per row added there.
class TestCalendar : public QObject
{
    Q_OBJECT

private slots:
    // Test mode points QStandardPaths at separate test locations, keeping every run away from the
    // user's real data files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Expected shapes of four month grids. The grid starts on the Sunday on or before the 1st and
    // fills whole weeks: August 2026 begins on a Saturday, so six July days lead, 37 cells round
    // up to 6 rows (42 cells), five September days trail, and 6 + 5 = 11 cells fall outside the
    // month. February 2026 starts on a Sunday and has 28 days, so it fills exactly 4 rows with
    // none outside.
    void monthGrid_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QDate>("firstCell");
        QTest::addColumn<QStringList>("firstTexts"); // month text + day text of the first nine cells
        QTest::addColumn<int>("otherMonthCells");

        // In the expected texts, the first cell and each 1st of a month carry a month text ("2월
        // 1"), while the other days show only a two-digit day ("02").
        QTest::newRow("28 days from a Sunday")
            << 2026 << 2 << 4 << QDate(2026, 2, 1)
            << QStringList{"2월 1", "02", "03", "04", "05", "06", "07", "08", "09"} << 0;
        QTest::newRow("31 days from a Saturday")
            << 2026 << 8 << 6 << QDate(2026, 7, 26)
            << QStringList{"7월 26", "27", "28", "29", "30", "31", "8월 1", "02", "03"} << 11;
        QTest::newRow("from 23 February")
            << 2025 << 3 << 6 << QDate(2025, 2, 23)
            << QStringList{"2월 23", "24", "25", "26", "27", "28", "3월 1", "02", "03"} << 11;
        QTest::newRow("January starts in December")
            << 2026 << 1 << 5 << QDate(2025, 12, 28)
            << QStringList{"12월 28", "29", "30", "31", "1월 1", "02", "03", "04", "05"} << 4;
    }
    // Grids are built with 12 March 2026 as today; only their layout is checked here, not the
    // today mark.
    void monthGrid()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        const CalendarMonth m{year, month};
        // A CalendarMonth is a plain {year, month} value; cells() needs today's date only to set
        // isToday.
        const QVector<CalendarCell> cells = m.cells(QDate(2026, 3, 12));
        QTEST(m.rows(), "rows");
        QCOMPARE(cells.size(), m.rows() * 7);
        QTEST(cells.front().date, "firstCell");
        QStringList texts;
        for (int i = 0; i < 9; ++i)
            texts << (cells[i].monthText.isEmpty() ? cells[i].dayText : cells[i].monthText + " " + cells[i].dayText);
        QTEST(texts, "firstTexts");
        // Counts cells whose date lies outside the focused month, leading and trailing together.
        QTEST(int(std::count_if(cells.begin(), cells.end(), [](const CalendarCell& c) { return !c.inFocusedMonth; })),
              "otherMonthCells");
        // Every cell is the day after the one before it; the grid ends in the month or just after it.
        for (int i = 1; i < cells.size(); ++i)
            QCOMPARE(cells[i].date, cells[i - 1].date.addDays(1));
        // The last cell is on or after the month's last day and at most six days past it (daysTo >
        // -7), so a grid never ends with a whole week of the next month.
        QVERIFY(cells.back().date >= m.first().addDays(m.days() - 1));
        QVERIFY(cells.back().date.daysTo(m.first().addDays(m.days() - 1)) > -7);
    }

    void monthsDatesAndTexts()
    {
        // previous() and next() carry across the year boundary in both directions.
        QCOMPARE(CalendarMonth({2026, 1}).previous(), CalendarMonth({2025, 12}));
        QCOMPARE(CalendarMonth({2025, 12}).next(), CalendarMonth({2026, 1}));
        QCOMPARE(CalendarMonth({2026, 3}).label(), QStringLiteral("2026 3월"));
        QCOMPARE(weekdayNames().front(), QStringLiteral("일요일"));
        QCOMPARE(weekdayNames().back(), QStringLiteral("토요일"));
        // March 2026 starts on a Sunday, so cell 0 is 1 March and cell 11 is 12 March, the fixed
        // today.
        QCOMPARE(CalendarMonth({2026, 3}).cells(QDate(2026, 3, 12))[11].isToday, true);

        // Keys are zero-padded yyyy-MM-dd, the form used for every store key in this file.
        QCOMPARE(scheduleDateKey(QDate(2026, 3, 5)), QStringLiteral("2026-03-05"));
        QCOMPARE(scheduleDateKey(QDate(2026, 11, 12)), QStringLiteral("2026-11-12"));
        QCOMPARE(dateFromScheduleKey(QStringLiteral("2026-11-12")), QDate(2026, 11, 12));
        // Month 13 and free text both give an invalid QDate rather than a clamped or guessed date.
        QVERIFY(!dateFromScheduleKey(QStringLiteral("2026-13-01")).isValid());
        QVERIFY(!dateFromScheduleKey(QStringLiteral("tomorrow")).isValid());
        // The weekday goes in parentheses: 5 March 2026 is a Thursday (목) and 8 March a Sunday
        // (일).
        QCOMPARE(formatScheduleDate(QDate(2026, 3, 5)), QStringLiteral("2026년 3월 5일 (목)"));
        QCOMPARE(formatScheduleDate(QDate(2026, 3, 8)), QStringLiteral("2026년 3월 8일 (일)"));
        QCOMPARE(formatTime({9, 5}), QStringLiteral("09:05"));
        QCOMPARE(formatTime({14, 15}), QStringLiteral("14:15"));

        // Field order in this brace-initialisation is id, title, start time, end time, colour
        // index, reminders, the same order screenshots uses below.
        CalendarSchedule s{"1", "a", std::nullopt, TimeOfDay{14, 15}, 0, {}};
        QCOMPARE(scheduleTimeLine(s), QString()); // an end without a start shows nothing
        s.startTime = TimeOfDay{9, 5};
        QCOMPARE(scheduleTimeLine(s), QStringLiteral("09:05 - 14:15"));
        s.endTime.reset();
        QCOMPARE(scheduleTimeLine(s), QStringLiteral("09:05"));

        // Colour indexes outside the palette are drawn in the first colour.
        for (const auto& [stored, drawn] :
             std::vector<std::pair<qint64, int>>{{0, 0}, {4, 4}, {5, 0}, {-1, 0}, {9'000'000'000LL, 0}})
            QCOMPARE(paletteIndex(stored), drawn);

        // forCount shows at most two chips and sums up the rest in the "+N 더보기" text: 5 schedules
        // give 2 chips and "+3 더보기", 2 give both chips and no text.
        QCOMPARE(DayChips::forCount(0).shown, 0);
        QCOMPARE(DayChips::forCount(2).shown, 2);
        QCOMPARE(DayChips::forCount(2).more, QString());
        QCOMPARE(DayChips::forCount(3).more, QStringLiteral("+1 더보기"));
        QCOMPARE(DayChips::forCount(5).more, QStringLiteral("+3 더보기"));
    }

    // Accepted forms: "H:M", a bare three- or four-digit number split into hour and two-digit
    // minute ("905" is 9:05), a bare hour, Korean 시/분 suffixes, and surrounding blanks. Rejected:
    // hour 24, minute 60, empty text, words, a sign and five digits.
    void typedTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minutes"); // -1: not a time
        QTest::newRow("colon") << "14:15" << 14 * 60 + 15;
        QTest::newRow("short") << "9:5" << 9 * 60 + 5;
        QTest::newRow("digits") << "1415" << 14 * 60 + 15;
        QTest::newRow("three digits") << "905" << 9 * 60 + 5;
        QTest::newRow("hour") << "7" << 7 * 60;
        QTest::newRow("korean") << "14시 15분" << 14 * 60 + 15;
        QTest::newRow("korean hour") << "9시" << 9 * 60;
        QTest::newRow("blanks") << " 23:59 " << 23 * 60 + 59;
        QTest::newRow("24 o'clock") << "24:00" << -1;
        QTest::newRow("60 minutes") << "7:60" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("words") << "noon" << -1;
        QTest::newRow("negative") << "-1:00" << -1;
        QTest::newRow("five digits") << "12345" << -1;
    }
    void typedTimes()
    {
        QFETCH(QString, text);
        QFETCH(int, minutes);
        const auto t = parseTimeText(text);
        // Folding the optional result into minutes since midnight lets one column hold both
        // outcomes: "1415" gives 14 × 60 + 15 = 855, and a rejected text gives -1.
        QCOMPARE(t ? t->hour * 60 + t->minute : -1, minutes);
    }

    void pickerModel()
    {
        // Opens in month mode on the year of March 2026; cell indexes are 0-based, so cell 2 is
        // March and is the marked one.
        MonthPickerModel m = MonthPickerModel::openOn({2026, 3});
        QCOMPARE(m.label(), QStringLiteral("2026년"));
        QCOMPARE(m.cellText(0), QStringLiteral("1월"));
        QVERIFY(m.isMarked(2) && !m.isMarked(3));
        // step moves by one year in month mode; the focused month is marked only in its own year.
        m.step(1);
        QCOMPARE(m.label(), QStringLiteral("2027년"));
        QVERIFY(!m.isMarked(2)); // the focused month is marked only in its own year
        // Stepping back to 2026 before switching modes, so the year page is built around 2026.
        m.step(-1);
        m.toggleMode();
        // The year page holds twelve years, 2016 to 2027, with 2026 at index 10; step(1) there
        // moves a whole page forward to 2028–2039.
        QCOMPARE(m.label(), QStringLiteral("2016 – 2027"));
        QCOMPARE(m.cellText(0), QStringLiteral("2016"));
        QVERIFY(m.isMarked(10));
        m.step(1);
        QCOMPARE(m.label(), QStringLiteral("2028 – 2039"));
        // In year mode choose returns nothing and drops back to the months of the chosen year
        // (index 2 of 2028–2039 is 2030). In month mode it returns index + 1 as the month, so
        // index 4 is May 2030.
        QVERIFY(!m.choose(2)); // a year goes back to the months
        QVERIFY(!m.yearMode);
        QCOMPARE(m.label(), QStringLiteral("2030년"));
        QCOMPARE(m.choose(4), std::optional<CalendarMonth>(CalendarMonth{2030, 5}));
    }

    void sidebarOpensTheCalendarAtTheCurrentMonth()
    {
        // Uses the plain fixture, without the fixed clock, so the expected month comes from the
        // real current date.
        UiFixture f;
        f.start();
        f.click(f.find(QStringLiteral("calendarButton")));
        auto* screen = f.find<CalendarScreen>(QStringLiteral("calendarScreen"));
        QVERIFY(screen && screen->isVisible());
        QCOMPARE(screen->focusedMonth(), CalendarMonth::of(QDate::currentDate()));
        QCOMPARE(f.find<QLabel>(QStringLiteral("calendarMonthLabel"))->text(),
                 CalendarMonth::of(QDate::currentDate()).label());
        // Only checks that the screen fills the window area rather than collapsing.
        QCOMPARE(screen->height() > 500, true);
        // The menu button shows only while the sidebar is hidden, and brings it back.
        auto* menu = f.find(QStringLiteral("calendarMenuButton"));
        QVERIFY(!menu->isVisible());
        // Ctrl+Backslash hides the sidebar; the menu button appears only then.
        f.key(Qt::Key_Backslash, Qt::ControlModifier);
        QTRY_VERIFY(menu->isVisible());
        f.click(menu);
        QTRY_VERIFY(f.window->mainScreen()->sidebarVisible());
        QVERIFY(!menu->isVisible());
        // Leaving and coming back starts afresh.
        f.click(f.find(QStringLiteral("calendarNextMonth")));
        QVERIFY(screen->focusedMonth() != CalendarMonth::of(QDate::currentDate()));
        // Leaving for home destroys the calendar screen (the find returns null), so navigating
        // back builds a new one at the current month instead of the month that was left.
        f.click(f.find(QStringLiteral("homeButton")));
        QVERIFY(!f.find<CalendarScreen>(QStringLiteral("calendarScreen")));
        f.provider->navigateToCalendar();
        f.flush();
        QCOMPARE(f.find<CalendarScreen>(QStringLiteral("calendarScreen"))->focusedMonth(),
                 CalendarMonth::of(QDate::currentDate()));
    }

    void toolbarAndTaps()
    {
        CalendarFixture f;
        f.open();
        // Starting at January makes the previous-month click cross into December 2025; two clicks
        // forward then land on February 2026.
        f.calendar->showMonth({2026, 1});
        f.click(f.find(QStringLiteral("calendarPrevMonth")));
        QCOMPARE(f.calendar->focusedMonth(), CalendarMonth({2025, 12}));
        f.click(f.find(QStringLiteral("calendarNextMonth")));
        f.click(f.find(QStringLiteral("calendarNextMonth")));
        QCOMPARE(f.calendar->focusedMonth(), CalendarMonth({2026, 2}));
        QCOMPARE(f.find<QLabel>(QStringLiteral("calendarMonthLabel"))->text(), QStringLiteral("2026 2월"));

        // The first tap selects, a second on the same day opens its schedules.
        f.tap(QDate(2026, 2, 10));
        QCOMPARE(f.calendar->selectedDate(), QDate(2026, 2, 10));
        QVERIFY(!f.dialog());
        f.tap(QDate(2026, 2, 11));
        QCOMPARE(f.calendar->selectedDate(), QDate(2026, 2, 11));
        QVERIFY(!f.dialog());
        f.tap(QDate(2026, 2, 11));
        QVERIFY(f.dialog());
        // 11 February 2026 is a Wednesday (수).
        QCOMPARE(f.find<QLabel>(QStringLiteral("scheduleDialogDate"))->text(), QStringLiteral("2026년 2월 11일 (수)"));
        f.click(f.find(QStringLiteral("scheduleDialogClose")));
        QTRY_VERIFY(!f.dialog());

        // A day of the next month works the same way and leaves the month as it is.
        f.calendar->showMonth({2026, 3});
        // March 2026 fills five rows from Sunday 1 March, so 1 to 4 April sit in the trailing
        // cells and can be tapped without changing the focused month.
        f.tap(QDate(2026, 4, 2));
        QCOMPARE(f.calendar->selectedDate(), QDate(2026, 4, 2));
        QCOMPARE(f.calendar->focusedMonth(), CalendarMonth({2026, 3}));
        f.tap(QDate(2026, 4, 2));
        QVERIFY(f.dialog());
        QCOMPARE(f.dialog()->date(), QDate(2026, 4, 2));
        f.key(Qt::Key_Escape);
        QTRY_VERIFY(!f.dialog());

        // "오늘" goes to the current month and clears the selection, also within that month.
        f.calendar->showMonth({2024, 7});
        f.click(f.find(QStringLiteral("calendarTodayButton")));
        QCOMPARE(f.calendar->focusedMonth(), CalendarMonth({2026, 3}));
        QVERIFY(!f.calendar->selectedDate().isValid());
        // Pressing "today" while already in the current month still clears both the screen's
        // selection and the grid's own.
        f.tap(QDate(2026, 3, 20));
        f.click(f.find(QStringLiteral("calendarTodayButton")));
        QVERIFY(!f.calendar->selectedDate().isValid());
        QVERIFY(!f.grid()->selected().isValid());

        // The keyboard: arrows move the selection (into the next month too), Enter opens the day.
        f.grid()->setFocus();
        f.tap(QDate(2026, 3, 31));
        // Unlike a tap on a trailing cell, moving the selection by keyboard past 31 March brings
        // the focused month along to April.
        f.key(Qt::Key_Right);
        QCOMPARE(f.calendar->selectedDate(), QDate(2026, 4, 1));
        QCOMPARE(f.calendar->focusedMonth(), CalendarMonth({2026, 4}));
        f.key(Qt::Key_Return);
        QVERIFY(f.dialog());
    }

    void rightClickAddsASchedule()
    {
        CalendarFixture f;
        f.open();
        const QPoint at = f.grid()->cellCentre(QDate(2026, 3, 20));
        // Sends the context-menu event straight to the grid at a cell centre, with the matching
        // global position, as a right-click would.
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, f.grid()->mapToGlobal(at));
        QApplication::sendEvent(f.grid(), &e);
        f.flush();
        auto* menu = f.find<QMenu>(QStringLiteral("calendarDayMenu"));
        // The menu may show only after the event loop runs, hence the retrying check.
        QTRY_VERIFY(menu && menu->isVisible());
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().front()->text(), QStringLiteral("일정추가"));
        // The action's data "add" identifies the action independently of its visible label.
        QCOMPARE(menu->actions().front()->data().toString(), QStringLiteral("add"));
        // Triggering the action and then closing the menu mirrors a user's pick; the dialog opens
        // on the clicked day and that day becomes the selection.
        menu->actions().front()->trigger();
        menu->close();
        f.flush();
        QVERIFY(f.dialog());
        QCOMPARE(f.dialog()->date(), QDate(2026, 3, 20));
        QCOMPARE(f.calendar->selectedDate(), QDate(2026, 3, 20));
    }

    void chipsShowWhatIsStored()
    {
        CalendarFixture f;
        f.open();
        // Day 2 has two schedules, the second in colour 1; day 3 has three, so one is summed up as
        // "+1 더보기".
        f.setDay("2026-03-02", {scheduleJson("1", "one"), scheduleJson("2", "two", 1)});
        f.setDay("2026-03-03", {scheduleJson("1", "a"), scheduleJson("2", "b"), scheduleJson("3", "c")});
        // Seven entries, two of them unreadable (an id only, and a numeric title); the five
        // readable ones give two chips and "+3 더보기". The unreadable "x" is skipped, so chip 1 is
        // "b", and its colour 7 is drawn as 0.
        f.setDay("2026-03-04",
                 {scheduleJson("1", "a"), Json{{"id", "x"}}, scheduleJson("2", "b", 7), Json{{"id", "y"}, {"title", 5}},
                  scheduleJson("3", "c"), scheduleJson("4", "d"), scheduleJson("5", "e")});
        f.flush();
        // cells() and days() are parallel vectors indexed by grid position; the lambda finds the
        // cell of a March day and returns its chip data, or an empty one when the day is not on
        // the grid.
        auto day = [&](int d) {
            const QVector<CalendarCell>& cells = f.grid()->cells();
            for (int i = 0; i < cells.size(); ++i)
                if (cells[i].date == QDate(2026, 3, d))
                    return f.grid()->days()[i];
            return DayChipData{};
        };
        QCOMPARE(day(2).chips.size(), 2);
        QCOMPARE(day(2).chips[1].color, 1);
        QCOMPARE(day(2).more(), QString());
        QCOMPARE(day(3).more(), QStringLiteral("+1 더보기"));
        // Unreadable entries are not shown nor counted; a colour outside the palette is blue.
        QCOMPARE(day(4).chips[1].title, QStringLiteral("b"));
        QCOMPARE(day(4).chips[1].color, 0);
        QCOMPARE(day(4).more(), QStringLiteral("+3 더보기"));
        QCOMPARE(day(5).chips.size(), 0);

        // A schedule added elsewhere shows at once, in the day it was added to.
        addCalendarSchedule(*f.provider, "2026-03-05", scheduleJson("9", "new"));
        f.flush();
        QCOMPARE(day(5).chips.size(), 1);
        // Days of other months in the grid show theirs too.
        addCalendarSchedule(*f.provider, "2026-04-01", scheduleJson("9", "april"));
        f.flush();
        const DayChipData last = f.grid()->days().back();
        QVERIFY(f.grid()->cells().back().date >= QDate(2026, 4, 1));
        Q_UNUSED(last);
        int aprilChips = 0;
        // Finds the trailing 1 April cell by date rather than by position.
        for (int i = 0; i < f.grid()->cells().size(); ++i)
            if (f.grid()->cells()[i].date == QDate(2026, 4, 1))
                aprilChips = int(f.grid()->days()[i].chips.size());
        QCOMPARE(aprilChips, 1);
    }

    // A long title is read whole: wrapped in the day's list, and in a tooltip over its cut chip.
    void longTitlesCanBeRead()
    {
        CalendarFixture f;
        f.open();
        // A title long enough to be cut in a chip and wrapped in the dialog's list.
        const QString longTitle = QStringLiteral("분기 실적 검토와 다음 분기 계획 수립을 위한 전체 팀 회의 및 자료 "
                                                 "준비, 발표 순서 정리와 회의실 예약 확인, 참석자 명단 공유");
        addCalendarSchedule(*f.provider, "2026-03-17", scheduleJson("1", longTitle));
        addCalendarSchedule(*f.provider, "2026-03-17", scheduleJson("2", "short"));
        f.flush();
        // Chip 0 of the day is the first schedule added; chipTitleAt hit-tests a point and gives
        // back the whole title, not the shortened text drawn in the chip.
        const QRect chip = f.grid()->chipRect(QDate(2026, 3, 17), 0);
        QVERIFY(!chip.isEmpty());
        QCOMPARE(f.grid()->chipTitleAt(chip.center()), longTitle);
        QCOMPARE(f.grid()->chipTitleAt(f.grid()->chipRect(QDate(2026, 3, 17), 1).center()), QStringLiteral("short"));
        // The grid must accept the tooltip event over a cut chip, so sendEvent returns true.
        QHelpEvent help(QEvent::ToolTip, chip.center(), f.grid()->mapToGlobal(chip.center()));
        QVERIFY(QApplication::sendEvent(f.grid(), &help));

        f.calendar->openSchedules(QDate(2026, 3, 17));
        f.flush();
        ScheduleList* list = f.dialog()->list();
        // shownTitle holds the wrapped text with QChar::LineSeparator between lines; once
        // separators and spaces are removed it equals the title without spaces, so wrapping
        // changes only the breaks between words, never the letters.
        QString shown = list->shownTitle(0);
        QVERIFY(shown.contains(QChar::LineSeparator));
        QCOMPARE(shown.remove(QChar::LineSeparator).remove(QLatin1Char(' ')),
                 QString(longTitle).remove(QLatin1Char(' ')));
        QVERIFY(list->rowRect(0).height() > list->rowRect(1).height());
        // A one-line row measures 52 pixels; the long title's row must be taller.
        QCOMPARE(list->rowRect(1).height(), 52);
        // The row is as tall as its Korean lines are: they come from a taller font than the list's
        // own, and measured by the list font's spacing the last line ran into the time under it.
        QTextLayout korean(QStringLiteral("분기"), appFont(14));
        korean.beginLayout();
        QTextLine koreanLine = korean.createLine();
        koreanLine.setLineWidth(1000);
        korean.endLayout();
        const int lines = static_cast<int>(list->shownTitle(0).count(QChar::LineSeparator)) + 1;
        // The row must fit 16 pixels plus one such line per wrapped line: for example, 3 lines of
        // 20 pixels need at least 76.
        QVERIFY2(list->rowRect(0).height() >= 16 + lines * koreanLine.height(),
                 qPrintable(QStringLiteral("%1 lines of %2").arg(lines).arg(koreanLine.height())));
        // The delete button of each row is where a click finds it.
        QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, list->deleteButton(1).center());
        QTRY_VERIFY(f.find(QStringLiteral("confirmAccept")));
        QTRY_VERIFY(f.find<QLabel>(QStringLiteral("confirmText")));
        QVERIFY(f.find<QLabel>(QStringLiteral("confirmText"))->text().contains(QStringLiteral("short")));
    }

    // Each Tab stop of the schedule dialog and of a confirmation shows that it has the keyboard, in
    // both themes: the control draws differently with the focus than without it.
    void focusIsVisible_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("control");
        for (const char* theme : {"light", "dark"})
            for (const char* control : {"scheduleDialogClose", "scheduleStartTimeButton", "scheduleStartTimeClear",
                                        "scheduleAddButton", "confirmCancel", "confirmAccept"})
                QTest::addRow("%s %s", theme, control) << QString::fromLatin1(theme) << QString::fromLatin1(control);
    }
    void focusIsVisible()
    {
        QFETCH(QString, theme);
        QFETCH(QString, control);
        CalendarFixture f;
        f.open(theme);
        f.calendar->openSchedules(QDate(2026, 3, 17));
        f.flush();
        // A start time is set first, because the start-time clear button is shown only while a
        // start exists (see clearingTheStartClearsBoth).
        f.click(f.find(QStringLiteral("scheduleStartTimeButton")));
        f.typeTime("9:05");
        // The confirmation controls exist only while a delete is pending, so a schedule is added
        // and its delete button clicked first.
        if (control.startsWith(QLatin1String("confirm"))) {
            auto* title = f.find<ImeLineEdit>(QStringLiteral("scheduleTitleField"));
            typeText(title, "Review");
            QTest::keyClick(title, Qt::Key_Return);
            f.flush();
            QTest::mouseClick(f.dialog()->list(), Qt::LeftButton, Qt::NoModifier,
                              f.dialog()->list()->deleteButton(0).center());
            f.flush();
        }
        QWidget* w = f.find(control);
        QVERIFY(w && w->isVisible());
        QVERIFY(w->focusPolicy() & Qt::TabFocus);
        // Away from it (to another control of its dialog), then onto it as Tab would.
        const QString away = control == QLatin1String("confirmCancel")   ? QStringLiteral("confirmAccept")
                             : control == QLatin1String("confirmAccept") ? QStringLiteral("confirmCancel")
                                                                         : QStringLiteral("scheduleTitleField");
        f.find(away)->setFocus(Qt::TabFocusReason);
        f.flush();
        QVERIFY(!w->hasFocus());
        // The two grabs are compared pixel for pixel; equal images mean the focus drew nothing
        // visible.
        const QImage without = w->grab().toImage();
        w->setFocus(Qt::TabFocusReason);
        f.flush();
        QVERIFY(w->hasFocus());
        QVERIFY(w->grab().toImage() != without);
    }

    void monthPicker()
    {
        CalendarFixture f;
        f.open();
        // The widget picker follows MonthPickerModel: monthPickerCellN uses the same 0-based
        // index, and clicking the label switches to years.
        f.click(f.find(QStringLiteral("calendarMonthPickerButton")));
        auto* label = f.find<QPushButton>(QStringLiteral("monthPickerLabel"));
        QVERIFY(label && label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("2026년"));
        QCOMPARE(f.find<QAbstractButton>(QStringLiteral("monthPickerCell2"))->text(), QStringLiteral("3월"));
        f.click(f.find(QStringLiteral("monthPickerForward")));
        QCOMPARE(label->text(), QStringLiteral("2027년"));
        f.click(label);
        QCOMPARE(label->text(), QStringLiteral("2016 – 2027"));
        f.click(f.find(QStringLiteral("monthPickerForward")));
        QCOMPARE(label->text(), QStringLiteral("2028 – 2039"));
        f.click(f.find(QStringLiteral("monthPickerCell2"))); // 2030
        QCOMPARE(label->text(), QStringLiteral("2030년"));
        f.click(f.find(QStringLiteral("monthPickerCell4")));
        // Choosing a month closes the picker and shows that month.
        QTRY_VERIFY(!f.find(QStringLiteral("monthPicker")));
        QCOMPARE(f.calendar->focusedMonth(), CalendarMonth({2030, 5}));

        // Closing it any other way changes nothing.
        f.click(f.find(QStringLiteral("calendarMonthPickerButton")));
        f.click(f.find(QStringLiteral("monthPickerBack")));
        f.key(Qt::Key_Escape);
        QTRY_VERIFY(!f.find(QStringLiteral("monthPicker")));
        QCOMPARE(f.calendar->focusedMonth(), CalendarMonth({2030, 5}));
    }

    void addingSchedules()
    {
        CalendarFixture f;
        f.open();
        f.calendar->openSchedules(QDate(2026, 3, 5));
        f.flush();
        ScheduleDialog* d = f.dialog();
        QVERIFY(d);
        auto* title = f.find<ImeLineEdit>(QStringLiteral("scheduleTitleField"));
        // The title field takes the keyboard when the dialog opens, so typing can start at once.
        QVERIFY(title->hasFocus());
        QCOMPARE(title->placeholderText(), QStringLiteral("스케쥴 제목을 입력하세요"));
        // The list section stays hidden while the day has no schedules.
        QVERIFY(!f.find(QStringLiteral("scheduleListScroll"))->isVisible());

        // Blank titles add nothing and leave the form as it was.
        d->setStartTime(TimeOfDay{8, 0});
        f.click(f.find(QStringLiteral("reminder30")));
        typeText(title, "   ");
        f.click(f.find(QStringLiteral("scheduleAddButton")));
        QVERIFY(f.stored("2026-03-05").empty());
        QCOMPARE(d->startTime(), std::optional<TimeOfDay>(TimeOfDay{8, 0}));
        QCOMPARE(d->reminders(), std::set<qint64>{30});
        // Clicking the reminder again turns it back off before the real entry.
        f.click(f.find(QStringLiteral("reminder30")));

        // Start and end by the time picker, typed; colour and reminders chosen 1440 then 10.
        title->clear();
        typeText(title, "Design review");
        f.click(f.find(QStringLiteral("scheduleStartTimeButton")));
        f.typeTime("9:05");
        QCOMPARE(d->startTime(), std::optional<TimeOfDay>(TimeOfDay{9, 5}));
        QVERIFY(f.find(QStringLiteral("scheduleEndTime"))->isVisible());
        f.click(f.find(QStringLiteral("scheduleEndTimeButton")));
        // The end-time picker opens prefilled with the start time.
        QCOMPARE(f.find<QLineEdit>(QStringLiteral("timePickerField"))->text(), QStringLiteral("09:05"));
        f.typeTime("8:00"); // before the start: stored as chosen
        f.click(f.find(QStringLiteral("scheduleColor3")));
        f.click(f.find(QStringLiteral("reminder1440")));
        f.click(f.find(QStringLiteral("reminder10")));
        // Return in the title field adds the schedule just as the add button does.
        title->setFocus();
        f.key(Qt::Key_Return);

        const std::vector<Json> day = f.stored("2026-03-05");
        QCOMPARE(day.size(), std::size_t(1));
        const CalendarSchedule s = CalendarSchedule::fromJson(day[0]);
        QCOMPARE(s.title, QStringLiteral("Design review"));
        QCOMPARE(s.startTime, std::optional<TimeOfDay>(TimeOfDay{9, 5}));
        QCOMPARE(s.endTime, std::optional<TimeOfDay>(TimeOfDay{8, 0}));
        QCOMPARE(s.colorIndex, 3);
        // Reminders are stored in ascending order whatever the order they were clicked: 1440 then
        // 10 gives {10, 1440}.
        QCOMPARE(s.reminderMinutes, (std::vector<qint64>{10, 1440}));
        // The generated id is a positive number written in at least 13 digits.
        QVERIFY(s.id.size() >= 13 && s.id.toLongLong() > 0);

        // The form is reset, the dialog stays open and lists the new schedule.
        QVERIFY(f.dialog());
        QCOMPARE(title->text(), QString());
        QCOMPARE(d->startTime(), std::nullopt);
        QCOMPARE(d->endTime(), std::nullopt);
        QCOMPARE(d->colorIndex(), 0);
        QVERIFY(d->reminders().empty());
        QVERIFY(f.find<QAbstractButton>(QStringLiteral("scheduleColor0"))->isChecked());
        QVERIFY(!f.find<QAbstractButton>(QStringLiteral("reminder10"))->isChecked());
        QVERIFY(!f.find(QStringLiteral("scheduleEndTime"))->isVisible());
        QCOMPARE(d->list()->count(), 1);
        QVERIFY(f.find(QStringLiteral("scheduleListScroll"))->isVisible());

        // Two more, quickly: each keeps its own id, the newest at the end of the list.
        typeText(title, "b");
        f.key(Qt::Key_Return);
        typeText(title, "c");
        f.click(f.find(QStringLiteral("scheduleAddButton")));
        // Two quick adds in a row still get distinct ids, and new schedules go to the end.
        QCOMPARE(d->schedules().size(), 3);
        QCOMPARE(d->schedules().back().title, QStringLiteral("c"));
        QVERIFY(d->schedules()[1].id != d->schedules()[2].id);
        // The list grows enough that its last row's delete button lies inside it.
        QCOMPARE(d->list()->deleteButton(2).bottom() < d->list()->height(), true);
    }

    // The dialog grows with its list up to the list's height, and in a short window everything
    // below the header scrolls: no part of the form is ever drawn over another.
    // A schedule added in the day's dialog: inside the dialog Ctrl+Z is the dialog's; once it is closed
    // Ctrl+Z takes the schedule back and Ctrl+Y brings it again, and the month shows both.
    void undoAndRedoASchedule()
    {
        // The dialog's own Ctrl+Z must not undo the store change while the dialog is open; only
        // after Escape does the app-level undo act.
        CalendarFixture f;
        f.open();
        f.calendar->openSchedules(QDate(2026, 3, 17));
        f.flush();
        auto* title = f.find<ImeLineEdit>(QStringLiteral("scheduleTitleField"));
        typeText(title, "Team meeting");
        f.key(Qt::Key_Return);
        QCOMPARE(f.stored("2026-03-17").size(), std::size_t(1));
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.stored("2026-03-17").size(), std::size_t(1));
        f.key(Qt::Key_Escape);
        QTRY_VERIFY(!f.dialog());
        // Three undo/redo rounds, each showing the toast and bringing the calendar up, check that
        // the history does not wear out or drift.
        for (int round = 0; round < 3; ++round) {
            f.key(Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(f.stored("2026-03-17").size(), std::size_t(0));
            QCOMPARE(f.toast(), QStringLiteral("일정 추가를 취소했습니다"));
            QVERIFY(f.provider->showCalendar());
            f.key(Qt::Key_Y, Qt::ControlModifier);
            QCOMPARE(f.stored("2026-03-17").size(), std::size_t(1));
            QVERIFY(f.calendar->isVisible());
        }
        // Again with the day open: the dialog follows its day.
        f.calendar->openSchedules(QDate(2026, 3, 17));
        f.flush();
        // Keyboard focus on the main screen, so Ctrl+Z reaches the app-wide undo rather than a
        // dialog field.
        f.window->mainScreen()->setFocus();
        f.key(Qt::Key_Z, Qt::ControlModifier);
        f.key(Qt::Key_Escape);
        QTRY_VERIFY(!f.dialog());
        f.key(Qt::Key_Y, Qt::ControlModifier);
        // Redo, undo, redo after the dialog closed ends with the schedule stored once.
        f.key(Qt::Key_Z, Qt::ControlModifier);
        f.key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(f.stored("2026-03-17").size(), std::size_t(1));
    }

    // An undo or redo from a note page, or from another month, opens the calendar at the month of the
    // day it changed, with that day selected.
    void undoShowsTheDayItChanged()
    {
        CalendarFixture f;
        f.open();
        // 2031 is far from the fixed clock's month, so the calendar has to move to show the day.
        const QDate day(2031, 3, 11);
        f.calendar->showMonth(CalendarMonth::of(day));
        f.calendar->openSchedules(day);
        f.flush();
        typeText(f.find<ImeLineEdit>(QStringLiteral("scheduleTitleField")), "Review");
        f.key(Qt::Key_Return);
        f.key(Qt::Key_Escape);
        QTRY_VERIFY(!f.dialog());
        QCOMPARE(f.stored("2031-03-11").size(), std::size_t(1));
        auto shown = [&] {
            auto* screen = f.find<CalendarScreen>(QStringLiteral("calendarScreen"));
            return screen && screen->isVisible() && screen->focusedMonth() == CalendarMonth::of(day) &&
                   screen->selectedDate() == day;
        };
        for (const bool undoing : {true, false}) {
            // Navigating to the first root page destroys the calendar screen; the undo or redo
            // must rebuild it.
            f.provider->navigateToPage(f.provider->store().rootPageIds[0]);
            f.flush();
            QVERIFY(!f.find<CalendarScreen>(QStringLiteral("calendarScreen")));
            f.window->mainScreen()->setFocus();
            f.key(undoing ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
            // After the undo the day is empty; after the redo it holds its one schedule again.
            QCOMPARE(f.stored("2031-03-11").size(), std::size_t(undoing ? 0 : 1));
            QTRY_VERIFY(shown());
        }
        // The calendar open at another month goes to the day too.
        auto* screen = f.find<CalendarScreen>(QStringLiteral("calendarScreen"));
        // Here the calendar is open but on another month; undo must still move it to March 2031
        // with the day selected.
        screen->showMonth(CalendarMonth{2026, 5});
        f.window->mainScreen()->setFocus();
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(shown());
    }

    void dialogKeepsItsFormWhole()
    {
        CalendarFixture f;
        f.open();
        f.calendar->openSchedules(QDate(2026, 3, 5));
        f.flush();
        ScheduleDialog* d = f.dialog();
        auto* title = f.find<ImeLineEdit>(QStringLiteral("scheduleTitleField"));
        // Checks vertical order in the title field's parent coordinates: the title ends above the
        // start-time chip, reminder10's bottom edge is above the add button's top, and both the
        // field and the button keep their minimum heights.
        auto formIsWhole = [&] {
            const QWidget* chip = f.find(QStringLiteral("scheduleStartTime"));
            const QWidget* add = f.find(QStringLiteral("scheduleAddButton"));
            const QWidget* reminder = f.find(QStringLiteral("reminder10"));
            return title->geometry().bottom() < chip->mapTo(title->parentWidget(), QPoint(0, 0)).y() &&
                   reminder->mapTo(title->parentWidget(), QPoint(0, reminder->height())).y() <
                       add->mapTo(title->parentWidget(), QPoint(0, 0)).y() &&
                   title->height() >= 36 && add->height() >= 40;
        };
        QVERIFY(formIsWhole());
        int lastHeight = d->height();
        // Five adds in a row; after each one the form stays whole and the dialog never shrinks.
        for (int i = 0; i < 5; ++i) {
            typeText(title, QStringLiteral("일정 %1").arg(i));
            f.key(Qt::Key_Return);
            QVERIFY2(formIsWhole(), qPrintable(QString::number(i)));
            QVERIFY(d->height() >= lastHeight);
            lastHeight = d->height();
        }
        // The list section stops growing at 220 pixels. With the 52-pixel rows measured in
        // longTitlesCanBeRead, five rows (260) exceed that cap and four (208) fit under it.
        QCOMPARE(f.find(QStringLiteral("scheduleListScroll"))->height(), 220);
        QVERIFY(d->geometry().bottom() < f.window->height());
        // Deleting gives the room back.
        QTest::mouseClick(d->list(), Qt::LeftButton, Qt::NoModifier, d->list()->deleteButton(0).center());
        f.flush();
        f.click(f.find(QStringLiteral("confirmAccept")));
        QTRY_COMPARE(f.find(QStringLiteral("scheduleListScroll"))->height(), 4 * ScheduleList::kRowHeight);
        QVERIFY(d->height() < lastHeight);

        // The smallest window: the dialog fits, the form stays whole and scrolls into view.
        f.window->resize(f.window->minimumSize());
        f.flush();
        QTRY_VERIFY(d->geometry().bottom() < f.window->height());
        QVERIFY(d->geometry().top() >= 0);
        QVERIFY(formIsWhole());
        auto* body = f.find<QScrollArea>(QStringLiteral("scheduleDialogBody"));
        // Scrolls the add button into view, then checks that its centre lies within the viewport.
        body->ensureWidgetVisible(f.find(QStringLiteral("scheduleAddButton")));
        f.flush();
        const QWidget* add = f.find(QStringLiteral("scheduleAddButton"));
        QVERIFY(body->viewport()->rect().contains(add->mapTo(body->viewport(), add->rect().center())));
        keepScreenshot(*f.window, "calendar-dialog-small-window");
    }

    void clearingTheStartClearsBoth()
    {
        CalendarFixture f;
        f.open();
        f.calendar->openSchedules(QDate(2026, 3, 5));
        f.flush();
        ScheduleDialog* d = f.dialog();
        QVERIFY(!f.find(QStringLiteral("scheduleEndTime"))->isVisible());
        // Clearing the end leaves the start set; clearing the start clears both, hides the end row
        // and its own clear button, and restores the button's "시작 시간" label.
        d->setEndTime(TimeOfDay{10, 0}); // no end without a start
        QCOMPARE(d->endTime(), std::nullopt);
        d->setStartTime(TimeOfDay{9, 0});
        d->setEndTime(TimeOfDay{10, 0});
        QVERIFY(f.find(QStringLiteral("scheduleStartTimeClear"))->isVisible());
        f.click(f.find(QStringLiteral("scheduleEndTimeClear")));
        QCOMPARE(d->endTime(), std::nullopt);
        QCOMPARE(d->startTime(), std::optional<TimeOfDay>(TimeOfDay{9, 0}));
        d->setEndTime(TimeOfDay{10, 0});
        f.click(f.find(QStringLiteral("scheduleStartTimeClear")));
        QCOMPARE(d->startTime(), std::nullopt);
        QCOMPARE(d->endTime(), std::nullopt);
        QVERIFY(!f.find(QStringLiteral("scheduleEndTime"))->isVisible());
        QVERIFY(!f.find(QStringLiteral("scheduleStartTimeClear"))->isVisible());
        QCOMPARE(f.find<QPushButton>(QStringLiteral("scheduleStartTimeButton"))->text(), QStringLiteral("시작 시간"));
    }

    void timePicker()
    {
        CalendarFixture f;
        f.open();
        f.calendar->openSchedules(QDate(2026, 3, 5));
        f.flush();
        ScheduleDialog* d = f.dialog();
        auto field = [&] { return f.find<QLineEdit>(QStringLiteral("timePickerField")); };

        // Opens at the current time without a start; cancelling changes nothing.
        f.click(f.find(QStringLiteral("scheduleStartTimeButton")));
        // With no start time the picker opens at the clock's current time, 10:00 from the fixture.
        QCOMPARE(field()->text(), QStringLiteral("10:00"));
        f.click(f.find(QStringLiteral("timePickerCancel")));
        QTRY_VERIFY(!f.picker());
        QCOMPARE(d->startTime(), std::nullopt);
        QVERIFY(f.dialog()); // the schedule dialog stays

        // Esc too; and the keyboard goes back to the schedule dialog.
        f.click(f.find(QStringLiteral("scheduleStartTimeButton")));
        // Escape closes only the picker, not the schedule dialog under it.
        f.key(Qt::Key_Escape);
        QTRY_VERIFY(!f.picker());
        QVERIFY(f.dialog());
        QCOMPARE(d->startTime(), std::nullopt);

        // Text that is not a time keeps the picker open with 확인 off.
        f.click(f.find(QStringLiteral("scheduleStartTimeButton")));
        field()->selectAll();
        QTest::keyClicks(field(), "25:00");
        // Hour 25 is not a time, so 확인 is disabled and Return leaves the picker open.
        QVERIFY(!f.find<QPushButton>(QStringLiteral("timePickerOk"))->isEnabled());
        QTest::keyClick(field(), Qt::Key_Return);
        f.flush();
        QVERIFY(f.picker());

        // The arrows step the hour where the caret stands in it, else the minute, round the clock.
        field()->selectAll();
        QTest::keyClicks(field(), "23:59");
        // Caret at position 1 is in the hour: 23 becomes 00 and the minutes stay 59.
        field()->setCursorPosition(1);
        f.key(Qt::Key_Up);
        QCOMPARE(field()->text(), QStringLiteral("00:59"));
        // Caret at position 4 is in the minutes: 59 becomes 00 without carrying into the hour, and
        // Down wraps back to 59.
        field()->setCursorPosition(4);
        f.key(Qt::Key_Up);
        QCOMPARE(field()->text(), QStringLiteral("00:00"));
        f.key(Qt::Key_Down);
        QCOMPARE(field()->text(), QStringLiteral("00:59"));

        // With the mouse: an hour, then a minute, then 확인.
        f.click(f.find(QStringLiteral("timePickerHour14")));
        f.click(f.find(QStringLiteral("timePickerMinute15")));
        QCOMPARE(field()->text(), QStringLiteral("14:15"));
        f.click(f.find(QStringLiteral("timePickerOk")));
        QTRY_VERIFY(!f.picker());
        QCOMPARE(d->startTime(), std::optional<TimeOfDay>(TimeOfDay{14, 15}));
        // The start button then shows the chosen time instead of its label.
        QCOMPARE(f.find<QPushButton>(QStringLiteral("scheduleStartTimeButton"))->text(), QStringLiteral("14:15"));
    }

    void deletingAsksFirst()
    {
        CalendarFixture f;
        f.open();
        f.setDay("2026-03-05", {scheduleJson("1", "Standup"), scheduleJson("2", "Lunch")});
        f.calendar->openSchedules(QDate(2026, 3, 5));
        f.flush();
        ScheduleList* list = f.dialog()->list();
        QCOMPARE(list->count(), 2);
        // Clicks a row's delete button and checks that the confirmation panel appears; nothing is
        // removed at this point.
        auto askDelete = [&](int row) {
            QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, list->deleteButton(row).center());
            f.flush();
            auto* panel = f.find(QStringLiteral("confirmDialog"));
            QVERIFY(panel && panel->isVisible());
        };
        askDelete(0);
        QCOMPARE(f.find<QLabel>(QStringLiteral("confirmText"))->text(),
                 QStringLiteral("\"Standup\" 일정을 삭제할까요?"));
        f.click(f.find(QStringLiteral("confirmCancel")));
        QCOMPARE(f.stored("2026-03-05").size(), std::size_t(2));
        askDelete(0);
        // Escape closes only the confirmation; the store keeps both schedules and the dialog stays
        // open.
        f.key(Qt::Key_Escape);
        QCOMPARE(f.stored("2026-03-05").size(), std::size_t(2));
        QVERIFY(f.dialog());
        askDelete(0);
        f.click(f.find(QStringLiteral("confirmAccept")));
        QCOMPARE(f.stored("2026-03-05").size(), std::size_t(1));
        QCOMPARE(list->count(), 1);
        QVERIFY(f.dialog());
        // The keyboard: the list takes the focus, Delete asks.
        list->setFocus();
        f.key(Qt::Key_Delete);
        QVERIFY(f.find(QStringLiteral("confirmDialog")));
        f.click(f.find(QStringLiteral("confirmAccept")));
        // The day keeps its key with an empty list; the list section goes away.
        QVERIFY(f.provider->store().calendarSchedules.contains("2026-03-05"));
        QVERIFY(f.stored("2026-03-05").empty());
        QVERIFY(!f.find(QStringLiteral("scheduleListScroll"))->isVisible());
    }

    void oddStoredSchedulesAreKept()
    {
        CalendarFixture f;
        f.open();
        Json badTime = scheduleJson("5", "bad time");
        // An hour of 30 makes the start time unreadable as a time of day.
        badTime["startTime"] = Json{{"hour", 30}, {"minute", 0}};
        // The document reader takes any object with a text id; these are not schedules beyond that.
        const std::vector<Json> odd = {Json{{"id", "1"}, {"note", "no title"}}, scheduleJson("2", "purple?", 7),
                                       Json{{"id", "4"}, {"title", "x"}, {"reminderMinutes", "soon"}}, badTime,
                                       scheduleJson("3", "negative", -2)};
        f.setDay("2026-03-05", odd);
        f.calendar->openSchedules(QDate(2026, 3, 5));
        f.flush();
        ScheduleDialog* d = f.dialog();
        QCOMPARE(d->schedules().size(), 2); // only what reads as a schedule is listed
        QCOMPARE(d->schedules()[0].colorIndex, 7);

        auto* title = f.find<ImeLineEdit>(QStringLiteral("scheduleTitleField"));
        typeText(title, "added");
        f.key(Qt::Key_Return);
        // After "added" the list reads purple?, negative, added, so row 1 is "negative".
        QTest::mouseClick(d->list(), Qt::LeftButton, Qt::NoModifier, d->list()->deleteButton(1).center());
        f.flush();
        f.click(f.find(QStringLiteral("confirmAccept")));
        // "negative" is gone; everything else is where it was, as it was.
        const std::vector<Json> day = f.stored("2026-03-05");
        QCOMPARE(day.size(), std::size_t(5));
        // The unlisted entries keep their slots and exact JSON, and the new schedule goes to the
        // end.
        QCOMPARE(day[0], odd[0]);
        QCOMPARE(day[1], odd[1]);
        QCOMPARE(day[2], odd[2]);
        QCOMPARE(day[3], odd[3]);
        QCOMPARE(day[4]["title"], Json("added"));
        // The exported workspace still carries the unknown field, the out-of-palette colour and
        // the impossible hour as they were stored.
        const std::string exported = encodeWorkspace(f.provider->store());
        QVERIFY(exported.find("\"no title\"") != std::string::npos);
        QVERIFY(exported.find("\"colorIndex\":7") != std::string::npos);
        QVERIFY(exported.find("\"hour\":30") != std::string::npos);
    }

    void koreanTitleAddsOnce()
    {
        CalendarFixture f;
        f.open();
        f.calendar->openSchedules(QDate(2026, 3, 5));
        f.flush();
        auto* title = f.find<ImeLineEdit>(QStringLiteral("scheduleTitleField"));
        typeText(title, QStringLiteral("회의"));
        // A composing event with preedit "록" and no commit, as an input method sends mid-syllable.
        QInputMethodEvent composing(QStringLiteral("록"), {});
        QApplication::sendEvent(title, &composing);
        // Enter during composition has to take the preedit into the title, giving "회의록".
        f.key(Qt::Key_Return);
        // The input method's own commit arriving after Enter adds nothing more.
        QInputMethodEvent late;
        QApplication::sendEvent(title, &late);
        f.flush();
        const std::vector<Json> day = f.stored("2026-03-05");
        QCOMPARE(day.size(), std::size_t(1));
        QCOMPARE(day[0]["title"], Json("회의록"));
        QCOMPARE(title->text(), QString());
    }

    void todayFollowsTheClock()
    {
        CalendarFixture f;
        // 200 milliseconds before midnight on 31 March.
        f.now = QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59, 800));
        f.open();
        QCOMPARE(f.calendar->today(), QDate(2026, 3, 31));
        f.now = QDateTime(QDate(2026, 4, 1), QTime(0, 0, 0, 100));
        // The clock moves to just past midnight; the retrying compare, with up to 3 s, waits for
        // the screen to notice on its own without any user action.
        QTRY_COMPARE_WITH_TIMEOUT(f.calendar->today(), QDate(2026, 4, 1), 3000);
        // The grid marks the new day; the month shown stays where the user left it.
        QCOMPARE(f.calendar->focusedMonth(), CalendarMonth({2026, 3}));
        int todays = 0;
        for (const CalendarCell& c : f.grid()->cells())
            todays += c.isToday ? 1 : 0;
        QCOMPARE(todays, 1);
        // 1 April is a trailing cell of the March grid, so the last cell is marked today exactly
        // when it is 1 April.
        QVERIFY(f.grid()->cells().back().isToday == (f.grid()->cells().back().date == QDate(2026, 4, 1)));
        f.click(f.find(QStringLiteral("calendarTodayButton")));
        QCOMPARE(f.calendar->focusedMonth(), CalendarMonth({2026, 4}));
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }
    void screenshots()
    {
        QFETCH(QString, theme);
        CalendarFixture f;
        f.open(theme);
        const QStringList titles = {"주간 회의", "점심 약속", "Design review with a long title", "운동", "치과 예약"};
        // Odd days get (d × 7) % 5 + 1 schedules: day 1 gets 3 and day 3 gets 2. Schedule i starts
        // at (9 + i):(5 × i), has an end at (10 + i):30 only for odd i, and takes colour (d + i) %
        // 5, so titles and colours vary from day to day.
        for (int d = 1; d <= 31; d += 2) {
            std::vector<Json> list;
            for (int i = 0; i < (d * 7) % 5 + 1; ++i) {
                CalendarSchedule s{QString::number(d * 10 + i),
                                   titles[(d + i) % titles.size()],
                                   TimeOfDay{9 + i, 5 * i},
                                   i % 2 ? std::optional<TimeOfDay>(TimeOfDay{10 + i, 30}) : std::nullopt,
                                   (d + i) % 5,
                                   {}};
                list.push_back(s.toJson());
            }
            f.setDay(scheduleDateKey(QDate(2026, 3, d)), list);
        }
        f.flush();
        // Selects 17 March so the screenshot shows a selected cell.
        f.tap(QDate(2026, 3, 17));
        keepScreenshot(*f.window, "calendar-month-" + theme);
        f.click(f.find(QStringLiteral("calendarMonthPickerButton")));
        keepScreenshot(*f.window, "calendar-picker-months-" + theme);
        f.click(f.find(QStringLiteral("monthPickerLabel")));
        keepScreenshot(*f.window, "calendar-picker-years-" + theme);
        f.key(Qt::Key_Escape);
        QTRY_VERIFY(!f.find(QStringLiteral("monthPicker")));
        f.calendar->openSchedules(QDate(2026, 3, 5));
        f.flush();
        f.dialog()->setStartTime(TimeOfDay{14, 15});
        f.click(f.find(QStringLiteral("reminder30")));
        f.click(f.find(QStringLiteral("scheduleColor2")));
        // The reminder chip's fade is ended at once: the picture shows the chip as it comes to rest.
        for (auto* fade : f.find(QStringLiteral("reminder30"))->findChildren<QVariantAnimation*>())
            if (fade->state() == QAbstractAnimation::Running)
                fade->setCurrentTime(fade->duration());
        keepScreenshot(*f.window, "calendar-dialog-" + theme);
        f.click(f.find(QStringLiteral("scheduleStartTimeButton")));
        keepScreenshot(*f.window, "calendar-time-picker-" + theme);

        // The today circle is drawn in the accent, with the number in the accent's text colour.
        f.key(Qt::Key_Escape);
        f.click(f.find(QStringLiteral("scheduleDialogClose")));
        QTRY_VERIFY(!f.dialog());
        // Grabs the grid with no dialog over it, then scans a square from 6 to 29 pixels into the
        // 12 March cell for one pixel exactly equal to the theme's accent.
        const QImage shot = f.grid()->grab().toImage();
        const QPoint centre = f.grid()->cellCentre(QDate(2026, 3, 12));
        // geometryNow maps the centre point to a cell index and that index back to the cell's
        // rectangle.
        const QRect cell = f.grid()->geometryNow().cell(f.grid()->geometryNow().cellAt(centre));
        bool accent = false;
        for (int y = cell.top() + 6; y < cell.top() + 30 && !accent; ++y)
            for (int x = cell.left() + 6; x < cell.left() + 30 && !accent; ++x)
                accent = QColor(shot.pixel(x, y)) == AppTheme::of(f.grid()).accent;
        QVERIFY(accent);
    }
};

// QTEST_MAIN supplies main() for TestCalendar; the moc include is needed because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_MAIN(TestCalendar)
#include "test_calendar.moc"
