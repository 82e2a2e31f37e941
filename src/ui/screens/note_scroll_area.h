#pragma once

#include "utils/coalesced_refresh.h"

#include <QScrollArea>

#include <functional>

namespace ondrel {

// The column of a note page: at most the reading width and centred, or the whole width for a
// full-width page.
class ReadingColumn final : public QWidget
{
public:
    using QWidget::QWidget;
    bool fullWidth = false;
    // Called once the column's layout has run again because something inside asked for another size.
    std::function<void()> onLayoutChanged;

protected:
    bool event(QEvent* e) override;
};

// Centres the reading column and is exactly as tall as the column needs at its width, so the note
// scroll area can make the whole page scroll.
class CenteringHost final : public QWidget
{
public:
    static constexpr int kReadingWidth = 720;

    CenteringHost(ReadingColumn* column, QWidget* parent);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    void relayout();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int columnWidth(int w) const;
    ReadingColumn* m_column;
};

// Scrolls `area` so the text caret of the focused field inside it is visible; `layout` runs first
// when it must scroll, for layouts the scroll area does not keep up itself. A caret in view stays.
void revealCaretIn(QScrollArea* area, const std::function<void()>& layout = {});

// The note page's scroll area. The page is laid out at the viewport's width and as tall as its
// content needs, never shorter than the viewport; the caret is kept in view while typing and moving.
class NoteScrollArea final : public QScrollArea
{
public:
    explicit NoteScrollArea(QWidget* parent);

    // Many layout requests in one turn of the event loop (a batch of new rows) make one fit.
    void scheduleFit() { m_fit.schedule(); }
    void fit();
    // Scrolls so the text caret of the focused field inside the page is visible, once the layouts
    // that the last keystroke asked for have run. Most keystrokes leave the caret in view: then
    // nothing is laid out or scrolled.
    void scheduleRevealCaret() { m_reveal.schedule(); }

protected:
    bool viewportEvent(QEvent* e) override;

private:
    void revealCaret();

    CoalescedRefresh m_fit{this, [this] { fit(); }};
    CoalescedRefresh m_reveal{this, [this] { revealCaret(); }};
    bool m_atEnd = false; // scrolled to the end of a page taller than the viewport
};

} // namespace ondrel
