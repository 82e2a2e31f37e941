/*
 * Shows one day's schedules and a form for adding one. ScheduleDialog reads the day's entries from
 * the provider's store under a key made from the date and passes them to ScheduleList.
 * ScheduleList wraps each title, records where every row starts and paints only the rows in view.
 * The form keeps start, end, colour and reminders in members until addSchedule writes the entry
 * through addCalendarSchedule and resets them. Provider signals schedule a coalesced reload.
 * relayout sizes the scrolling body to its content, capped by the window height, and then asks the
 * surrounding barrier to place the panel again.
 */
#include "schedule_dialog.h"

#include "calendar_colors.h"
#include "time_picker.h"

#include "common/confirm_dialog.h"
#include "common/ime_line_edit.h"
#include "core/models/ids.h"
#include "core/operations/calendar_operations.h"
#include "core/providers/workspace_provider.h"
#include "overlay/overlay_host.h"
#include "theme/app_theme.h"
#include "theme/icons.h"
#include "utils/shown_text.h"
#include "utils/wrapped_prefix.h"

#include <algorithm>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>

#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace ondrel {

namespace {

// The horizontal margin shared by the header, the form and the list rows; the list's text column
// and delete button positions are computed from it.
constexpr int kSide = 20;
constexpr int kReminderMs = 150;
// Each pair is a reminder offset in minutes and its chip label; the minutes become the chip's
// object name and the value kept in m_reminders.
const std::pair<int, const char*> kReminders[] = {{10, "10분 전"}, {30, "30분 전"}, {60, "1시간 전"}, {1440, "1일 전"}};

// The object name is how the theme callback finds every divider to colour it, so each divider
// needs to come from here.
QWidget* divider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("scheduleDivider"));
    line->setFixedHeight(1);
    return line;
}

// A palette colour to choose: a circle, ringed in the text colour while chosen.
class ColorDot final : public QAbstractButton
{
public:
    // The index picks the palette colour and the object name; the dialog also uses it as the
    // button's id in its group.
    ColorDot(int index, QWidget* parent) : QAbstractButton(parent), m_index(index)
    {
        setCheckable(true);
        setFixedSize(30, 30);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("scheduleColor%1").arg(index));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& theme = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        p.setPen(Qt::NoPen);
        p.setBrush(CalendarColors::of(theme).scheduleColors[static_cast<std::size_t>(m_index)]);
        p.drawEllipse(c, 11, 11);
        // The ring's radius is 14 and its pen is 2 wide, so it reaches 14 + 1 = 15 px, exactly
        // half the 30 px widget; a wider ring would be clipped.
        if (isChecked() || hasFocus()) {
            p.setPen(QPen(isChecked() ? theme.primaryText : theme.accentOutline, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, 14, 14);
        }
    }

private:
    int m_index;
};

// A reminder offset to toggle: filled in the accent while chosen, the fill fading in and out.
class ReminderChip final : public QAbstractButton
{
public:
    // m_fade is parented to the chip, so it is destroyed with the chip.
    ReminderChip(const QString& text, QWidget* parent) : QAbstractButton(parent), m_fade(new QVariantAnimation(this))
    {
        setText(text);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFont(appFont(12));
        setFixedHeight(28);
        m_fade->setDuration(kReminderMs);
        // Each animation step stores the fill level (0 to 1) and repaints; paintEvent draws only
        // from m_level.
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_level = v.toReal();
            update();
        });
        // The fade starts from the current level, not from 0 or 1, so a chip toggled mid-fade
        // reverses from where it is. For example, at level 0.4 a toggle off fades 0.4 to 0 over
        // the full kReminderMs.
        connect(this, &QAbstractButton::toggled, this, [this](bool on) {
            m_fade->stop();
            m_fade->setStartValue(m_level);
            m_fade->setEndValue(on ? 1.0 : 0.0);
            m_fade->start();
        });
    }
    QSize sizeHint() const override
    {
        // The width is measured in the DemiBold font used when checked, so the chip does not need
        // to grow when its text turns bold.
        return {QFontMetrics(appFont(12, QFont::DemiBold)).horizontalAdvance(text()) + 24, 28};
    }
    // Without the fade: the form's reset shows at once.
    void setCheckedNow(bool on)
    {
        // setChecked emits toggled, which starts a fade; stopping the fade straight after and
        // setting the level directly makes the change appear at once.
        setChecked(on);
        m_fade->stop();
        m_level = on ? 1.0 : 0.0;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& theme = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = theme.accent;
        fill.setAlphaF(static_cast<float>(m_level));
        // The outline is drawn until the fill is complete; keyboard focus shows in the outline
        // colour.
        p.setPen(m_level < 1.0 ? QPen(hasFocus() ? theme.accentOutline : theme.contentBorder, 1) : Qt::NoPen);
        // The hover fill is used only while the chip is entirely unfilled, so it never covers a
        // fade in progress.
        p.setBrush(underMouse() && m_level == 0 ? theme.buttonHoverBg : fill);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setFont(appFont(12, isChecked() ? QFont::DemiBold : QFont::Normal));
        // The text switches to the on-accent colour once the fill passes halfway, where the accent
        // starts to dominate the background.
        p.setPen(m_level > 0.5 ? theme.onAccent : theme.primaryText);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
    // Repainting on enter and leave is what shows or removes the hover fill, since paintEvent
    // checks underMouse().
    void enterEvent(QEnterEvent* e) override
    {
        QAbstractButton::enterEvent(e);
        update();
    }
    void leaveEvent(QEvent* e) override
    {
        QAbstractButton::leaveEvent(e);
        update();
    }

private:
    QVariantAnimation* m_fade;
    qreal m_level = 0;
};

} // namespace

