/*
 * A modal panel for picking a time of day, with one large text field and clickable hour and minute
 * cells that both feed it. Buttons and the Up and Down keys rewrite the field through setTime.
 * Every text change runs showState, which parses the text, remembers the last valid time, enables
 * the OK button, shows or clears the hint and highlights the matching cells. Accepting closes the
 * panel only when the text parses, and closeWith takes the panel off its overlay host before it
 * calls the callback. showTimePicker builds the panel over the host's window, shows it as modal
 * and then focuses the field.
 */
#include "time_picker.h"

#include "calendar_model.h"

#include "common/ime_line_edit.h"
#include "common/panel.h"
#include "common/tone_button.h"
#include "overlay/overlay_host.h"
#include "theme/app_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ondrel {

namespace {

constexpr int kWidth = 320;

class TimePicker final : public Panel
{
public:
    TimePicker(QWidget* parent, const QString& title, TimeOfDay initial, std::function<void(TimeOfDay)> picked)
        : Panel(parent), m_picked(std::move(picked)), m_field(new ImeLineEdit(this)), m_hint(new QLabel(this)),
          m_ok(new ToneButton(Tone::primary, this))
    {
        setObjectName(QStringLiteral("timePicker"));
        setFixedWidth(kWidth);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 16, 20, 16);
        column->setSpacing(10);
        auto* heading = new QLabel(title, this);
        heading->setFont(appFont(15, QFont::Bold));
        column->addWidget(heading);

        m_field->setObjectName(QStringLiteral("timePickerField"));
        m_field->setFont(appFont(28, QFont::DemiBold));
        m_field->setAlignment(Qt::AlignCenter);
        // Caps what can be typed; text that is too long or malformed simply fails to parse and
        // disables OK.
        m_field->setMaxLength(12);
        m_field->setText(formatTime(initial));
        // Selecting the initial text lets the first keystroke replace it.
        m_field->selectAll();
        // Routes the field's key presses through eventFilter below, so Up and Down can step the
        // time.
        m_field->installEventFilter(this);
        column->addWidget(m_field);
        m_hint->setFont(appFont(11));
        m_hint->setAlignment(Qt::AlignCenter);
        column->addWidget(m_hint);

        // Builds a captioned grid in which button i shows i*step and sits at row i/columns, column
        // i%columns. For the minutes (12 cells, step 5, 6 columns), button 7 shows "35" at row 1,
        // column 1. The 24 hours in 8 columns make three rows.
        auto addGrid = [&](const QString& label, int count, int step, int columns, QVector<ToneButton*>& out,
                           bool hours) {
            auto* caption = new QLabel(label, this);
            caption->setFont(appFont(12, QFont::Medium));
            column->addWidget(caption);
            auto* grid = new QGridLayout;
            grid->setSpacing(4);
            for (int i = 0; i < count; ++i) {
                const int value = i * step;
                auto* b = new ToneButton(Tone::flat, this);
                b->setText(QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')));
                // Object names carry the unpadded value, for example timePickerHour7 or
                // timePickerMinute5, while the button text is zero-padded.
                b->setObjectName(QStringLiteral("%1%2")
                                     .arg(hours ? QStringLiteral("timePickerHour") : QStringLiteral("timePickerMinute"))
                                     .arg(value));
                b->setFont(appFont(12));
                b->setFixedHeight(26);
                b->setFocusPolicy(Qt::NoFocus); // the keyboard stays in the field
                connect(b, &QPushButton::clicked, this, [this, value, hours] {
                    // Starts from the field's time, or from the last valid one while the text does
                    // not parse, so clicking an hour keeps the current minute.
                    TimeOfDay t = current().value_or(m_last);
                    (hours ? t.hour : t.minute) = value;
                    setTime(t);
                });
                grid->addWidget(b, i / columns, i % columns);
                out.append(b);
            }
            column->addLayout(grid);
        };
        addGrid(QStringLiteral("시"), 24, 1, 8, m_hours, true);
        addGrid(QStringLiteral("분"), 12, 5, 6, m_minutes, false);

        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        auto* cancel = new ToneButton(Tone::ghost, this);
        cancel->setText(QStringLiteral("취소"));
        cancel->setObjectName(QStringLiteral("timePickerCancel"));
        cancel->setTextRole(&AppTheme::secondaryText);
        cancel->setPadding(QMargins(14, 0, 14, 0));
        m_ok->setText(QStringLiteral("확인"));
        m_ok->setObjectName(QStringLiteral("timePickerOk"));
        m_ok->setPadding(QMargins(16, 0, 16, 0));
        // Both buttons get autoDefault off, so Enter is left to the field's returnPressed, which
        // is wired to accept.
        for (ToneButton* b : {cancel, m_ok}) {
            b->setFont(appFont(13, QFont::Medium));
            b->setFixedHeight(32);
            b->setAutoDefault(false);
            buttons->addWidget(b);
        }
        column->addLayout(buttons);
        // Cancelling closes with no time, so the callback is never called.
        connect(cancel, &QPushButton::clicked, this, [this] { closeWith(std::nullopt); });
        connect(m_ok, &QPushButton::clicked, this, &TimePicker::accept);
        connect(m_field, &QLineEdit::returnPressed, this, &TimePicker::accept);
        // Every edit, whether typed or made by setTime, re-runs the validation and cell
        // highlighting.
        connect(m_field, &QLineEdit::textChanged, this, [this] { showState(); });
        // The fallback time for button clicks and arrow keys while the field holds text that is
        // not a time.
        m_last = initial;

        // Stores the theme for showState's colours. The heading gets the primary text colour and
        // the other labels the secondary one. The hint is skipped here because showState always
        // paints it in the danger colour.
        followTheme(this, [this, heading](const AppTheme& theme) {
            m_theme = theme;
            setTextColor(heading, theme.primaryText);
            for (QLabel* l : findChildren<QLabel*>())
                if (l != heading && l != m_hint)
                    setTextColor(l, theme.secondaryText);
            showState();
        });
    }

