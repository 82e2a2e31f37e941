#include "editor_screen.h"
#include "board/board_content_widget.h"
#include "core/operations/block_operations.h"
#include "core/operations/page_operations.h"
#include "core/transfer/markdown_writer.h"
#include "overlay/toast.h"

#include "common/icon_picker.h"
#include "common/tone_button.h"
#include "core/providers/workspace_provider.h"
#include "loading_screen.h"
#include "note/block_editor_widget.h"
#include "note/block_text_edit.h"
#include "note/note_page_view.h"
#include "note_scroll_area.h"
#include "screens/page_views.h"
#include "shell/move_page_dialog.h"
#include "shell/page_type_dialog.h"
#include "shell/search_widget.h"
#include "shell/sidebar_toggle_button.h"
#include "shell/transfer_menu.h"
#include "theme/icons.h"
#include "utils/page_labels.h"
#include "utils/shown_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ondrel {

static_assert(EditorScreen::kReadingWidth == CenteringHost::kReadingWidth);

namespace {

// One entry of the breadcrumb: the page's emoji in colour, then its title on one line, cut with an
// ellipsis when the bar is too narrow. text() is the label as far as it can be shown.
class Crumb final : public QAbstractButton
{
public:
    Crumb(const QString& icon, const QString& title, bool current, QWidget* parent)
        : QAbstractButton(parent), m_icon(shownIcon(icon)), m_title(shownPrefix(title, kShownChars)), m_current(current)
    {
        setObjectName(QStringLiteral("crumb"));
        // The size hint measures the title: only as much of it as a top bar could ever show.
        if (m_title.size() < title.size())
            m_title += QChar(0x2026);
        // The button's own text is scanned whole for a mnemonic: it holds the shown part alone.
        setText(m_icon + QLatin1Char(' ') + m_title);
        setToolTip(plainToolTip(title));
        setFont(appFont(13, current ? QFont::DemiBold : QFont::Normal));
        setCursor(current ? Qt::ArrowCursor : Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        return {kPad * 2 + iconWidth() + fontMetrics().horizontalAdvance(m_title) + 1, 26};
    }
    QSize minimumSizeHint() const override { return {kPad * 2 + iconWidth() + 24, 26}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QRect r = rect().adjusted(kPad, 0, -kPad, 0);
        if (!m_icon.isEmpty()) {
            p.setFont(emojiFont(13));
            p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, m_icon);
            r.setLeft(r.left() + iconWidth());
        }
        p.setFont(font());
        const AppTheme& theme = AppTheme::of(this);
        p.setPen(m_current ? theme.primaryText : theme.secondaryText);
        p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, elidedLine(fontMetrics(), m_title, r.width()));
    }

private:
    static constexpr int kPad = 4;
    static constexpr qsizetype kShownChars = 300;
    int iconWidth() const
    {
        return m_icon.isEmpty() ? fontMetrics().horizontalAdvance(QLatin1Char(' '))
                                : QFontMetrics(emojiFont(13)).horizontalAdvance(m_icon + QLatin1Char(' '));
    }
    QString m_icon;
    QString m_title;
    bool m_current;
};

QToolButton* topBarButton(Glyph glyph, const QString& tip, const QString& name, QWidget* parent)
{
    auto* b = new ToneToolButton(Tone::ghost, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(30, 30);
    b->setIconSize(QSize(17, 17));
    b->setProperty("glyph", static_cast<int>(glyph));
    return b;
}

} // namespace