// A time chip: a clock and its label, and a cross that clears it while a time is set.
class TimeButton final : public QFrame
{
public:
    // `name` is the base of the object names of the frame, its button and its cross; the
    // stylesheet selects the frame by that name.
    TimeButton(const char* name, const QString& empty, QWidget* parent)
        : QFrame(parent), m_empty(empty), m_button(new QPushButton(this)), m_clear(new QToolButton(this))
    {
        setObjectName(QString::fromLatin1(name));
        m_button->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
        m_clear->setObjectName(QString::fromLatin1(name) + QStringLiteral("Clear"));
        m_clear->setToolTip(QStringLiteral("지우기"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(4, 0, 4, 0);
        row->setSpacing(0);
        m_button->setFont(appFont(13));
        m_button->setCursor(Qt::PointingHandCursor);
        m_button->setIconSize(QSize(16, 16));
        m_button->setAutoDefault(false);
        m_clear->setIconSize(QSize(12, 12));
        m_clear->setCursor(Qt::PointingHandCursor);
        m_clear->setFixedSize(20, 20);
        row->addWidget(m_button);
        row->addWidget(m_clear);
        setFixedHeight(34);
        // followTheme runs again on every theme change, so the icons and stylesheet are rebuilt in
        // the new colours.
        followTheme(this, [this](const AppTheme& theme) {
            m_button->setIcon(glyphIcon(Glyph::clock, 16, theme.secondaryText));
            m_clear->setIcon(glyphIcon(Glyph::close, 12, theme.secondaryText));
            setStyleSheet(QStringLiteral("TimeButton, QFrame#%1 { background: %2; border-radius: 8px; }"
                                         " QPushButton { border: none; background: transparent; color: %3;"
                                         " padding: 0 6px; text-align: left; }"
                                         " QPushButton:focus { border: 2px solid %5; border-radius: 6px; }"
                                         " QToolButton { border: none; border-radius: 10px; background: transparent; }"
                                         " QToolButton:hover { background: %4; }"
                                         " QToolButton:focus { border: 2px solid %5; }")
                              .arg(objectName(), cssColor(theme.inputBg), cssColor(theme.primaryText),
                                   cssColor(theme.hoverBg), cssColor(theme.accent)));
        });
        // Starts with the empty label and the cross hidden; this show sets the text and does not
        // change the frame's visibility.
        show(std::nullopt);
    }
    QPushButton* button() const { return m_button; }
    QToolButton* clearButton() const { return m_clear; }
    void show(std::optional<TimeOfDay> time)
    {
        m_button->setText(time ? formatTime(*time) : m_empty);
        m_clear->setVisible(time.has_value());
    }

private:
    QString m_empty;
    QPushButton* m_button;
    QToolButton* m_clear;
};

// With no clock given, the current date and time is used. m_list gets no parent here; m_scroll
// takes it through setWidget. m_refresh merges repeated reload requests into one.
ScheduleDialog::ScheduleDialog(WorkspaceProvider& provider, const QDate& date, Clock clock, QWidget* parent)
    : Panel(parent), m_provider(provider), m_date(date), m_key(scheduleDateKey(date)),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })),
      m_refresh(this, [this] { reload(); }), m_body(new QScrollArea(this)), m_listSection(new QWidget(this)),
      m_scroll(new QScrollArea(m_listSection)), m_list(new ScheduleList), m_title(new ImeLineEdit(this)),
      m_startButton(new TimeButton("scheduleStartTime", QStringLiteral("시작 시간"), this)),
      m_dash(new QLabel(QStringLiteral("–"), this)),
      m_endButton(new TimeButton("scheduleEndTime", QStringLiteral("종료 시간"), this)),
      m_colors(new QButtonGroup(this)), m_add(new ToneButton(Tone::primary, this))
{
    setObjectName(QStringLiteral("scheduleDialog"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    // Kept so relayout can subtract the header's height from what the window allows.
    m_header = header;
    header->setContentsMargins(kSide, 14, 12, 14);
    auto* heading = new QLabel(formatScheduleDate(date), this);
    heading->setObjectName(QStringLiteral("scheduleDialogDate"));
    heading->setFont(appFont(16, QFont::Bold));
    header->addWidget(heading, 1);
    auto* closeButton = new ToneToolButton(Tone::ghost, this);
    closeButton->setObjectName(QStringLiteral("scheduleDialogClose"));
    closeButton->setToolTip(QStringLiteral("닫기"));
    closeButton->setPadding(QMargins(4, 4, 4, 4));
    closeButton->setIconSize(QSize(16, 16));
    // Goes through close(), which asks the overlay host to close the panel.
    connect(closeButton, &QToolButton::clicked, this, &ScheduleDialog::close);
    header->addWidget(closeButton);
    column->addLayout(header);
    column->addWidget(divider(this));

    // Below the header everything scrolls together when the window is too short for it; the list
    // of schedules also scrolls on its own beyond its height.
    m_body->setObjectName(QStringLiteral("scheduleDialogBody"));
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->setWidgetResizable(true);
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Set once, before anything in them takes the theme: styling a scroll area again restyles all it
    // holds and drops the palettes its contents took.
    for (QScrollArea* area : {m_scroll, m_body})
        area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }") +
                            QString::fromLatin1(kThinScrollBarStyle));
    // content has no parent until m_body->setWidget takes it below.
    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, kSide);
    contentColumn->setSpacing(0);
    // The list section was created as a child of the dialog so the member could be initialised; it
    // moves into the scrolled content here.
    m_listSection->setParent(content);

    auto* listColumn = new QVBoxLayout(m_listSection);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    m_scroll->setObjectName(QStringLiteral("scheduleListScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_list);
    m_list->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    listColumn->addWidget(m_scroll);
    listColumn->addWidget(divider(m_listSection));
    contentColumn->addWidget(m_listSection);
    // A delete request from the list (by click or key) goes through deleteSchedule's confirmation
    // before anything is removed.
    connect(m_list, &ScheduleList::deleteRequested, this, &ScheduleDialog::deleteSchedule);

    auto* form = new QVBoxLayout;
    form->setContentsMargins(kSide, 14, kSide, 0);
    form->setSpacing(12);
    auto* section = new QLabel(QStringLiteral("새 스케쥴"), this);
    section->setObjectName(QStringLiteral("scheduleSectionLabel"));
    section->setFont(appFont(13, QFont::DemiBold));
    form->addWidget(section);

    m_title->setObjectName(QStringLiteral("scheduleTitleField"));
    m_title->setPlaceholderText(QStringLiteral("스케쥴 제목을 입력하세요"));
    m_title->setFont(appFont(14));
    m_title->setFixedHeight(40);
    // Enter in the title adds the schedule, the same as the add button.
    connect(m_title, &QLineEdit::returnPressed, this, &ScheduleDialog::addSchedule);
    form->addWidget(m_title);

    auto* times = new QHBoxLayout;
    times->setSpacing(8);
    times->addWidget(m_startButton);
    m_dash->setObjectName(QStringLiteral("scheduleTimeDash"));
    times->addWidget(m_dash);
    times->addWidget(m_endButton);
    times->addStretch();
    form->addLayout(times);
    connect(m_startButton->button(), &QPushButton::clicked, this, [this] { pickTime(true); });
    connect(m_endButton->button(), &QPushButton::clicked, this, [this] { pickTime(false); });
    // Clearing the start also clears the end, through setStartTime.
    connect(m_startButton->clearButton(), &QToolButton::clicked, this, [this] { setStartTime(std::nullopt); });
    connect(m_endButton->clearButton(), &QToolButton::clicked, this, [this] { setEndTime(std::nullopt); });

    auto* colors = new QHBoxLayout;
    colors->setSpacing(4);
    auto* colorLabel = new QLabel(QStringLiteral("색상"), this);
    colorLabel->setFont(appFont(13));
    colorLabel->setFixedWidth(64);
    colors->addWidget(colorLabel);
    // Each dot's id in the group equals its colour index, which is how showForm finds the button
    // for m_color.
    for (int i = 0; i < kScheduleColorCount; ++i) {
        auto* dot = new ColorDot(i, this);
        m_colors->addButton(dot, i);
        colors->addWidget(dot);
    }
    colors->addStretch();
    form->addLayout(colors);
    // idClicked fires only on a user click, so m_color follows the user's choice; showForm checks
    // the button itself.
    connect(m_colors, &QButtonGroup::idClicked, this, [this](int id) { m_color = id; });

    auto* reminders = new QHBoxLayout;
    reminders->setSpacing(6);
    auto* reminderLabel = new QLabel(QStringLiteral("알림 주기"), this);
    reminderLabel->setFont(appFont(13));
    reminderLabel->setFixedWidth(64);
    reminders->addWidget(reminderLabel);
    // Each chip's toggled handler inserts or removes its minutes. m_reminders is a std::set, so
    // the values stay unique and ascending.
    for (const auto& [minutes, text] : kReminders) {
        auto* chip = new ReminderChip(QString::fromUtf8(text), this);
        chip->setObjectName(QStringLiteral("reminder%1").arg(minutes));
        connect(chip, &QAbstractButton::toggled, this, [this, m = minutes](bool on) {
            if (on)
                m_reminders.insert(m);
            else
                m_reminders.erase(m);
        });
        reminders->addWidget(chip);
        m_reminderChips.append(chip);
    }
    reminders->addStretch();
    form->addLayout(reminders);

    m_add->setText(QStringLiteral("추가"));
    m_add->setObjectName(QStringLiteral("scheduleAddButton"));
    m_add->setFont(appFont(14, QFont::DemiBold));
    m_add->setRadius(8);
    m_add->setFixedHeight(42);
    m_add->setAutoDefault(false);
    connect(m_add, &QPushButton::clicked, this, &ScheduleDialog::addSchedule);
    form->addSpacing(4);
    form->addWidget(m_add);
    contentColumn->addLayout(form);
    m_body->setWidget(content);
    content->setAutoFillBackground(false);
    m_body->viewport()->setAutoFillBackground(false);
    column->addWidget(m_body);

    // A signal for one key reloads only when that key is this day's. A range (first differs from
    // last) reloads without checking whether this day falls inside it.
    connect(&m_provider, &WorkspaceProvider::schedulesChanged, this, [this](const QString& first, const QString& last) {
        if (first == last ? first == m_key : true)
            m_refresh.schedule();
    });
    // A provider reset can change any day, so it reloads unconditionally.
    connect(&m_provider, &WorkspaceProvider::reset, this, [this] { m_refresh.schedule(); });

    // Captures the local label and button pointers by copy; they are children of the dialog and
    // live as long as the callback.
    followTheme(this, [=, this](const AppTheme& theme) {
        for (QWidget* line : findChildren<QWidget*>(QStringLiteral("scheduleDivider")))
            setFillColor(line, theme.divider);
        setTextColor(heading, theme.primaryText);
        closeButton->setIcon(glyphIcon(Glyph::close, 16, theme.secondaryText));
        setTextColor(section, theme.secondaryText);
        for (QLabel* l : {colorLabel, reminderLabel, m_dash})
            setTextColor(l, theme.primaryText);
        m_title->setStyleSheet(
            QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %4; border-radius: 8px;"
                           " padding: 0 12px; } QLineEdit:focus { border-color: %3; }")
                .arg(cssColor(theme.inputBg), cssColor(theme.primaryText), cssColor(theme.accentOutline),
                     cssColor(theme.controlBorder)));
        // The placeholder colour is set through the palette; the stylesheet above does not set it.
        QPalette p = m_title->palette();
        p.setColor(QPalette::PlaceholderText, theme.hint);
        m_title->setPalette(p);
        m_list->update();
    });
    // reload runs before showForm so the list section is sized before the form's state (colour 0
    // checked, no times) is shown.
    reload();
    showForm();
}

