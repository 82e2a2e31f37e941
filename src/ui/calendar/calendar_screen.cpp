/*
 * Runs the month calendar screen: a toolbar moves between months, and a CalendarGrid shows the
 * focused month with each day's chips. Every change of month, of today or of stored schedules ends
 * in refresh(). refresh() rebuilds the cells, fills each day from m_dayCache or the provider's
 * store, and hands both to the grid. Grid signals turn into selecting a day, opening its schedule
 * dialog or showing a day menu. Provider signals drop cached days and schedule a refresh. A
 * single-shot timer re-checks the date just after midnight and at least once a minute.
 */
#include "calendar_screen.h"

#include "calendar_grid.h"
#include "common/tone_button.h"
#include "month_picker.h"
#include "schedule_dialog.h"

#include "core/providers/workspace_provider.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ondrel {

namespace {

// How often "today" is checked at the latest, besides the turn of each day: a clock set by hand or
// a machine waking from sleep is noticed within this.
constexpr int kTodayCheckMs = 60'000;

QToolButton* iconButton(QWidget* parent, const char* name, const QString& tip)
{
    auto* b = new ToneToolButton(Tone::ghost, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    // Tab-only focus means a click on a toolbar button leaves keyboard focus where it was.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

} // namespace

CalendarScreen::CalendarScreen(WorkspaceProvider& provider, std::function<void()> toggleSidebar, QWidget* parent,
                               Clock clock)
    : QWidget(parent), m_provider(provider), m_toggleSidebar(std::move(toggleSidebar)),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })),
      m_refresh(this, [this] { refresh(); }), m_midnight(new QTimer(this))
{
    setObjectName(QStringLiteral("calendarScreen"));
    m_today = m_clock().date();
    m_month = CalendarMonth::of(m_today);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("calendarToolbar"));
    toolbar->setFixedHeight(kToolbarHeight);
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(6);
    m_menu = iconButton(toolbar, "calendarMenuButton", QStringLiteral("사이드바 열기"));
    m_menu->setIconSize(QSize(20, 20));
    m_menu->hide();
    connect(m_menu, &QToolButton::clicked, this, [this] {
        if (m_toggleSidebar)
            m_toggleSidebar();
    });
    row->addWidget(m_menu);
    auto* today = new ToneButton(Tone::outline, toolbar);
    today->setText(QStringLiteral("오늘"));
    today->setPadding(QMargins(12, 0, 12, 0));
    m_todayButton = today;
    m_todayButton->setObjectName(QStringLiteral("calendarTodayButton"));
    m_todayButton->setFont(appFont(13, QFont::Medium));
    m_todayButton->setIconSize(QSize(16, 16));
    m_todayButton->setFixedHeight(30);
    connect(m_todayButton, &QPushButton::clicked, this, &CalendarScreen::goToToday);
    row->addWidget(m_todayButton);
    row->addSpacing(6);
    m_prev = iconButton(toolbar, "calendarPrevMonth", QStringLiteral("이전 달"));
    m_next = iconButton(toolbar, "calendarNextMonth", QStringLiteral("다음 달"));
    for (QToolButton* b : {m_prev, m_next}) {
        b->setIconSize(QSize(18, 18));
        b->setFixedSize(28, 28);
        row->addWidget(b);
    }
    connect(m_prev, &QToolButton::clicked, this, &CalendarScreen::previousMonth);
    connect(m_next, &QToolButton::clicked, this, &CalendarScreen::nextMonth);
    row->addSpacing(6);
    m_label = new QLabel(toolbar);
    m_label->setObjectName(QStringLiteral("calendarMonthLabel"));
    m_label->setFont(appFont(18, QFont::DemiBold));
    row->addWidget(m_label);
    m_pickerButton = iconButton(toolbar, "calendarMonthPickerButton", QStringLiteral("월 선택"));
    m_pickerButton->setIconSize(QSize(16, 16));
    m_pickerButton->setFixedSize(24, 24);
    connect(m_pickerButton, &QToolButton::clicked, this, &CalendarScreen::openMonthPicker);
    row->addWidget(m_pickerButton);
    row->addStretch();
    column->addWidget(toolbar);
    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    column->addWidget(line);

    m_grid = new CalendarGrid(this);
    column->addWidget(m_grid, 1);
    connect(m_grid, &CalendarGrid::dayTapped, this, &CalendarScreen::onDayTapped);
    connect(m_grid, &CalendarGrid::dayOpened, this, &CalendarScreen::openSchedules);
    connect(m_grid, &CalendarGrid::dayMenuRequested, this, &CalendarScreen::showDayMenu);
    connect(m_grid, &CalendarGrid::selectionMoveRequested, this, [this](const QDate& date) {
        // The month switches first so the new grid holds the date's cell when it is selected.
        if (!m_month.contains(date))
            showMonth(CalendarMonth::of(date));
        select(date);
    });

    connect(&m_provider, &WorkspaceProvider::schedulesChanged, this, &CalendarScreen::daysChanged);
    connect(&m_provider, &WorkspaceProvider::reset, this, [this] {
        // A reset may change any day, so every cached day is dropped.
        m_dayCache.clear();
        m_refresh.schedule();
    });
    m_midnight->setSingleShot(true);
    connect(m_midnight, &QTimer::timeout, this, &CalendarScreen::checkToday);

    followTheme(this, [this, line](const AppTheme& theme) {
        setFillColor(line, theme.divider);
        m_menu->setIcon(glyphIcon(Glyph::menu, 20, theme.icon));
        m_prev->setIcon(glyphIcon(Glyph::arrowUp, 18, theme.icon));
        m_next->setIcon(glyphIcon(Glyph::chevronDown, 18, theme.icon));
        m_pickerButton->setIcon(glyphIcon(Glyph::chevronDown, 16, theme.secondaryText));
        m_todayButton->setIcon(glyphIcon(Glyph::calendar, 16, theme.primaryText));
        setTextColor(m_label, theme.primaryText);
        m_grid->update();
    });
    // refresh fills the grid for the first time. checkToday then starts the timer and refreshes
    // again only if the date has moved on.
    refresh();
    checkToday();
}