EditorScreen::EditorScreen(WorkspaceProvider& provider, std::function<void()> toggleSidebar, QWidget* parent)
    : QWidget(parent), m_provider(provider), m_toggleSidebar(std::move(toggleSidebar)),
      m_refresh(this, [this] { refresh(); }), m_topBar(new QWidget(this)), m_toggle(new SidebarToggleButton(m_topBar)),
      m_crumbs(new QWidget(m_topBar)), m_crumbsLayout(new QHBoxLayout(m_crumbs)), m_spinner(new Spinner(12, m_topBar)),
      m_savingText(new QLabel(QStringLiteral("저장 중..."), m_topBar)),
      m_favorite(topBarButton(Glyph::star, QStringLiteral("즐겨찾기"), QStringLiteral("favoriteButton"), m_topBar)),
      m_search(
          topBarButton(Glyph::search, QStringLiteral("검색 (Ctrl+P)"), QStringLiteral("topSearchButton"), m_topBar)),
      m_newPage(topBarButton(Glyph::plus, QStringLiteral("새 페이지"), QStringLiteral("newChildButton"), m_topBar)),
      m_pageMenuButton(
          topBarButton(Glyph::more, QStringLiteral("페이지 메뉴"), QStringLiteral("pageMenuButton"), m_topBar)),
      m_topLine(new QWidget(this)), m_body(new QStackedWidget(this)), m_empty(new QWidget(m_body)),
      m_noteScroll(new NoteScrollArea(m_body)), m_pane(new QWidget(m_body)), m_design(new QWidget(m_body)),
      m_icon(new ToneToolButton(Tone::plain, m_body)), m_title(new BlockTextEdit(BlockTextEdit::Keys::Plain, m_body))
{
    setObjectName(QStringLiteral("editorScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildTopBar();
    column->addWidget(m_topBar);
    m_topLine->setFixedHeight(1);
    column->addWidget(m_topLine);
    column->addWidget(m_body, 1);

    // Empty state.
    m_empty->setObjectName(QStringLiteral("editorEmpty"));
    auto* e = new QVBoxLayout(m_empty);
    e->addStretch();
    auto* logo = new LogoTile(80, m_empty);
    e->addWidget(logo, 0, Qt::AlignHCenter);
    e->addSpacing(18);
    auto* name = new QLabel(QStringLiteral("Ondrel"), m_empty);
    name->setObjectName(QStringLiteral("emptyName"));
    name->setFont(appFont(28, QFont::Bold));
    e->addWidget(name, 0, Qt::AlignHCenter);
    e->addSpacing(8);
    auto* line = new QLabel(QStringLiteral("사이드바에서 페이지를 선택하거나 새 페이지를 만드세요"), m_empty);
    line->setObjectName(QStringLiteral("emptyHint"));
    line->setFont(appFont(14));
    e->addWidget(line, 0, Qt::AlignHCenter);
    e->addSpacing(20);
    auto* create = new ToneButton(Tone::primary, m_empty);
    create->setText(QStringLiteral("＋  새 페이지 만들기"));
    create->setObjectName(QStringLiteral("emptyCreate"));
    create->setPadding(QMargins(18, 10, 18, 10));
    create->setRadius(8);
    create->setFont(appFont(14, QFont::Medium));
    connect(create, &QPushButton::clicked, this, [this] { askNewPage(false); });
    e->addWidget(create, 0, Qt::AlignHCenter);
    e->addStretch();
    m_body->addWidget(m_empty);

    // Icon and title, shared by the note and pane layouts.
    m_icon->setObjectName(QStringLiteral("pageIconButton"));
    m_icon->setAutoRaise(true);
    m_icon->setCursor(Qt::PointingHandCursor);
    m_icon->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_icon->setIconSize(QSize(kIconSize, kIconSize));
    connect(m_icon, &QToolButton::clicked, this, [this] {
        const QString id = m_provider.currentPageId();
        QPointer<EditorScreen> self(this);
        showIconPicker(this, [self, id](const QString& emoji) {
            if (self)
                updatePageIcon(self->m_provider, id, emoji);
        });
    });
    m_title->setObjectName(QStringLiteral("titleField"));
    m_title->setFont(appFont(34, QFont::Bold));
    m_title->document()->setDefaultFont(appFont(34, QFont::Bold));
    m_title->setPlaceholderText(QStringLiteral("제목 없음"));
    connect(m_title, &QTextEdit::textChanged, this, [this] {
        if (!m_syncing && !m_syncedPageId.isNull())
            updatePageTitle(m_provider, m_syncedPageId, m_title->toPlainText() + m_titleTail);
    });

    // Note layout: everything scrolls, in a reading column.
    // Parked until a layout takes them; a widget without a parent would become a window of its own.
    for (QWidget* w : {static_cast<QWidget*>(m_icon), static_cast<QWidget*>(m_title)})
        w->hide();
    m_noteColumn = new ReadingColumn(m_body);
    m_noteLayout = new QVBoxLayout(m_noteColumn);
    m_noteLayout->setContentsMargins(0, 40, 0, 120);
    m_noteLayout->setSpacing(4);
    m_noteHost = new CenteringHost(m_noteColumn, m_body);
    m_noteScroll->setObjectName(QStringLiteral("noteScroll"));
    m_noteScroll->setWidget(m_noteHost);
    NoteScrollArea* noteScroll = m_noteScroll;
    m_noteColumn->onLayoutChanged = [noteScroll] { noteScroll->scheduleFit(); };
    connect(QGuiApplication::inputMethod(), &QInputMethod::cursorRectangleChanged, noteScroll,
            [noteScroll] { noteScroll->scheduleRevealCaret(); });
    m_noteScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }") +
                                QString::fromLatin1(kThinScrollBarStyle));
    m_noteScroll->viewport()->setAutoFillBackground(false);
    m_noteHost->setAutoFillBackground(false);
    m_noteLayout->addSpacing(8);
    m_noteLayout->addStretch(); // the note's view goes above it
    m_body->addWidget(m_noteScroll);

    // Board and ERD layout: a fixed header over the page's view.
    m_pane->setObjectName(QStringLiteral("paneLayout"));
    auto* pane = new QVBoxLayout(m_pane);
    pane->setContentsMargins(0, 24, 0, 0);
    pane->setSpacing(4);
    m_paneHeader = new QVBoxLayout;
    m_paneHeader->setContentsMargins(48, 0, 48, 0);
    pane->addLayout(m_paneHeader);
    // The view reaches the window's right edge, where it scrolls; its own margins line it up with
    // the title.
    auto* paneBody = new QWidget(m_pane);
    paneBody->setObjectName(QStringLiteral("paneBody"));
    m_paneBody = new QVBoxLayout(paneBody);
    m_paneBody->setContentsMargins(24, 0, 0, 0);
    pane->addWidget(paneBody, 1);
    m_body->addWidget(m_pane);

    m_design->setObjectName(QStringLiteral("designLayout"));
    (new QVBoxLayout(m_design))->setContentsMargins(0, 0, 0, 0);
    m_body->addWidget(m_design);

    // What is shown, and where: everything again. A page's record: its title, icon and star, and the
    // breadcrumb entries that name it. The view follows its own page's blocks.
    for (auto signal :
         {&WorkspaceProvider::reset, &WorkspaceProvider::currentPageChanged, &WorkspaceProvider::pageTreeChanged})
        connect(&m_provider, signal, this, [this] { m_refresh.schedule(); });
    connect(&m_provider, &WorkspaceProvider::pageChanged, this, [this](const QString& id) {
        if (m_crumbIds.contains(id))
            m_refresh.schedule();
    });
    connect(&m_provider, &WorkspaceProvider::saveStateChanged, this, &EditorScreen::showSaveState);
    // An undo that switches to another page announces what it put back before this screen makes the
    // page's view (on its next refresh): the view is told when it is made.
    connect(&m_provider, &WorkspaceProvider::blocksRestored, this,
            [this](const QStringList& ids) { m_restoredBlocks = ids; });
    followTheme(this, [this](const AppTheme& theme) { applyTheme(theme); });
    refresh();
}