// The first show installs a filter on the top-level window so that later window resizes re-run
// relayout. m_watchingWindow keeps the filter from being installed twice.
void ScheduleDialog::showEvent(QShowEvent* event)
{
    Panel::showEvent(event);
    if (!m_watchingWindow && window() != this) {
        m_watchingWindow = true;
        window()->installEventFilter(this);
    }
    relayout();
}

void ScheduleDialog::reload()
{
    // find returns the stored value for this day's key; readSchedules turns it into the entries
    // that can be read.
    m_schedules = readSchedules(m_provider.store().calendarSchedules.find(m_key));
    m_list->setSchedules(m_schedules);
    // The list scrolls inside a view capped at kListMaxHeight. For example, a 300 px list shows
    // 220 px and scrolls; a 100 px list shows fully.
    m_scroll->setFixedHeight(std::min(kListMaxHeight, m_list->sizeHint().height()));
    // With no schedules the list and its divider are hidden, leaving only the form.
    m_listSection->setVisible(!m_schedules.isEmpty());
    relayout();
}

void ScheduleDialog::relayout()
{
    // The body is as tall as its content, within what the window leaves for a dialog; the barrier
    // then places the panel at its new height.
    QWidget* content = m_body->widget();
    // Invalidating and activating makes the size hints reflect the list's new height now rather
    // than on a later event.
    m_listSection->layout()->invalidate(); // the list's height changed inside it
    m_listSection->layout()->activate();
    content->layout()->invalidate();
    content->layout()->activate();
    int height = content->sizeHint().height();
    if (QWidget* win = window(); win && win != this) {
        const int header = m_header->sizeHint().height() + 1; // and the line under it
        // Worked example: window 700, kWindowMargin 160, header 50 + 1 gives a cap of 489. A 250
        // px window gives 39, which is raised to the 120 floor.
        height = std::min(height, std::max(120, win->height() - kWindowMargin - header));
    }
    m_body->setFixedHeight(height);
    layout()->invalidate();
    layout()->activate();
    // The modal barrier positions the panel, so it must re-place it after the height changes.
    if (auto* barrier = qobject_cast<ModalBarrier*>(parentWidget()))
        barrier->relayout();
}