void CalendarScreen::setSidebarVisible(bool visible)
{
    m_menu->setVisible(!visible);
}

void CalendarScreen::setClock(Clock clock)
{
    m_clock = std::move(clock);
    m_today = m_clock().date();
    m_month = CalendarMonth::of(m_today);
    // With the selection cleared and checkToday restarted, the new clock's day, month and timer
    // fully replace the old ones.
    m_selected = QDate();
    refresh();
    checkToday();
}

// An equal month returns early without a refresh, which showDay relies on when the date is already
// in view.
void CalendarScreen::showMonth(CalendarMonth month)
{
    // QDate covers far more, but the document's date keys and the picker stop at four-digit years.
    if (month.year < 1 || month.year > 9999 || month == m_month)
        return;
    m_month = month;
    refresh();
}

void CalendarScreen::showDay(const QDate& date)
{
    if (!date.isValid())
        return;
    // The date is selected only if showMonth actually reached its month. A year outside 1 to 9999
    // leaves the selection as it was.
    showMonth(CalendarMonth::of(date));
    if (m_month.contains(date))
        select(date);
}

void CalendarScreen::previousMonth()
{
    showMonth(m_month.previous());
}

void CalendarScreen::nextMonth()
{
    showMonth(m_month.next());
}

void CalendarScreen::goToToday()
{
    // checkToday runs first so a date change since the last tick is used. The refresh always
    // follows, even for an unchanged month, so the cleared selection is drawn.
    checkToday();
    m_month = CalendarMonth::of(m_today);
    m_selected = QDate();
    refresh();
}

void CalendarScreen::select(const QDate& date)
{
    m_selected = date;
    m_grid->setSelected(date);
}

void CalendarScreen::onDayTapped(const QDate& date)
{
    if (date == m_selected)
        openSchedules(date);
    else
        select(date);
}

void CalendarScreen::openSchedules(const QDate& date)
{
    showScheduleDialog(this, m_provider, date, m_clock);
}

