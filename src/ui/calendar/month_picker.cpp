/*
 * Shows a modal month picker on the window's overlay host and reports the chosen month through a
 * callback. MonthPicker keeps a MonthPickerModel and mirrors it into a header label and twelve
 * PickerCell buttons after every step, mode switch or tap. A tap in year mode only turns the page.
 * A tap in month mode closes the overlay and then calls back. Each PickerCell paints its own
 * rounded fill, and its accent alpha is animated between 0 and 1 as the mark moves.
 */
#include "month_picker.h"

#include "common/panel.h"
#include "common/tone_button.h"
#include "overlay/overlay_host.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ondrel {

namespace {

constexpr int kWidth = 280;
constexpr int kPadding = 16;
constexpr int kGap = 6;
constexpr int kFillMs = 120;

// One month or year of the picker: filled in the accent when marked, tinted under the pointer. The
// fill fades between the two.
class PickerCell final : public QAbstractButton
{
public:
    explicit PickerCell(QWidget* parent) : QAbstractButton(parent), m_fill(new QVariantAnimation(this))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Four cells per row fill the panel's inner width: (280 - 2·16 - 3·6) / 4 = 57 pixels
        // wide, and qRound(57 / 1.6) = 36 high.
        const int w = (kWidth - 2 * kPadding - 3 * kGap) / 4;
        setFixedSize(w, qRound(w / 1.6));
        m_fill->setDuration(kFillMs);
        connect(m_fill, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_level = v.toReal();
            update();
        });
    }

    void setMarked(bool marked, bool animate)
    {
        // An animated call with an unchanged mark does nothing, so redrawing a page does not
        // restart a fade. A call without animation always jumps to a full or empty fill. A fade
        // starts from the current level, so one cut short reverses from where it stood.
        if (marked == m_marked && animate)
            return;
        m_marked = marked;
        m_fill->stop();
        if (animate) {
            m_fill->setStartValue(m_level);
            m_fill->setEndValue(marked ? 1.0 : 0.0);
            m_fill->start();
        } else {
            m_level = marked ? 1.0 : 0.0;
            update();
        }
    }
    bool marked() const { return m_marked; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& theme = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The hover tint is skipped once the fill is full. Below that it lies under the partly
        // transparent accent.
        if (underMouse() && m_level < 1.0) {
            p.setPen(Qt::NoPen);
            p.setBrush(theme.buttonHoverBg);
            p.drawRoundedRect(r, 8, 8);
        }
        if (m_level > 0) {
            QColor fill = theme.accent;
            fill.setAlphaF(static_cast<float>(m_level));
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(r, 8, 8);
        }
        if (hasFocus() && m_marked == false) {
            p.setPen(QPen(theme.accentOutline, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 7, 7);
        }
        p.setFont(appFont(13, m_marked ? QFont::DemiBold : QFont::Normal));
        // The text switches to the on-accent colour past half fill, so it stays readable during a
        // fade. Disabled cells use the hint colour.
        p.setPen(m_level > 0.5 ? theme.onAccent : (isEnabled() ? theme.primaryText : theme.hint));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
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
    void keyPressEvent(QKeyEvent* e) override
    {
        // Return and Enter click the cell; other keys, Space among them, go to QAbstractButton.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            click();
        else
            QAbstractButton::keyPressEvent(e);
    }

private:
    QVariantAnimation* m_fill;
    bool m_marked = false;
    qreal m_level = 0;
};

class MonthPicker final : public Panel
{
public:
    MonthPicker(QWidget* parent, CalendarMonth focused, std::function<void(CalendarMonth)> chosen)
        : Panel(parent), m_model(MonthPickerModel::openOn(focused)), m_chosen(std::move(chosen)),
          m_label(new ToneButton(Tone::ghost, this))
    {
        setObjectName(QStringLiteral("monthPicker"));
        setFixedWidth(kWidth);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(kPadding, 12, kPadding, kPadding);
        column->setSpacing(10);
        auto* header = new QHBoxLayout;
        auto* back = new ToneToolButton(Tone::ghost, this);
        auto* forward = new ToneToolButton(Tone::ghost, this);
        back->unsetCursor();
        forward->unsetCursor();
        back->setPadding(QMargins(8, 4, 8, 4));
        forward->setPadding(QMargins(8, 4, 8, 4));
        m_label->setPadding(QMargins(8, 4, 8, 4));
        back->setObjectName(QStringLiteral("monthPickerBack"));
        forward->setObjectName(QStringLiteral("monthPickerForward"));
        m_label->setObjectName(QStringLiteral("monthPickerLabel"));
        m_label->setFont(appFont(15, QFont::DemiBold));
        m_label->setFlat(true);
        header->addWidget(back);
        header->addStretch();
        header->addWidget(m_label);
        header->addStretch();
        header->addWidget(forward);
        column->addLayout(header);
        auto* grid = new QGridLayout;
        grid->setSpacing(kGap);
        for (int i = 0; i < 12; ++i) {
            auto* cell = new PickerCell(this);
            cell->setObjectName(QStringLiteral("monthPickerCell%1").arg(i));
            connect(cell, &QAbstractButton::clicked, this, [this, i] { choose(i); });
            grid->addWidget(cell, i / 4, i % 4);
            m_cells.append(cell);
        }
        column->addLayout(grid);
        connect(back, &QToolButton::clicked, this, [this] { step(-1); });
        connect(forward, &QToolButton::clicked, this, [this] { step(1); });
        // The label flips between the month and year pages. pickerYear and decadeStart stay as
        // they were across the switch.
        connect(m_label, &QPushButton::clicked, this, [this] {
            m_model.toggleMode();
            show(false);
        });
        followTheme(this, [this, back, forward](const AppTheme& theme) {
            back->setIcon(glyphIcon(Glyph::chevronLeft, 18, theme.icon));
            forward->setIcon(glyphIcon(Glyph::chevronRight, 18, theme.icon));
        });
        // Fills the label and cells once before the panel is shown, with no animation.
        show(false);
    }

    // Focus goes to the marked cell, or to the first cell when the shown page has no mark.
    void focusFirst()
    {
        for (PickerCell* c : std::as_const(m_cells))
            if (c->marked()) {
                c->setFocus(Qt::OtherFocusReason);
                return;
            }
        m_cells.front()->setFocus(Qt::OtherFocusReason);
    }

private:
    void step(int direction)
    {
        m_model.step(direction);
        show(true);
    }

    void choose(int index)
    {
        const auto month = m_model.choose(index);
        // No month means a year was taken and the page turned to its months, so only the view is
        // redrawn.
        if (!month) {
            show(false);
            return;
        }
        // The callback is copied before host->close(this) so it is called from a local rather than
        // from a member of the closed panel.
        auto chosen = m_chosen;
        if (OverlayHost* host = OverlayHost::of(this))
            host->close(this);
        if (chosen)
            chosen(*month);
    }

    // A new page of cells (another mode) is drawn at once; the mark moving within one page fades.
    void show(bool animate)
    {
        m_label->setText(m_model.label());
        for (int i = 0; i < m_cells.size(); ++i) {
            PickerCell* cell = m_cells[i];
            cell->setText(m_model.cellText(i));
            // In month mode all cells share pickerYear; in year mode each has its own. Cells
            // outside years 1 to 9999 are disabled, the same range showMonth accepts.
            const int year = m_model.yearMode ? m_model.decadeStart + i : m_model.pickerYear;
            cell->setEnabled(year >= 1 && year <= 9999);
            cell->setMarked(m_model.isMarked(i), animate);
            cell->update();
        }
    }

    MonthPickerModel m_model;
    std::function<void(CalendarMonth)> m_chosen;
    ToneButton* m_label;
    QVector<PickerCell*> m_cells;
};

} // namespace

void showMonthPicker(QWidget* anchor, CalendarMonth focused, std::function<void(CalendarMonth)> chosen)
{
    OverlayHost* host = OverlayHost::of(anchor);
    // Without an overlay host nothing is shown and `chosen` is never called.
    if (!host)
        return;
    auto* picker = new MonthPicker(host->window(), focused, std::move(chosen));
    // Kept hidden until showModal places it. Focus is set only afterwards, once the picker is up.
    picker->hide();
    host->showModal(picker);
    picker->focusFirst();
}

} // namespace ondrel