void EditorScreen::buildTopBar()
{
    m_topBar->setObjectName(QStringLiteral("editorTopBar"));
    m_topBar->setFixedHeight(44);
    auto* row = new QHBoxLayout(m_topBar);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(6);
    connect(m_toggle, &SidebarToggleButton::clicked, this, [this] { m_toggleSidebar(); });
    row->addWidget(m_toggle);
    row->addSpacing(4);
    m_crumbs->setObjectName(QStringLiteral("breadcrumb"));
    m_crumbsLayout->setContentsMargins(0, 0, 0, 0);
    m_crumbsLayout->setSpacing(4);
    // The breadcrumb takes what the bar can spare and its entries cut their titles to fit.
    m_crumbs->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    m_crumbs->setMinimumWidth(40);
    row->addWidget(m_crumbs, 1);
    row->addStretch(0);
    row->addWidget(m_spinner);
    m_savingText->setObjectName(QStringLiteral("savingText"));
    m_savingText->setFont(appFont(12));
    row->addWidget(m_savingText);
    row->addSpacing(6);
    row->addWidget(m_favorite);
    row->addWidget(m_search);
    row->addWidget(m_newPage);
    row->addWidget(m_pageMenuButton);
    connect(m_favorite, &QToolButton::clicked, this,
            [this] { toggleFavorite(m_provider, m_provider.currentPageId()); });
    connect(m_search, &QToolButton::clicked, this, [this] { SearchWidget::open(m_provider, this); });
    connect(m_newPage, &QToolButton::clicked, this, [this] { askNewPage(true); });
    connect(m_pageMenuButton, &QToolButton::clicked, this, &EditorScreen::showPageMenu);
}

