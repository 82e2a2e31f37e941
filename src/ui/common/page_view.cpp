/*
 * By default a view cannot switch pages in place: only its own page is accepted.
 */
#include "common/page_view.h"

namespace ondrel {

PageView::PageView(WorkspaceProvider& provider, const QString& pageId, QWidget* parent)
    : QWidget(parent), m_provider(provider), m_pageId(pageId)
{
}

bool PageView::showPage(const QString& pageId)
{
    return pageId == m_pageId;
}

} // namespace ondrel