    void focusField() { m_field->setFocus(Qt::OtherFocusReason); }

protected:
    // Up adds one and Down subtracts one from the part under the caret, wrapping within that part
    // only. Hour 0 on Down gives (0-1+24)%24 = 23, and minute 59 on Up gives 0 without carrying
    // into the hour. Returning true consumes the key so the line edit does not act on it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_field && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const int delta = key->key() == Qt::Key_Up ? 1 : key->key() == Qt::Key_Down ? -1 : 0;
            if (delta != 0) {
                // Above or below the caret: the hour when it stands in the hours, else the minute.
                TimeOfDay t = current().value_or(m_last);
                const int colon = m_field->text().indexOf(QLatin1Char(':'));
                // With "14:15" the colon is at index 2, so caret positions 0 to 2 step the hour
                // and 3 to 5 the minute. Without a colon, the first two positions count as the
                // hour.
                const bool hours = colon >= 0 ? m_field->cursorPosition() <= colon : m_field->cursorPosition() <= 2;
                if (hours)
                    t.hour = (t.hour + delta + 24) % 24;
                else
                    t.minute = (t.minute + delta + 60) % 60;
                // QLineEdit::setText moves the cursor to the end, so the caret is put back inside
                // the part that was stepped; repeated presses then keep stepping that same part.
                const int caret = hours ? 1 : 4;
                setTime(t);
                m_field->setCursorPosition(caret);
                return true;
            }
        }
        return Panel::eventFilter(watched, event);
    }

private:
    std::optional<TimeOfDay> current() const { return parseTimeText(m_field->text()); }

    // Hands focus back to the field, since the cells never take focus, so typing and the arrow
    // keys keep working after a click.
    void setTime(TimeOfDay t)
    {
        m_field->setText(formatTime(t));
        m_field->setFocus(Qt::OtherFocusReason);
    }

    void showState()
    {
        const auto t = current();
        // Only a valid parse replaces the fallback, so an invalid edit keeps the previous good
        // time.
        if (t)
            m_last = *t;
        m_ok->setEnabled(t.has_value());
        m_hint->setText(t ? QString() : QStringLiteral("00:00부터 23:59까지, 예: 14:15"));
        setTextColor(m_hint, m_theme.danger);
        m_field->setStyleSheet(
            QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: "
                           "6px; } QLineEdit:focus { border-color: %4; }")
                .arg(cssColor(m_theme.inputBg), cssColor(m_theme.primaryText),
                     cssColor(t ? m_theme.controlBorder : m_theme.danger),
                     cssColor(t ? m_theme.accent : m_theme.danger)));
        // Cell i lights up when i*step equals the chosen value, so minute 35 lights cell 7. A
        // minute such as 17 lights no cell, and -1 (unparsed text) lights none.
        auto styleCells = [&](const QVector<ToneButton*>& cells, int chosen, int step) {
            for (int i = 0; i < cells.size(); ++i) {
                const bool on = t && i * step == chosen;
                cells[i]->setTone(on ? Tone::primary : Tone::flat);
            }
        };
        styleCells(m_hours, t ? t->hour : -1, 1);
        styleCells(m_minutes, t ? t->minute : -1, 5);
    }

    // Text that is not a time keeps the picker open; the hint under the field says what is wrong.
    void accept()
    {
        if (const auto t = current())
            closeWith(t);
    }

    // Copies the callback to a local before closing, so the call does not go through the panel's
    // members after host->close.
    void closeWith(std::optional<TimeOfDay> time)
    {
        auto picked = m_picked;
        if (OverlayHost* host = OverlayHost::of(this))
            host->close(this);
        // The callback runs only with a time and only if a function was given.
        if (time && picked)
            picked(*time);
    }

    std::function<void(TimeOfDay)> m_picked;
    ImeLineEdit* m_field;
    QLabel* m_hint;
    ToneButton* m_ok;
    QVector<ToneButton*> m_hours;
    QVector<ToneButton*> m_minutes;
    TimeOfDay m_last;
    AppTheme m_theme;
};

} // namespace

// Returns nullptr and creates nothing when the anchor has no overlay host. The panel is parented
// to the host's window and kept hidden until showModal presents it. The field is focused
// afterwards so the keyboard goes straight to it.
QWidget* showTimePicker(QWidget* anchor, const QString& title, TimeOfDay initial, std::function<void(TimeOfDay)> picked)
{
    OverlayHost* host = OverlayHost::of(anchor);
    if (!host)
        return nullptr;
    auto* picker = new TimePicker(host->window(), title, initial, std::move(picked));
    picker->hide();
    host->showModal(picker);
    picker->focusField();
    return picker;
}

} // namespace ondrel