bool ScheduleDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Only resizes of the top-level window matter here; events on the dialog itself are passed on
    // unchanged.
    if (event->type() == QEvent::Resize && watched == window() && watched != this)
        relayout();
    return Panel::eventFilter(watched, event);
}

void ScheduleDialog::showForm()
{
    m_startButton->show(m_start);
    // The dash and the end button appear only once a start is set, matching the rule that an end
    // needs a start.
    m_dash->setVisible(m_start.has_value());
    m_endButton->setVisible(m_start.has_value());
    m_endButton->show(m_end);
    // Checking the button for m_color in the exclusive group unchecks the previous one. This is
    // how the reset to colour 0 shows after adding.
    if (QAbstractButton* b = m_colors->button(m_color))
        b->setChecked(true);
}

void ScheduleDialog::setStartTime(std::optional<TimeOfDay> time)
{
    m_start = time;
    // Dropping the start drops the end too, so an end never outlives its start.
    if (!time)
        m_end.reset(); // no end without a start
    showForm();
}

void ScheduleDialog::setEndTime(std::optional<TimeOfDay> time)
{
    // An end time without a start is ignored.
    if (!m_start)
        return;
    m_end = time;
    showForm();
}

void ScheduleDialog::pickTime(bool start)
{
    const QTime now = m_clock().time();
    // The start picker opens at the chosen start, or at the clock's current time. The end picker
    // tries the end, then the start, then the current time. For example, with start 9:30 and no
    // end it opens at 9:30.
    const TimeOfDay initial = start ? m_start.value_or(TimeOfDay{now.hour(), now.minute()})
                                    : m_end.value_or(m_start.value_or(TimeOfDay{now.hour(), now.minute()}));
    // The picker can outlive the dialog; the QPointer turns into null if the dialog is destroyed
    // first, and the callback then does nothing.
    QPointer<ScheduleDialog> self(this);
    showTimePicker(this, start ? QStringLiteral("시작 시간") : QStringLiteral("종료 시간"), initial,
                   [self, start](TimeOfDay t) {
                       if (!self)
                           return;
                       if (start)
                           self->setStartTime(t);
                       else
                           self->setEndTime(t);
                   });
}

