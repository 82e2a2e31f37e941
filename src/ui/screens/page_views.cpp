/*
 * Maps each PageType to where the editor puts its view and to a function that makes that view,
 * through a constexpr table that is searched from the top. frameFor and makePageView look up the
 * same entry. A type missing from the table gets the column frame and no view.
 */
#include "screens/page_views.h"

#include "board/board_content_widget.h"
#include "design/design_content_widget.h"
#include "erd/erd_content_widget.h"
#include "note/note_page_view.h"

#include <array>

namespace ondrel {

namespace {

using Maker = PageView* (*)(WorkspaceProvider&, const QString&, QWidget*);

// Each instantiation is an ordinary function, so the table can hold plain function pointers; the
// view is created with `parent` as its parent.
template <typename View> PageView* make(WorkspaceProvider& provider, const QString& pageId, QWidget* parent)
{
    return new View(provider, pageId, parent);
}

struct PageKind
{
    PageType type;
    PageFrame frame;
    Maker maker;
};

// One entry per kind of page: where its view goes and how it is made.
constexpr std::array kPageKinds{
    PageKind{PageType::note, PageFrame::column, &make<NotePageView>},
    PageKind{PageType::board, PageFrame::pane, &make<BoardContentWidget>},
    PageKind{PageType::erd, PageFrame::pane, &make<ErdContentWidget>},
    PageKind{PageType::design, PageFrame::full, &make<DesignContentWidget>},
};

const PageKind* kindOf(PageType type)
{
    for (const PageKind& kind : kPageKinds) {
        // The first entry with a matching type wins.
        if (kind.type == type)
            return &kind;
    }
    return nullptr;
}

} // namespace

PageFrame frameFor(PageType type)
{
    const PageKind* kind = kindOf(type);
    // An unknown type falls back to the reading column.
    return kind ? kind->frame : PageFrame::column;
}

PageView* makePageView(PageType type, WorkspaceProvider& provider, const QString& pageId, QWidget* parent)
{
    const PageKind* kind = kindOf(type);
    // An unknown type makes no view and returns nullptr.
    return kind ? kind->maker(provider, pageId, parent) : nullptr;
}

} // namespace ondrel
