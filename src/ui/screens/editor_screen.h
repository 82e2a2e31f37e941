#pragma once

#include "common/tone_button.h"
#include "core/models/page_model.h"
#include "theme/app_theme.h"
#include "utils/coalesced_refresh.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace ondrel {

class BlockEditorWidget;
class BlockTextEdit;
class CenteringHost;
class NoteScrollArea;
class PageView;
class ReadingColumn;
class SidebarToggleButton;
class Spinner;
class WorkspaceProvider;

// The current page: a top bar (sidebar toggle, breadcrumb, saving state, favourite, search, new child
// page, the page's menu), the page's icon and title, and its PageView in the frame its kind asks for; or an empty
// state when no page is open.
class EditorScreen final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kReadingWidth = 720;
    static constexpr int kIconSize = 64; // the page icon: a 52 px emoji with its margins
    // How much of a long title the title field holds and lays out; the rest stays as stored.
    static constexpr qsizetype kTitleChars = 1000;
    // The most entries the breadcrumb shows; a deeper page folds its middle ancestors into "…".
    static constexpr qsizetype kMostCrumbs = 5;

    EditorScreen(WorkspaceProvider& provider, std::function<void()> toggleSidebar, QWidget* parent = nullptr);

    void setSidebarVisible(bool visible);
    void refresh();

    BlockTextEdit* titleField() const { return m_title; }
    PageView* pageView() const { return m_view; }
    // The note page's blocks, when a note page is shown.
    BlockEditorWidget* blockEditor() const;
    QStringList breadcrumb() const;
    enum class Layout { empty, note, pane, design };
    Layout layoutShown() const { return m_layout; }
    int contentWidth() const;

signals:
    // A page was opened from the breadcrumb, or moved by the page menu's picker: its row should show.
    void revealRequested(const QString& pageId);

private:
    void buildTopBar();
    void applyTheme(const AppTheme& theme);
    void showSaveState();
    void rebuildBreadcrumb(const PageModel& page);
    // The ancestors the breadcrumb leaves out, as a menu under `anchor`.
    void openAncestor(const QString& pageId);
    void showHiddenCrumbs(QWidget* anchor, const QStringList& ids);
    void showView(const PageModel& page);
    void showLayout(Layout layout);
    void syncTitle(const PageModel& page);
    void askNewPage(bool asChild);
    void showPageMenu();
    // The page's blocks on the clipboard, as Markdown and as plain text.
    void copyPageAsMarkdown(const QString& pageId);

    WorkspaceProvider& m_provider;
    std::function<void()> m_toggleSidebar;
    CoalescedRefresh m_refresh;
    QStringList m_restoredBlocks; // put back by an undo since the last refresh
    bool m_syncing = false;
    QString m_syncedPageId;
    QString m_titleTail;     // what the title field does not hold of a long title, kept as stored
    QString m_focusedPageId; // the page whose layout last took the focus
    QStringList m_crumbIds;  // the pages the breadcrumb shows
    Layout m_layout = Layout::empty;

    QWidget* m_topBar;
    SidebarToggleButton* m_toggle;
    QWidget* m_crumbs;
    QHBoxLayout* m_crumbsLayout;
    Spinner* m_spinner;
    QLabel* m_savingText;
    QToolButton* m_favorite;
    QToolButton* m_search;
    QToolButton* m_newPage;
    QToolButton* m_pageMenuButton;
    QWidget* m_topLine;

    QStackedWidget* m_body;
    QWidget* m_empty;
    NoteScrollArea* m_noteScroll;
    ReadingColumn* m_noteColumn;
    CenteringHost* m_noteHost;
    QVBoxLayout* m_noteLayout;
    QWidget* m_pane;
    QVBoxLayout* m_paneHeader;
    QVBoxLayout* m_paneBody;
    QWidget* m_design;

    ToneToolButton* m_icon;
    BlockTextEdit* m_title;
    PageView* m_view = nullptr;
    PageType m_viewType = PageType::note;
};

} // namespace ondrel
