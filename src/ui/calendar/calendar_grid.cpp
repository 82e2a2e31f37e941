/*
 * Paints a month as a grid of day cells under a weekday header, each cell with its day number and
 * its schedule chips, and turns clicks, right-clicks, keys and hovers into signals. setMonth
 * supplies the cells, the per-day chips and the row count, and geometryNow lays them out. cellBox,
 * chipsTop, chipLines and shownChips decide where chips fall, so painting, tooltips and chipRect
 * all agree. Arrow keys never change the selection here: they emit selectionMoveRequested, and the
 * new day comes back through setSelected.
 */
#include "calendar_grid.h"

#include "calendar_colors.h"
#include "theme/app_theme.h"
#include "utils/shown_text.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace ondrel {

namespace {

constexpr int kPad = 6;
constexpr int kCircle = 24;
constexpr int kChipHeight = 18;
constexpr int kChipGap = 2;
constexpr int kChipInset = 4;

QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

} // namespace

CalendarGrid::CalendarGrid(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("calendarGrid"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Room for seven columns and six rows of at least 40 pixels each, below the header.
    setMinimumSize(7 * 40, CalendarGridGeometry::kHeaderHeight + 6 * 40);
}

void CalendarGrid::setMonth(const QVector<CalendarCell>& cells, const QVector<DayChipData>& days, int rows)
{
    m_cells = cells;
    m_days = days;
    m_rows = rows;
    // A press made on the previous month must not become a tap on whatever cell now sits under the
    // pointer.
    m_pressed = -1;
    update();
}

void CalendarGrid::setSelected(const QDate& date)
{
    if (m_selected == date)
        return;
    m_selected = date;
    update();
}

int CalendarGrid::indexOf(const QDate& date) const
{
    for (int i = 0; i < m_cells.size(); ++i)
        if (m_cells[i].date == date)
            return i;
    return -1;
}

QPoint CalendarGrid::cellCentre(const QDate& date) const
{
    const int i = indexOf(date);
    return i < 0 ? QPoint() : geometryNow().cell(i).center();
}

QRect CalendarGrid::cellBox(int i) const
{
    // The cell's box, inside the line on its left and top.
    QRect box = geometryNow().cell(i);
    // The dividers are drawn on the left edge of columns 1 to 6 and the top edge of rows 1 and
    // later, so those cells give up that pixel to keep their fill off the line.
    if (i % 7 > 0)
        box.setLeft(box.left() + 1);
    if (i >= 7)
        box.setTop(box.top() + 1);
    return box;
}

int CalendarGrid::chipsTop(const QRect& box)
{
    return box.top() + kPad + kCircle + 4;
}

// Counts whole chip rows between chipsTop and the box bottom, with the trailing gap added back.
// For example, a box with top 0 and bottom 99 has chipsTop 34, giving (99 - 34 + 2) / 20 = 3
// lines.
int CalendarGrid::chipLines(const QRect& box)
{
    return std::max(0, (box.bottom() - chipsTop(box) + kChipGap) / (kChipHeight + kChipGap));
}

// The caller must keep i below m_days.size(), since m_days[i] is read unchecked.
int CalendarGrid::shownChips(int i, const QRect& box) const
{
    // A short cell shows fewer chips and counts the rest in its last line.
    const DayChipData& day = m_days[i];
    const int lines = chipLines(box);
    int shown = static_cast<int>(day.chips.size());
    // When some chips are left out, or they do not fit, one line is kept for the "+N" text. For
    // example, 5 chips in 3 lines show 2 chips and "+3 더보기". With 3 chips, a total of 3 and 3
    // lines, all 3 are shown.
    if (day.total > shown || lines < shown)
        shown = std::clamp(lines - 1, 0, shown);
    return shown;
}

QRect CalendarGrid::chipRect(const QDate& date, int chip) const
{
    const int i = indexOf(date);
    // Returns an empty rect for a day not in the grid or a chip that is hidden behind the "+N"
    // line.
    if (i < 0 || i >= m_days.size() || chip < 0 || chip >= shownChips(i, cellBox(i)))
        return {};
    const QRect box = cellBox(i);
    return {box.left() + kChipInset, chipsTop(box) + chip * (kChipHeight + kChipGap), box.width() - 2 * kChipInset,
            kChipHeight};
}

QString CalendarGrid::chipTitleAt(QPoint at) const
{
    const int i = geometryNow().cellAt(at);
    if (i < 0 || i >= m_days.size())
        return {};
    const QRect box = cellBox(i);
    for (int c = 0; c < shownChips(i, box); ++c)
        if (chipRect(m_cells[i].date, c).contains(at))
            return m_days[i].chips[c].title;
    return {};
}

bool CalendarGrid::event(QEvent* event)
{
    // A chip's title, cut to the chip, shows whole in a tooltip.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString title = chipTitleAt(help->pos());
        // The event is still consumed, so no tooltip from the parent shows over an empty spot.
        if (title.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), plainToolTip(title), this);
        }
        return true;
    }
    return QWidget::event(event);
}

