/*
 * Lays out a note page. The scroll area sizes its content, the host, at the viewport's width and
 * at the height the host asks for at that width. The host places the reading column centred within
 * itself. The column reports its layout requests through onLayoutChanged so its owner can fit
 * again. revealCaretIn scrolls the focused field's caret into view, running any pending layouts
 * first.
 */
#include "note_scroll_area.h"

#include <QApplication>
#include <QLayout>
#include <QScrollBar>

namespace ondrel {

bool ReadingColumn::event(QEvent* e)
{
    // The base class handles the event first, so the layout has already run when the callback sees
    // it.
    const bool done = QWidget::event(e);
    if (e->type() == QEvent::LayoutRequest && onLayoutChanged)
        onLayoutChanged();
    return done;
}

CenteringHost::CenteringHost(ReadingColumn* column, QWidget* parent) : QWidget(parent), m_column(column)
{
    column->setParent(this);
}

QSize CenteringHost::sizeHint() const
{
    return {kReadingWidth, heightForWidth(kReadingWidth)};
}

int CenteringHost::heightForWidth(int w) const
{
    const int cw = columnWidth(w);
    // The column must have a layout. One without height-for-width gives its size-hint height at
    // any width.
    return m_column->layout()->hasHeightForWidth() ? m_column->layout()->totalHeightForWidth(cw)
                                                   : m_column->layout()->totalSizeHint().height();
}

void CenteringHost::relayout()
{
    // Re-places the column at the current size without waiting for a resize event.
    resizeEvent(nullptr);
}

void CenteringHost::resizeEvent(QResizeEvent*)
{
    const int cw = columnWidth(width());
    // For a 1000 px host, cw = min(952, 768) = 768, so x = (1000 − 768) / 2 = 116; the column
    // takes the host's full height.
    m_column->setGeometry((width() - cw) / 2, 0, cw, height());
}

int CenteringHost::columnWidth(int w) const
{
    // 48 px is left as margin. A column that is not full width is capped at 720 + 48 = 768: w =
    // 600 gives 552, and w = 1200 gives 768.
    return m_column->fullWidth ? std::max(0, w - 48) : std::min(w - 48, kReadingWidth + 48);
}

NoteScrollArea::NoteScrollArea(QWidget* parent) : QScrollArea(parent)
{
    // fit sizes the content itself, so it can be taller than the viewport.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Scrolled to the end, the page stays at its end as it grows: the rows there are measured only
    // once shown, and their guessed heights fall short, so the bar would leave the end out of view.
    QScrollBar* bar = verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { m_atEnd = bar->maximum() > 0 && value == bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (m_atEnd)
            bar->setValue(maximum);
    });
}

void NoteScrollArea::fit()
{
    QWidget* content = widget();
    if (!content)
        return;
    const int w = viewport()->width();
    // The page is never shorter than the viewport: with an 800 px viewport and content needing
    // 500, it is 800 tall.
    const QSize size(w, std::max(viewport()->height(), content->heightForWidth(w)));
    // An unchanged size sends no resize and starts no relayout.
    if (content->size() != size)
        content->resize(size);
}

bool NoteScrollArea::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::Resize)
        fit();
    return QScrollArea::viewportEvent(e);
}

void NoteScrollArea::revealCaret()
{
    revealCaretIn(this, [this] { fit(); });
}

void revealCaretIn(QScrollArea* area, const std::function<void()>& layout)
{
    QWidget* focus = QApplication::focusWidget();
    QWidget* content = area->widget();
    // Only a caret inside this area's content is revealed.
    if (!focus || !content || !content->isAncestorOf(focus))
        return;
    const QRect caret = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // A focus widget that reports no caret rectangle leaves the view where it is.
    if (caret.height() <= 0)
        return;
    // Revealed with a margin, checked with half of it, so a caret just revealed counts as shown.
    constexpr int kMargin = 24;
    QWidget* viewport = area->viewport();
    const QRect shown = viewport->rect().adjusted(0, kMargin / 2, 0, -kMargin / 2);
    if (shown.contains(QRect(focus->mapTo(viewport, caret.topLeft()), caret.size())))
        return;
    // Flushing the pending layout requests places the caret where the last keystroke's layout puts
    // it before its position is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (layout)
        layout();
    const QPoint at = focus->mapTo(content, caret.center());
    // The vertical margin is half the caret's height plus 24: a 20 px caret keeps 34 px of space
    // above and below its centre.
    area->ensureVisible(at.x(), at.y(), 0, caret.height() / 2 + kMargin);
}

} // namespace ondrel
