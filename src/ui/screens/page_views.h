#pragma once

#include "core/models/page_model.h"

class QString;
class QWidget;

namespace ondrel {

class PageView;
class WorkspaceProvider;

// Where the editor screen puts a page's view.
enum class PageFrame {
    column, // in the reading column, scrolling with the icon and title
    pane,   // under a fixed icon and title, filling the rest of the screen
    full,   // the whole area below the top bar, without the title
};

PageFrame frameFor(PageType type);

// The view for a page of `type`, or nullptr for a kind that shows nothing below its title.
PageView* makePageView(PageType type, WorkspaceProvider& provider, const QString& pageId, QWidget* parent);

} // namespace ondrel