void CalendarGrid::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = AppTheme::of(this);
    const CalendarGridGeometry g = geometryNow();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Weekday header.
    p.setFont(appFont(12, QFont::Medium));
    p.setPen(theme.secondaryText);
    const QStringList names = weekdayNames();
    for (int c = 0; c < 7; ++c)
        p.drawText(g.header(c).adjusted(kPad + 2, 0, -kPad, 0), Qt::AlignLeft | Qt::AlignVCenter, names[c]);

    // Lines between columns and rows: none after the last of either.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(theme.divider, 1));
    // The header's bottom line spans the full width, and the column lines start just below it.
    p.drawLine(0, CalendarGridGeometry::kHeaderHeight - 1, width(), CalendarGridGeometry::kHeaderHeight - 1);
    for (int c = 1; c < 7; ++c) {
        const int x = g.cell(c).left();
        p.drawLine(x, CalendarGridGeometry::kHeaderHeight, x, height());
    }
    for (int r = 1; r < m_rows; ++r) {
        const int y = g.cell(r * 7).top();
        p.drawLine(0, y, width(), y);
    }
    p.setRenderHint(QPainter::Antialiasing);

    const QFont monthFont = appFont(12);
    const QFont dayFont = appFont(13);
    const QFont todayFont = appFont(13, QFont::Bold);
    const QFont chipFont = appFont(10);
    const QFontMetrics monthMetrics(monthFont);
    const QFontMetrics chipMetrics(chipFont);
    for (int i = 0; i < m_cells.size(); ++i) {
        const CalendarCell& cell = m_cells[i];
        // The cell's box, inside the line on its left and top.
        const QRect box = cellBox(i);
        p.save();
        // The clip keeps a long month label or chip text inside its own cell.
        p.setClipRect(box);
        const bool selected = cell.date == m_selected;
        if (selected)
            p.fillRect(box, withAlpha(theme.accent, 0.08));
        else if (i == m_hovered)
            p.fillRect(box, withAlpha(theme.hoverBg, theme.hoverBg.alphaF() * 0.6));

        const QColor text = cell.inFocusedMonth ? theme.primaryText : CalendarColors::of(theme).mutedText;
        int x = box.left() + kPad;
        const int top = box.top() + kPad;
        // When present, the month label sits before the day circle and pushes the circle right by
        // its width.
        if (!cell.monthText.isEmpty()) {
            const QString month = cell.monthText + QLatin1Char(' ');
            p.setFont(monthFont);
            p.setPen(text);
            p.drawText(QRect(x, top, monthMetrics.horizontalAdvance(month) + 1, kCircle), Qt::AlignVCenter, month);
            x += monthMetrics.horizontalAdvance(month);
        }
        const QRectF circle(x, top, kCircle, kCircle);
        if (cell.isToday) {
            p.setPen(Qt::NoPen);
            p.setBrush(theme.accent);
            p.drawEllipse(circle);
            p.setFont(todayFont);
            p.setPen(theme.onAccent);
            p.drawText(circle, Qt::AlignCenter, cell.dayText);
        } else if (selected) {
            p.setPen(QPen(theme.accent, 1.5));
            p.setBrush(Qt::NoBrush);
            // The outline is inset by half the 1.5-pixel pen, so its stroke stays inside the
            // 24-pixel circle.
            p.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
            p.setFont(dayFont);
            p.drawText(circle, Qt::AlignCenter, cell.dayText);
        } else {
            p.setFont(dayFont);
            p.setPen(text);
            p.drawText(circle, Qt::AlignCenter, cell.dayText);
        }

        if (i < m_days.size()) {
            const DayChipData& day = m_days[i];
            int y = chipsTop(box);
            const int lines = chipLines(box);
            const int shown = shownChips(i, box);
            const QString more = day.total > shown ? QStringLiteral("+%1 더보기").arg(day.total - shown) : QString();
            // Days of the neighbouring months show their schedules faded, like their numbers.
            p.setOpacity(cell.inFocusedMonth ? 1.0 : 0.55);
            p.setFont(chipFont);
            for (int c = 0; c < shown; ++c) {
                const DayChipData::Chip& chip = day.chips[c];
                const QColor colour =
                    CalendarColors::of(theme).scheduleColors[static_cast<std::size_t>(paletteIndex(chip.color))];
                const QRectF r(box.left() + kChipInset, y, box.width() - 2 * kChipInset, kChipHeight);
                p.setPen(Qt::NoPen);
                p.setBrush(withAlpha(colour, 0.15));
                p.drawRoundedRect(r, 4, 4);
                p.setBrush(colour);
                p.drawEllipse(QPointF(r.left() + 8, r.center().y()), 3, 3);
                p.setPen(colour);
                const QRectF textBox = r.adjusted(15, 0, -4, 0);
                p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                           elidedLine(chipMetrics, chip.title, static_cast<int>(textBox.width())));
                y += kChipHeight + kChipGap;
            }
            // The "+N" text takes the line just after the last shown chip. It is skipped when the
            // cell has no chip lines at all.
            if (!more.isEmpty() && lines > 0) {
                p.setPen(theme.secondaryText);
                p.drawText(QRect(box.left() + kChipInset + 2, y, box.width() - 2 * kChipInset, kChipHeight),
                           Qt::AlignLeft | Qt::AlignVCenter, more);
            }
            p.setOpacity(1.0);
        }
        p.restore();
    }
    // The focus ring is drawn after the restore, so it uses the full cell rect without the clip or
    // the one-pixel trim.
    if (hasFocus() && m_selected.isValid()) {
        if (const int i = indexOf(m_selected); i >= 0) {
            p.setPen(QPen(theme.accentOutline, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(g.cell(i)).adjusted(1, 1, -1, -1));
        }
    }
}