void ScheduleDialog::addSchedule()
{
    // A syllable still being composed belongs to the title.
    m_title->commitPreedit();
    const QString title = m_title->text().trimmed();
    // A title that is empty after trimming adds nothing and leaves the form as it was.
    if (title.isEmpty())
        return;
    CalendarSchedule s;
    // The id comes from nextTimeMillis.
    s.id = QString::number(nextTimeMillis());
    s.title = title;
    s.startTime = m_start;
    // The end is stored only together with a start.
    s.endTime = m_start ? m_end : std::nullopt;
    s.colorIndex = m_color;
    s.reminderMinutes.assign(m_reminders.begin(), m_reminders.end()); // ascending
    // Written to the provider at once; the reload below shows the result without waiting for the
    // provider's signal.
    addCalendarSchedule(m_provider, m_key, s.toJson());

    m_title->clear();
    m_start.reset();
    m_end.reset();
    m_color = 0;
    m_reminders.clear();
    // setCheckedNow emits toggled, whose handler erases from the already cleared set; the fade is
    // skipped so the reset shows at once.
    for (QAbstractButton* chip : std::as_const(m_reminderChips))
        static_cast<ReminderChip*>(chip)->setCheckedNow(false);
    showForm();
    reload();
    // Scrolls the list to its end after the reload has set its new height.
    m_scroll->verticalScrollBar()->setValue(m_scroll->verticalScrollBar()->maximum());
    // Focus returns to the title so the next schedule can be typed right away.
    m_title->setFocus(Qt::OtherFocusReason);
}