void EditorScreen::showPageMenu()
{
    const QString id = m_provider.currentPageId();
    if (!m_provider.currentPage())
        return;
    const AppTheme& theme = AppTheme::of(this);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("editorPageMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(menuStyleSheet(theme));
    QAction* move = menu->addAction(glyphIcon(Glyph::accountTree, 16, theme.icon), QStringLiteral("이동..."));
    move->setObjectName(QStringLiteral("moveAction"));
    // The picker opens once the menu has closed.
    connect(move, &QAction::triggered, this, [this, id] {
        QTimer::singleShot(0, this, [this, id] {
            QPointer<EditorScreen> self(this);
            MovePageDialog::open(m_provider, id, this, [self, id] {
                if (self)
                    emit self->revealRequested(id);
            });
        });
    });
    addExportMenu(menu, m_provider, this, id);
    if (m_provider.currentPage()->pageType == PageType::note) {
        QAction* copy = menu->addAction(glyphIcon(Glyph::copy, 16, theme.icon), QStringLiteral("Markdown으로 복사"));
        copy->setObjectName(QStringLiteral("copyMarkdownAction"));
        connect(copy, &QAction::triggered, this, [this, id] { copyPageAsMarkdown(id); });
    }
    menu->popup(m_pageMenuButton->mapToGlobal(
        QPoint(m_pageMenuButton->width() - menu->sizeHint().width(), m_pageMenuButton->height())));
}

void EditorScreen::copyPageAsMarkdown(const QString& pageId)
{
    const PageModel* page = m_provider.store().pages.find(pageId);
    if (!page)
        return;
    QList<BlockModel> blocks;
    for (const QString& id : page->blockIds)
        if (const auto block = findBlock(m_provider.store(), id))
            blocks << *block;
    auto* data = new QMimeData;
    data->setText(blocksToPlainText(blocks));
    data->setData(QStringLiteral("text/markdown"), blocksToMarkdown(blocks).toUtf8());
    QGuiApplication::clipboard()->setMimeData(data);
    showTopRightToast(this, QStringLiteral("Markdown으로 복사했습니다"), QStringLiteral("복사 완료"), 1000);
}

void EditorScreen::setSidebarVisible(bool visible)
{
    m_toggle->setSidebarVisible(visible);
}

void EditorScreen::applyTheme(const AppTheme& theme)
{
    setFillColor(m_topLine, theme.divider);
    setTextColor(m_savingText, theme.secondaryText);
    m_search->setIcon(glyphIcon(Glyph::search, 17, theme.icon));
    m_newPage->setIcon(glyphIcon(Glyph::plus, 17, theme.icon));
    m_pageMenuButton->setIcon(glyphIcon(Glyph::more, 17, theme.icon));
    // A style sheet, not only the palette: the title moves between the note and pane layouts, and a
    // move under another styled parent gives a widget back the palette it had when last styled.
    m_title->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; color: %1; }")
                               .arg(theme.primaryText.name()));
    QPalette p = m_title->palette();
    p.setColor(QPalette::PlaceholderText, theme.hint);
    p.setColor(QPalette::Text, theme.primaryText);
    m_title->setPalette(p);
    setTextColor(m_empty->findChild<QLabel*>(QStringLiteral("emptyHint")), theme.secondaryText);
    refresh();
}