void CalendarGrid::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    // Only a left press is remembered. Any other button clears it, so that button's release cannot
    // tap.
    m_pressed = event->button() == Qt::LeftButton ? geometryNow().cellAt(event->position().toPoint()) : -1;
}

void CalendarGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const int at = geometryNow().cellAt(event->position().toPoint());
    // The press is cleared on every release. A tap needs both the press and the release in the
    // same cell, so dragging off a cell cancels it.
    const int pressed = std::exchange(m_pressed, -1);
    if (event->button() == Qt::LeftButton && at >= 0 && at == pressed && at < m_cells.size())
        emit dayTapped(m_cells[at].date);
}

void CalendarGrid::mouseMoveEvent(QMouseEvent* event)
{
    const int at = geometryNow().cellAt(event->position().toPoint());
    // Repaints only when the pointer crosses into another cell, not on every move.
    if (at != m_hovered) {
        m_hovered = at;
        update();
    }
}

void CalendarGrid::leaveEvent(QEvent*)
{
    m_hovered = -1;
    update();
}

void CalendarGrid::contextMenuEvent(QContextMenuEvent* event)
{
    const int at = geometryNow().cellAt(event->pos());
    if (at >= 0 && at < m_cells.size())
        emit dayMenuRequested(m_cells[at].date, event->globalPos());
}

void CalendarGrid::keyPressEvent(QKeyEvent* event)
{
    const QDate from = m_selected.isValid() ? m_selected : QDate();
    auto move = [&](int days) {
        // With no selection, the first arrow asks for the middle cell instead of a neighbour. With
        // 42 cells, that is index 21.
        if (from.isValid())
            emit selectionMoveRequested(from.addDays(days));
        else if (!m_cells.isEmpty())
            emit selectionMoveRequested(m_cells[m_cells.size() / 2].date);
    };
    switch (event->key()) {
    case Qt::Key_Left: move(-1); return;
    case Qt::Key_Right: move(1); return;
    case Qt::Key_Up: move(-7); return;
    case Qt::Key_Down: move(7); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_selected.isValid())
            emit dayOpened(m_selected);
        return;
    // Other keys go to QWidget, so Tab and shortcuts still reach the parent.
    default: QWidget::keyPressEvent(event);
    }
}

} // namespace ondrel