void ScheduleDialog::deleteSchedule(const QString& id, const QString& title)
{
    // The confirmation can outlive the dialog; the QPointer guards its callback.
    QPointer<ScheduleDialog> self(this);
    showConfirmDialog(
        this, QStringLiteral("일정 삭제"), QStringLiteral("\"%1\" 일정을 삭제할까요?").arg(title),
        QStringLiteral("취소"), QStringLiteral("삭제"),
        [self, id](bool yes) {
            // Nothing happens on cancel or if the dialog is already gone.
            if (!self || !yes)
                return;
            deleteCalendarSchedule(self->m_provider, self->m_key, id);
            self->reload();
        },
        DialogParts::Tone::danger);
}

void ScheduleDialog::close()
{
    // Without an overlay host the close request does nothing.
    if (OverlayHost* host = OverlayHost::of(this))
        host->close(this);
}

// Mouse tracking lets mouseMoveEvent see hovers over delete buttons without a pressed button. Tab
// focus enables the arrow and Delete keys.
ScheduleList::ScheduleList(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("scheduleList"));
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
}

namespace {

constexpr int kTitleLines = 6; // a title shows at most this many lines in the list

QFont listTitleFont()
{
    return appFont(14);
}

// `title` wrapped at `width` onto at most kTitleLines lines, the last cut with an ellipsis when it
// does not all fit, and the height its lines need: a Korean or emoji line is taller than the list
// font's own line spacing, as its characters come from another font. Only a prefix is laid out, so a
// title of any length costs what its lines cost.
std::pair<QString, int> wrappedTitle(const QString& title, int width, const QFont& font)
{
    // Only up to kTitleLines lines are laid out; `cut` reports that text remained beyond them.
    const WrappedPrefix wrapped = wrapPrefix(title, width, font, kTitleLines, QLatin1Char(' '));
    QStringList lines;
    for (qsizetype i = 0; i < wrapped.lines.size(); ++i)
        lines << wrapped.line(i);
    if (wrapped.cut && !lines.isEmpty())
        lines.last() = QFontMetrics(font).elidedText(lines.last().trimmed() + QChar(0x2026), Qt::ElideRight, width);
    for (QString& l : lines)
        l = l.trimmed();
    // Lines are joined with QChar::LineSeparator, which paintEvent splits on. The measured line
    // height is rounded up so that stacked lines never overlap.
    return {lines.join(QChar::LineSeparator), static_cast<int>(std::ceil(wrapped.lineHeight))};
}

} // namespace

void ScheduleList::setSchedules(const QVector<CalendarSchedule>& schedules)
{
    m_schedules = schedules;
    // Keeps the current row within the new count. For example, current 4 with 3 rows becomes 2;
    // with no rows it becomes -1 (no current row).
    m_current = std::min(m_current, count() - 1);
    layRows();
}

