/*
 * Decides how each kind of page is framed and builds the view for it. frameFor maps a PageType to
 * a Frame: notes in a column, boards and ERDs in a pane, designs full. makePageView looks the type
 * up in a table of makers and returns a new view parented to the given widget. The base showPage
 * only accepts the page the view was built for.
 */
#include "page_view.h"

#include "board/board_content_widget.h"
#include "design/design_content_widget.h"
#include "erd/erd_content_widget.h"
#include "note_page_view.h"

#include <functional>
#include <map>

namespace ondrel {

PageView::Frame PageView::frameFor(PageType type)
{
    switch (type) {
    case PageType::note: return Frame::column;
    case PageType::board:
    case PageType::erd: return Frame::pane;
    case PageType::design: return Frame::full;
    }
    // Reached only for a value outside the named cases, which falls back to the note column.
    return Frame::column;
}

PageView::PageView(WorkspaceProvider& provider, const QString& pageId, QWidget* parent)
    : QWidget(parent), m_provider(provider), m_pageId(pageId)
{
}

bool PageView::showPage(const QString& pageId)
{
    // Any other id returns false, so the caller must build a new view for that page.
    return pageId == m_pageId;
}

PageView* makePageView(PageType type, WorkspaceProvider& provider, const QString& pageId, QWidget* parent)
{
    using Maker = std::function<PageView*(WorkspaceProvider&, const QString&, QWidget*)>;
    // One entry per kind of page that has a view of its own.
    static const std::map<PageType, Maker> makers{
        {PageType::note,
         [](WorkspaceProvider& p, const QString& id, QWidget* parent) -> PageView* {
             return new NotePageView(p, id, parent);
         }},
        {PageType::board,
         [](WorkspaceProvider& p, const QString& id, QWidget* parent) -> PageView* {
             return new BoardContentWidget(p, id, parent);
         }},
        {PageType::design,
         [](WorkspaceProvider& p, const QString& id, QWidget* parent) -> PageView* {
             return new DesignContentWidget(p, id, parent);
         }},
        {PageType::erd,
         [](WorkspaceProvider& p, const QString& id, QWidget* parent) -> PageView* {
             return new ErdContentWidget(p, id, parent);
         }},
    };
    const auto it = makers.find(type);
    // A type with no entry in the table gives null rather than a view.
    return it == makers.end() ? nullptr : it->second(provider, pageId, parent);
}

} // namespace ondrel