void EditorScreen::showSaveState()
{
    const bool saving = m_provider.isSaving() && m_provider.currentPage();
    m_spinner->setVisible(saving);
    m_savingText->setVisible(saving);
}

void EditorScreen::refresh()
{
    // Any view shown when they were put back has heard of them itself.
    const auto forget = qScopeGuard([this] { m_restoredBlocks.clear(); });
    const PageModel* page = m_provider.currentPage();
    showSaveState();
    for (QWidget* w :
         {static_cast<QWidget*>(m_crumbs), static_cast<QWidget*>(m_favorite), static_cast<QWidget*>(m_search),
          static_cast<QWidget*>(m_newPage), static_cast<QWidget*>(m_pageMenuButton)})
        w->setVisible(page != nullptr);
    if (!page) {
        m_syncedPageId = QString();
        m_crumbIds.clear();
        showLayout(Layout::empty);
        return;
    }
    syncTitle(*page);
    rebuildBreadcrumb(*page);
    const AppTheme& theme = AppTheme::of(this);
    m_favorite->setIcon(glyphIcon(page->isFavorite ? Glyph::starFilled : Glyph::star, 17,
                                  page->isFavorite ? theme.favorite : theme.icon));
    m_favorite->setToolTip(page->isFavorite ? QStringLiteral("즐겨찾기 해제") : QStringLiteral("즐겨찾기"));
    m_icon->setVisible(page->icon.has_value());
    const QString icon = page->icon ? shownIcon(page->icon->value) : QString();
    if (icon != m_icon->text()) {
        m_icon->setText(icon); // for accessibility; the picture is what shows
        m_icon->setIcon(emojiIcon(icon, kIconSize));
    }

    showView(*page);
}

void EditorScreen::showView(const PageModel& page)
{
    const PageFrame frame = frameFor(page.pageType);
    if (!m_view || m_view->pageId() != page.id) {
        // Another page opens at its top, not at the place the last one was scrolled to.
        m_noteScroll->verticalScrollBar()->setValue(0);
        // A view of the same kind may show the new page in place; otherwise the page gets a new one.
        if (!(m_view && m_viewType == page.pageType && m_view->showPage(page.id))) {
            delete m_view;
            m_view = makePageView(page.pageType, m_provider, page.id, m_body);
            m_viewType = page.pageType;
            if (m_view) {
                QBoxLayout* host = frame == PageFrame::column ? m_noteLayout
                                   : frame == PageFrame::pane ? m_paneBody
                                                              : static_cast<QBoxLayout*>(m_design->layout());
                // In the reading column the view goes above the closing stretch.
                host->insertWidget(frame == PageFrame::column ? host->count() - 1 : host->count(), m_view,
                                   frame == PageFrame::column ? 0 : 1);
                m_view->show();
            }
        }
        if (auto* board = qobject_cast<BoardContentWidget*>(m_view))
            board->revealBlocks(m_restoredBlocks);
    }
    switch (frame) {
    case PageFrame::column:
        showLayout(Layout::note);
        m_noteColumn->fullWidth = page.isFullWidth;
        m_noteScroll->fit();
        m_noteHost->relayout();
        break;
    case PageFrame::pane: showLayout(Layout::pane); break;
    case PageFrame::full: showLayout(Layout::design); break;
    }
}

