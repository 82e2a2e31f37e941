#pragma once

#include <QWidget>

namespace ondrel {

class WorkspaceProvider;

// What the editor screen shows of a page below its icon and title, one kind of view per page kind.
// A view is made for one page and follows the document by itself: it connects to the provider's
// narrow signals for its page, and restyles itself with followTheme().
class PageView : public QWidget
{
    Q_OBJECT
public:
    PageView(WorkspaceProvider& provider, const QString& pageId, QWidget* parent);
    const QString& pageId() const { return m_pageId; }
    // Shows another page of the same kind in place, keeping what the view holds for its life (undo
    // histories); a view that cannot says false and is made again.
    virtual bool showPage(const QString& pageId);
    // Gives the keyboard to the view when its page is first shown.
    virtual void takeFocus() { setFocus(Qt::OtherFocusReason); }

protected:
    WorkspaceProvider& m_provider;
    QString m_pageId;
};

} // namespace ondrel