void ScheduleList::layRows()
{
    // Before the first resize the width is 0, so the rows are laid out at the dialog width.
    const int w = width() > 0 ? width() : ScheduleDialog::kWidth;
    m_laidWidth = w;
    // The same text width paintEvent uses. At 440: 440 - 20 - 28 - 8 - 42 = 342, which equals
    // deleteButton's left (392) minus 8 minus the text start (42).
    const int textWidth = std::max(40, w - kSide - 28 - 8 - (kSide + 22));
    const QFont font = listTitleFont();
    m_titles.clear();
    m_tops.clear();
    m_lineHeights.clear();
    int y = 0;
    for (const CalendarSchedule& s : std::as_const(m_schedules)) {
        m_tops << y;
        const auto [title, lineHeight] = wrappedTitle(s.title, textWidth, font);
        m_titles << title;
        m_lineHeights << lineHeight;
        const int lines = static_cast<int>(title.count(QChar::LineSeparator)) + 1;
        const int timeHeight = scheduleTimeLine(s).isEmpty() ? 0 : 20;
        // Worked example: two title lines of 20 px with a time line give 16 + 40 + 20 = 76, over
        // the 52 minimum. One line of 20 without a time gives 36, raised to 52.
        y += std::max(kRowHeight, 16 + lines * lineHeight + timeHeight);
    }
    // The extra entry is the bottom of the last row; rowAt and rowRect rely on it.
    m_tops << y;
    // A fixed height lets the scroll area and reload size themselves to every row.
    setFixedHeight(y);
    updateGeometry();
    update();
}

void ScheduleList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Titles are wrapped again only when the width really changed, since wrapping every row is the
    // costly part.
    if (width() != m_laidWidth)
        layRows();
}

int ScheduleList::rowAt(int y) const
{
    if (count() == 0 || y < 0 || y >= m_tops.last())
        return -1;
    // upper_bound finds the first row top past y. With tops [0, 52, 128, 180] and y 60, it points
    // at index 2, so the row is 1.
    return static_cast<int>(std::upper_bound(m_tops.cbegin(), m_tops.cend(), y) - m_tops.cbegin()) - 1;
}

QRect ScheduleList::rowRect(int row) const
{
    if (row < 0 || row >= count())
        return {};
    // The height comes from the next top, which exists for the last row thanks to the bottom
    // entry.
    return {0, m_tops[row], width(), m_tops[row + 1] - m_tops[row]};
}

QSize ScheduleList::sizeHint() const
{
    return {ScheduleDialog::kWidth, m_tops.isEmpty() ? 0 : m_tops.last()};
}

QRect ScheduleList::deleteButton(int row) const
{
    const QRect r = rowRect(row);
    // A 28 px square kSide from the right edge, centred vertically in its row.
    return {width() - kSide - 28, r.top() + (r.height() - 28) / 2, 28, 28};
}