void EditorScreen::showLayout(Layout layout)
{
    // The icon and title move between the note column and the pane header; each layout keeps its
    // other rows, so only they are inserted, at the top, when the kind of page changes.
    if (layout == Layout::note && m_layout != Layout::note) {
        m_noteLayout->insertWidget(0, m_icon, 0, Qt::AlignLeft);
        m_noteLayout->insertWidget(1, m_title);
        // Icon and title line up with the block texts, right of the 48 px handles.
        m_title->setPadding(48, 0, 0, 0);
        m_icon->setPadding(QMargins(48, 0, 0, 0));
    } else if (layout == Layout::pane && m_layout != Layout::pane) {
        m_paneHeader->insertWidget(0, m_icon, 0, Qt::AlignLeft);
        m_paneHeader->insertWidget(1, m_title);
        m_title->setPadding(0, 0, 0, 0);
        m_icon->setPadding(QMargins());
    }
    if (layout == Layout::note || layout == Layout::pane)
        m_title->show();
    m_layout = layout;
    QWidget* target = layout == Layout::empty  ? m_empty
                      : layout == Layout::note ? static_cast<QWidget*>(m_noteScroll)
                      : layout == Layout::pane ? m_pane
                                               : m_design;
    m_body->setCurrentWidget(target);
    // A page's layout takes the keyboard when it is first shown, unless the focus is somewhere that
    // still shows (the sidebar, a dialog); otherwise a field hidden by the switch would take the
    // focus with it and the window's shortcuts would stop answering.
    const QString shownPage = layout == Layout::empty ? QString() : m_provider.currentPageId();
    if (shownPage != m_focusedPageId && layout != Layout::empty) {
        m_focusedPageId = shownPage;
        QWidget* focus = QApplication::focusWidget();
        // A container above this screen (the main screen after a start) holds no place of its own.
        if (!focus || !focus->isVisible() || focus == window() || focus->isAncestorOf(this) ||
            (m_body->isAncestorOf(focus) && !target->isAncestorOf(focus))) {
            // The note's scroll area takes the keys it does not use (Page Down and the like); other
            // kinds of page say where the keyboard goes.
            if (m_view && layout != Layout::note)
                m_view->takeFocus();
            else
                target->setFocus(Qt::OtherFocusReason);
        }
    }
}

void EditorScreen::syncTitle(const PageModel& page)
{
    // A change of page copies the title in, and so does a title changed elsewhere (an undo) while
    // the field is not being typed in; a refresh caused by typing never moves the caret.
    if (page.id == m_syncedPageId &&
        (m_title->hasFocus() || holdsText(m_title->toPlainText(), m_titleTail, page.title)))
        return;
    m_syncedPageId = page.id;
    // The field holds the head of a long title and the tail is put back after it on every edit:
    // laying out a whole 100,000-character title takes seconds, and the field could not show it anyway.
    EditedText title = splitForEditing(page.title, kTitleChars);
    m_titleTail = title.tail;
    m_syncing = true;
    m_title->setPlainText(title.head);
    m_syncing = false;
}