void CalendarScreen::openMonthPicker()
{
    // The picker may call back after this screen is gone, and the guarded pointer turns that call
    // into nothing.
    QPointer<CalendarScreen> self(this);
    showMonthPicker(this, m_month, [self](CalendarMonth month) {
        if (self)
            self->showMonth(month);
    });
}

void CalendarScreen::showDayMenu(const QDate& date, const QPoint& globalPos)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("calendarDayMenu"));
    menu->setStyleSheet(menuStyleSheet(AppTheme::of(this)));
    // Nothing else keeps the menu, so it deletes itself once closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* add = menu->addAction(glyphIcon(Glyph::plus, 16, AppTheme::of(this).icon), QStringLiteral("일정추가"));
    add->setObjectName(QStringLiteral("addScheduleAction"));
    add->setData(QStringLiteral("add"));
    // Runs after the menu has closed, and only while this screen still exists.
    connect(add, &QAction::triggered, this, [this, date] {
        QTimer::singleShot(0, this, [this, date] {
            select(date);
            openSchedules(date);
        });
    });
    menu->popup(globalPos);
}

void CalendarScreen::daysChanged(const QString& firstKey, const QString& lastKey)
{
    // A single day removes only its cache entry. The refresh is skipped when that valid day lies
    // outside the grid's first to last cell. An invalid key or an empty grid still refreshes. A
    // range clears the whole cache because any day between the two keys may have changed.
    if (firstKey == lastKey) {
        m_dayCache.remove(firstKey);
        const QDate day = dateFromScheduleKey(firstKey);
        const QVector<CalendarCell>& cells = m_grid->cells();
        if (day.isValid() && !cells.isEmpty() && (day < cells.front().date || day > cells.back().date))
            return; // not shown
    } else {
        m_dayCache.clear();
    }
    m_refresh.schedule();
}

// Looks the day up by its document key. On a miss it reads the stored schedules, keeps the first
// DayChips::kShown as chips with checked palette indexes, and records the full readable count as
// total. refresh copies each returned reference before the next lookup inserts again.
const DayChipData& CalendarScreen::dayData(const QDate& date)
{
    const QString key = scheduleDateKey(date);
    if (auto it = m_dayCache.constFind(key); it != m_dayCache.constEnd())
        return *it;
    DayChipData data;
    const QVector<CalendarSchedule> schedules = readSchedules(m_provider.store().calendarSchedules.find(key));
    const DayChips chips = DayChips::forCount(static_cast<int>(schedules.size()));
    for (int i = 0; i < chips.shown; ++i)
        data.chips.append({schedules[i].title, paletteIndex(schedules[i].colorIndex)});
    data.total = static_cast<int>(schedules.size());
    return *m_dayCache.insert(key, data);
}

void CalendarScreen::refresh()
{
    // Cells carry today's mark, so m_today must be current before this runs.
    const QVector<CalendarCell> cells = m_month.cells(m_today);
    QVector<DayChipData> days;
    days.reserve(cells.size());
    for (const CalendarCell& c : cells)
        days.append(dayData(c.date));
    m_grid->setMonth(cells, days, m_month.rows());
    // The kept selection is passed again with the new cells, even when it lies outside them.
    m_grid->setSelected(m_selected);
    m_label->setText(m_month.label());
}

void CalendarScreen::checkToday()
{
    const QDateTime now = m_clock();
    // Redraws only when the date differs from m_today, so a tick within the same day changes
    // nothing.
    if (now.date() != m_today) {
        m_today = now.date();
        refresh();
    }
    // Next look: just after the coming midnight, or within the regular check if that is sooner.
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0));
    // The extra 50 ms lands just inside the new day. At 23:59:30 the wait is 30 050 ms. At noon it
    // far exceeds the cap and becomes 60 000 ms.
    const qint64 untilMidnight = now.msecsTo(midnight) + 50;
    m_midnight->start(static_cast<int>(std::clamp<qint64>(untilMidnight, 50, kTodayCheckMs)));
}

} // namespace ondrel