void ScheduleList::paintEvent(QPaintEvent* event)
{
    const AppTheme& theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont titleFont = listTitleFont();
    const QFont timeFont = appFont(12);
    // Only the rows in view are painted.
    const int first = std::max(0, rowAt(event->rect().top()));
    const int bottom = rowAt(event->rect().bottom());
    const int last = bottom < 0 ? count() - 1 : bottom;
    for (int i = first; i <= last; ++i) {
        const CalendarSchedule& s = m_schedules[i];
        const QRect row = rowRect(i);
        // The current row is highlighted only while the list has focus.
        if (i == m_current && hasFocus())
            p.fillRect(row, theme.rowHighlightBg);
        // A separator is drawn above every row but the first, inset by kSide on both sides.
        if (i > 0) {
            p.setPen(QPen(theme.divider, 1));
            p.drawLine(kSide, row.top(), width() - kSide, row.top());
        }
        const QString time = scheduleTimeLine(s);
        const int textLeft = kSide + 22;
        const int textWidth = deleteButton(i).left() - 8 - textLeft;
        const QStringList titleLines = m_titles[i].split(QChar::LineSeparator);
        const int lineHeight = m_lineHeights[i];
        const int lines = static_cast<int>(titleLines.size());
        const int textHeight = lines * lineHeight + (time.isEmpty() ? 0 : 20);
        // The title lines and the time are centred together vertically in the row.
        const int top = row.top() + (row.height() - textHeight) / 2;
        p.setPen(Qt::NoPen);
        // paletteIndex maps the stored colour index to a palette slot.
        p.setBrush(CalendarColors::of(theme).scheduleColors[static_cast<std::size_t>(paletteIndex(s.colorIndex))]);
        // The colour dot is centred on the first title line.
        p.drawEllipse(QPointF(kSide + 5, top + lineHeight / 2.0 + 0.5), 5, 5);
        p.setFont(titleFont);
        p.setPen(theme.primaryText);
        // Line by line at the height measured for them, so no line runs into the next or the time.
        for (int l = 0; l < lines; ++l)
            p.drawText(QRect(textLeft, top + l * lineHeight, textWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       titleLines[l]);
        if (!time.isEmpty()) {
            p.setFont(timeFont);
            p.setPen(theme.secondaryText);
            // The time sits 2 px below the last title line, in a 16 px box inside the 20 px
            // reserved for it.
            p.drawText(QRect(textLeft, top + lines * lineHeight + 2, textWidth, 16), Qt::AlignLeft | Qt::AlignVCenter,
                       time);
        }
        const QRect del = deleteButton(i);
        if (i == m_hoveredDelete) {
            p.setPen(Qt::NoPen);
            p.setBrush(theme.hoverBg);
            p.drawRoundedRect(del, 6, 6);
        }
        // An 18 px glyph offset by 5 sits centred in the 28 px button; it turns the danger colour
        // while hovered.
        paintGlyph(p, Glyph::trash, QPointF(del.left() + 5, del.top() + 5), 18,
                   i == m_hoveredDelete ? theme.danger : theme.secondaryText);
    }
}

void ScheduleList::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at.y());
    // Counts as hovered only when the pointer is inside a row's delete button, not just anywhere
    // in the row.
    const int hovered = row >= 0 && row < count() && deleteButton(row).contains(at) ? row : -1;
    if (hovered != m_hoveredDelete) {
        m_hoveredDelete = hovered;
        setCursor(hovered >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void ScheduleList::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at.y());
    // Only a left click on the delete button asks to delete; the list removes nothing itself.
    if (event->button() == Qt::LeftButton && row >= 0 && row < count() && deleteButton(row).contains(at))
        emit deleteRequested(m_schedules[row].id, m_schedules[row].title);
}

void ScheduleList::leaveEvent(QEvent*)
{
    // Clears the hover highlight when the pointer leaves, since mouseMoveEvent stops arriving.
    m_hoveredDelete = -1;
    update();
}

void ScheduleList::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (count() == 0)
            return;
        const int step = event->key() == Qt::Key_Up ? -1 : 1;
        // With no current row, the first Up or Down selects row 0. Otherwise it moves one step and
        // stays within the rows, so Up on row 0 stays on row 0.
        m_current = std::clamp(m_current < 0 ? 0 : m_current + step, 0, count() - 1);
        // The list's parent is the scroll area's viewport, whose parent is the scroll area; the
        // call scrolls so the whole current row is in view.
        if (auto* scroll = qobject_cast<QScrollArea*>(parentWidget() ? parentWidget()->parentWidget() : nullptr))
            scroll->ensureVisible(width() / 2, rowRect(m_current).center().y(), 0, rowRect(m_current).height() / 2);
        update();
        return;
    }
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // Delete and Backspace ask to delete the current row through the same signal a click uses.
        if (m_current >= 0 && m_current < count())
            emit deleteRequested(m_schedules[m_current].id, m_schedules[m_current].title);
        return;
    default: QWidget::keyPressEvent(event);
    }
}

void ScheduleList::focusInEvent(QFocusEvent* event)
{
    // Focusing the list selects row 0 if none is selected, so the highlight and the keys have a
    // row to act on.
    if (m_current < 0 && count() > 0)
        m_current = 0;
    QWidget::focusInEvent(event);
    update();
}

void ScheduleList::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

ScheduleDialog* showScheduleDialog(QWidget* anchor, WorkspaceProvider& provider, const QDate& date,
                                   ScheduleDialog::Clock clock)
{
    OverlayHost* host = OverlayHost::of(anchor);
    // Without an overlay host over the anchor, no dialog is made and null is returned.
    if (!host)
        return nullptr;
    auto* dialog = new ScheduleDialog(provider, date, std::move(clock), host->window());
    // Hidden first so it appears only when the host shows it as a modal.
    dialog->hide();
    host->showModal(dialog);
    // Typing right away writes the title of a new schedule.
    if (auto* title = dialog->findChild<ImeLineEdit*>(QStringLiteral("scheduleTitleField")))
        title->setFocus(Qt::OtherFocusReason);
    return dialog;
}

} // namespace ondrel