void EditorScreen::rebuildBreadcrumb(const PageModel& page)
{
    QList<const PageModel*> chain{&page};
    QSet<QString> seen{page.id};
    while (chain.first()->parentId) {
        const PageModel* parent = m_provider.store().pages.find(*chain.first()->parentId);
        if (!parent || seen.contains(parent->id))
            break;
        seen.insert(parent->id);
        chain.prepend(parent);
    }
    m_crumbIds.clear();
    for (const PageModel* p : chain)
        m_crumbIds << p->id;
    while (QLayoutItem* item = m_crumbsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const AppTheme& theme = AppTheme::of(this);
    auto addChevron = [&] {
        auto* chevron = new QLabel(m_crumbs);
        chevron->setPixmap(glyphPixmap(Glyph::chevronRight, 12, theme.secondaryText, devicePixelRatioF()));
        m_crumbsLayout->addWidget(chevron);
    };
    // A deep page shows its top page, "…" and its nearest ancestors; the others are in the "…" menu.
    const qsizetype hiddenFrom = chain.size() > kMostCrumbs ? 1 : chain.size();
    const qsizetype hiddenTo = chain.size() > kMostCrumbs ? chain.size() - (kMostCrumbs - 1) : chain.size();
    for (qsizetype i = 0; i < chain.size(); ++i) {
        if (i == hiddenFrom) {
            addChevron();
            auto* more = new QToolButton(m_crumbs);
            more->setObjectName(QStringLiteral("crumbMore"));
            more->setText(QString(QChar(0x2026)));
            more->setAutoRaise(true);
            more->setFocusPolicy(Qt::NoFocus);
            more->setToolTip(QStringLiteral("상위 페이지 %1개").arg(hiddenTo - hiddenFrom));
            const QStringList ids = m_crumbIds.mid(hiddenFrom, hiddenTo - hiddenFrom);
            connect(more, &QToolButton::clicked, this, [this, more, ids] { showHiddenCrumbs(more, ids); });
            m_crumbsLayout->addWidget(more);
            i = hiddenTo - 1;
            continue;
        }
        const PageModel* p = chain[i];
        if (i > 0)
            addChevron();
        const bool last = i == chain.size() - 1;
        auto* crumb = new Crumb(p->icon ? p->icon->value : QString(), pageTitleLabel(p->title), last, m_crumbs);
        if (!last) {
            const QString id = p->id;
            connect(crumb, &QAbstractButton::clicked, this, [this, id] { openAncestor(id); });
        }
        m_crumbsLayout->addWidget(crumb);
    }
}

void EditorScreen::openAncestor(const QString& pageId)
{
    m_provider.navigateToPage(pageId);
    if (m_provider.currentPageId() == pageId)
        emit revealRequested(pageId);
}

void EditorScreen::showHiddenCrumbs(QWidget* anchor, const QStringList& ids)
{
    // The menu is made when asked for: a page thousands of levels deep would otherwise make an entry
    // per ancestor each time it is shown.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Scrolled in one column: thousands of entries would otherwise fill the screen with columns.
    menu->setStyleSheet(menuStyleSheet(AppTheme::of(this)) + QStringLiteral(" QMenu { menu-scrollable: 1; }"));
    for (const QString& id : ids) {
        const PageModel* p = m_provider.store().pages.find(id);
        if (!p)
            continue;
        const QString icon = shownIcon(p->icon ? p->icon->value : QString());
        // An action's text is read for mnemonics: "&" is doubled so a title shows as it is.
        const QString title = elidedLine(menu->fontMetrics(), shownPrefix(pageTitleLabel(p->title), 300), 360);
        QString label = (icon.isEmpty() ? title : icon + QLatin1Char(' ') + title);
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        menu->addAction(label, this, [this, id] { openAncestor(id); });
    }
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

QStringList EditorScreen::breadcrumb() const
{
    QStringList out;
    for (QAbstractButton* b : m_crumbs->findChildren<QAbstractButton*>(QStringLiteral("crumb")))
        out << b->text();
    return out;
}

BlockEditorWidget* EditorScreen::blockEditor() const
{
    const auto* note = qobject_cast<NotePageView*>(m_view);
    return note ? note->blocks() : nullptr;
}

int EditorScreen::contentWidth() const
{
    return m_noteColumn->width();
}

void EditorScreen::askNewPage(bool asChild)
{
    const QString parentId = asChild ? m_provider.currentPageId() : QString();
    QPointer<EditorScreen> self(this);
    showPageTypeDialog(this, [self, parentId](std::optional<PageType> type) {
        if (self && type)
            createPage(self->m_provider, *type, parentId);
    });
}

} // namespace ondrel
