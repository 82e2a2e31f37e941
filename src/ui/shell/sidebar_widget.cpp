#include "shell/sidebar_widget.h"

#include "common/confirm_dialog.h"
#include "common/ime_line_edit.h"
#include "core/operations/page_operations.h"
#include "core/providers/workspace_provider.h"
#include "overlay/toast.h"
#include "screens/loading_screen.h"
#include "shell/history_actions.h"
#include "shell/page_type_dialog.h"
#include "shell/search_widget.h"
#include "shell/settings_dialog.h"
#include "shell/sidebar_rows.h"
#include "sidebar_theme.h"
#include "utils/error_text.h"
#include "utils/shown_text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <utility>

namespace ondrel {

namespace {

// The logo asset with rounded corners, or the gradient tile when it cannot be loaded.
QWidget* makeLogo(QWidget* parent)
{
    const QPixmap source(QStringLiteral(":/icon/app_icon.png"));
    if (source.isNull())
        return new LogoTile(24, parent);
    const qreal dpr = parent->devicePixelRatioF();
    QPixmap rounded(QSize(24, 24) * dpr);
    rounded.setDevicePixelRatio(dpr);
    rounded.fill(Qt::transparent);
    QPainter p(&rounded);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, 24, 24), 6, 6);
    p.setClipPath(clip);
    p.drawPixmap(QRectF(0, 0, 24, 24), source, source.rect());
    p.end();
    auto* logo = new QLabel(parent);
    logo->setPixmap(rounded);
    logo->setFixedSize(24, 24);
    return logo;
}

} // namespace

SidebarWidget::SidebarWidget(WorkspaceProvider& provider, QWidget* parent)
    : QWidget(parent), m_provider(provider), m_colors(SidebarTheme::of(AppTheme::light())),
      m_refresh(this, [this] { refresh(); }), m_header(new QWidget(this)), m_nameStack(new QStackedWidget(m_header)),
      m_name(new QLabel(m_header)), m_pencil(new QLabel(m_header)), m_nameField(new ImeLineEdit(m_header)),
      m_scroll(new QScrollArea(this)), m_bottom(new BottomDropdownButton(this))
{
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(2);

    // Workspace header: logo, then the name (a tap edits it).
    m_header->setObjectName(QStringLiteral("workspaceHeader"));
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->installEventFilter(this);
    m_header->setFixedHeight(40);
    auto* head = new QHBoxLayout(m_header);
    head->setContentsMargins(14, 4, 12, 4);
    head->setSpacing(10);
    head->addWidget(makeLogo(m_header));
    auto* showing = new QWidget(m_nameStack);
    auto* showingRow = new QHBoxLayout(showing);
    showingRow->setContentsMargins(0, 0, 0, 0);
    showingRow->setSpacing(6);
    m_name->setObjectName(QStringLiteral("workspaceName"));
    m_name->setFont(appFont(14, QFont::DemiBold));
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_name->setTextFormat(Qt::PlainText);
    m_name->installEventFilter(this);
    showingRow->addWidget(m_name, 1);
    showingRow->addWidget(m_pencil);
    m_nameStack->addWidget(showing);
    m_nameField->setObjectName(QStringLiteral("workspaceNameField"));
    m_nameField->setFont(appFont(14, QFont::DemiBold));
    connect(m_nameField, &QLineEdit::returnPressed, this, &SidebarWidget::commitName);
    m_nameField->installEventFilter(this);
    m_nameStack->addWidget(m_nameField);
    head->addWidget(m_nameStack, 1);
    column->addWidget(m_header);
    column->addSpacing(4);

    m_actions = new QWidget(this);
    m_actions->setObjectName(QStringLiteral("sidebarActions"));
    new QVBoxLayout(m_actions);
    m_actions->layout()->setContentsMargins(0, 0, 0, 0);
    m_actions->layout()->setSpacing(1);
    column->addWidget(m_actions);
    column->addSpacing(8);
    rebuildActions();

    m_scroll->setObjectName(QStringLiteral("sidebarScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }") +
                            QString::fromLatin1(kThinScrollBarStyle));
    column->addWidget(m_scroll, 1);

    auto* divider = new QWidget(this);
    divider->setObjectName(QStringLiteral("bottomDivider"));
    divider->setFixedHeight(1);
    column->addWidget(divider);
    connect(m_bottom, &QAbstractButton::clicked, this, &SidebarWidget::openBottomMenu);
    column->addWidget(m_bottom);

    // The tree's shape or what is shown: the whole panel again (rows that stay are kept). One page's
    // record: its rows only. Saving: the indicator only.
    for (auto signal : {&WorkspaceProvider::reset, &WorkspaceProvider::pageTreeChanged,
                        &WorkspaceProvider::currentPageChanged, &WorkspaceProvider::settingsChanged})
        connect(&m_provider, signal, this, [this] { m_refresh.schedule(); });
    connect(&m_provider, &WorkspaceProvider::pageChanged, this, &SidebarWidget::updatePageRows);
    connect(&m_provider, &WorkspaceProvider::saveStateChanged, this, &SidebarWidget::showSaveState);
    followTheme(this, [this](const AppTheme& theme) { applyTheme(theme); });
    refresh();
}

void SidebarWidget::applyTheme(const AppTheme& theme)
{
    m_colors = SidebarTheme::of(theme);
    setTextColor(m_name, m_colors.text);
    m_pencil->setPixmap(glyphPixmap(Glyph::pencil, 12, m_colors.secondaryText, devicePixelRatioF()));
    m_nameField->setStyleSheet(
        QStringLiteral("QLineEdit { color: %1; background: %2; border: 1px solid %3;"
                       " border-radius: 5px; padding: 2px 6px; } QLineEdit:focus { border: 1.5px solid %4; }")
            .arg(m_colors.text.name(), cssColor(m_colors.fieldBg), cssColor(theme.accentOutline),
                 cssColor(theme.accent)));
    setFillColor(findChild<QWidget*>(QStringLiteral("bottomDivider")), m_colors.divider);
    // Rows take their colours when built: make them again in the new ones.
    rebuildActions();
    m_treeSignature.clear(); // every row again, in the new colours
    if (m_treeRows)
        m_treeRows->clear();
    rebuildTree();
    update();
}

void SidebarWidget::rebuildActions()
{
    auto* layout = static_cast<QVBoxLayout*>(m_actions->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto* search = new SidebarButton(Glyph::search, QStringLiteral("검색"), 18, m_actions);
    search->setObjectName(QStringLiteral("searchButton"));
    connect(search, &QAbstractButton::clicked, this, [this] { SearchWidget::open(m_provider, this); });
    auto* home = new SidebarButton(Glyph::home, QStringLiteral("홈"), 18, m_actions);
    home->setObjectName(QStringLiteral("homeButton"));
    connect(home, &QAbstractButton::clicked, this, [this] {
        const auto roots = rootPages(m_provider.store());
        if (!roots.isEmpty())
            m_provider.navigateToPage(roots.first().id);
    });
    auto* calendar = new SidebarButton(Glyph::calendar, QStringLiteral("캘린더"), 18, m_actions);
    calendar->setObjectName(QStringLiteral("calendarButton"));
    connect(calendar, &QAbstractButton::clicked, this, [this] { m_provider.navigateToCalendar(); });
    calendar->setActive(m_provider.showCalendar());
    m_calendarButton = calendar;
    layout->addWidget(search);
    layout->addWidget(home);
    layout->addWidget(calendar);
}

void SidebarWidget::refresh()
{
    showWorkspaceName();
    static_cast<SidebarRow*>(m_calendarButton)->setActive(m_provider.showCalendar());
    showSaveState();
    rebuildTree();
}

void SidebarWidget::showWorkspaceName()
{
    const QString& name = m_provider.store().workspaceName;
    m_name->setText(elidedLine(m_name->fontMetrics(), name, std::max(m_name->width(), 10)));
    m_name->setToolTip(plainToolTip(name));
}

void SidebarWidget::showSaveState()
{
    if (m_provider.isImporting())
        m_bottom->setState(BottomDropdownButton::State::importing);
    else if (m_provider.isSaving())
        m_bottom->setState(BottomDropdownButton::State::saving);
    else if (m_provider.saveFailed()) {
        const UserError e = saveError(m_provider.lastSaveError());
        m_bottom->setState(BottomDropdownButton::State::failed, e.message + QStringLiteral("\n\n") + e.details);
    } else
        m_bottom->setState(BottomDropdownButton::State::saved);
}

void SidebarWidget::updatePageRows(const QString& pageId)
{
    const PageModel* page = m_provider.store().pages.find(pageId);
    if (!page || page->isArchived) {
        // The trash lists titles and icons as it builds its rows.
        m_refresh.schedule();
        return;
    }
    if (!m_treeRows)
        return;
    const bool current = m_provider.currentPageId() == pageId;
    for (PageTreeRow* row : m_treeRows->widgets())
        if (row->pageId() == pageId)
            row->update(*page, current);
    if (m_upperSections)
        for (PageTreeRow* row : m_upperSections->findChildren<PageTreeRow*>(QStringLiteral("pageRow")))
            if (row->pageId() == pageId)
                row->update(*page, current);
}

QString SidebarWidget::rowKey(const TreeEntry& e)
{
    return QStringLiteral("%1/%2/%3/%4").arg(e.pageId).arg(e.level).arg(e.hasChildren).arg(e.expanded);
}

QList<SidebarWidget::TreeEntry> SidebarWidget::entriesUnder(const QString& pageId) const
{
    QList<TreeEntry> out;
    QSet<QString> seen;
    collectTree(out, pageId, 0, seen);
    return out;
}

SidebarWidget::TreeShape SidebarWidget::treeShape() const
{
    // What the rows are, not what they say: titles, icons and the current page update in place.
    TreeShape shape;
    auto add = [&](const QString& part) {
        shape.signature += part;
        shape.signature += QLatin1Char('|');
    };
    add(QStringLiteral("F%1").arg(m_favoritesExpanded));
    for (const PageModel& p : favoritePages(m_provider.store())) {
        shape.favorites << (m_favoritesExpanded ? entriesUnder(p.id) : QList<TreeEntry>{});
        add(QLatin1Char('*') + p.id);
        for (const TreeEntry& e : shape.favorites.last())
            add(rowKey(e));
    }
    add(QStringLiteral("P%1").arg(m_pagesExpanded));
    if (m_pagesExpanded) {
        QSet<QString> seen; // one row per page, even when a bad file lists a page twice
        for (const PageModel& p : rootPages(m_provider.store()))
            collectTree(shape.pages, p.id, 0, seen);
    }
    for (const TreeEntry& e : shape.pages)
        add(rowKey(e));
    const QList<PageModel> archived = archivedPages(m_provider.store());
    add(QStringLiteral("T%1/%2").arg(m_trashExpanded).arg(archived.size()));
    if (m_trashExpanded)
        for (const PageModel& p : archived)
            add(p.id + p.title + (p.icon ? p.icon->value : QString()));
    return shape;
}

void SidebarWidget::rebuildTree()
{
    const TreeShape shape = treeShape();
    if (m_content && shape.signature == m_treeSignature) {
        for (PageTreeRow* row : m_content->findChildren<PageTreeRow*>(QStringLiteral("pageRow")))
            if (const PageModel* page = m_provider.store().pages.find(row->pageId()))
                row->update(*page, m_provider.currentPageId() == page->id);
        return;
    }
    m_treeSignature = shape.signature;
    const FocusPlace focus = focusPlace();

    if (!m_content) {
        // One content widget for the sidebar's life. Its small sections are made again on every
        // change of shape; the page tree, which may hold thousands of rows, is reconciled row by row.
        m_content = new QWidget(this);
        m_content->setObjectName(QStringLiteral("sidebarContent"));
        auto* v = new QVBoxLayout(m_content);
        v->setContentsMargins(0, 0, 0, 8);
        v->setSpacing(1);
        m_tree = new QWidget(m_content);
        m_tree->setObjectName(QStringLiteral("pageTree"));
        auto* tv = new QVBoxLayout(m_tree);
        tv->setContentsMargins(0, 0, 0, 0);
        tv->setSpacing(1);
        m_treeRows = std::make_unique<KeyedWidgets<PageTreeRow>>(tv);
        v->addWidget(m_tree);
        v->addStretch();
        m_scroll->setWidget(m_content);
        m_content->setAutoFillBackground(false); // setWidget turns it on; the sidebar paints the background
    }
    auto* v = static_cast<QVBoxLayout*>(m_content->layout());
    for (QWidget* part : {m_upperSections, m_lowerSections}) {
        if (part) {
            v->removeWidget(part);
            part->hide();
            part->deleteLater();
        }
    }
    m_upperSections = new QWidget(m_content);
    auto* top = new QVBoxLayout(m_upperSections);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(1);
    m_lowerSections = new QWidget(m_content);
    auto* bottom = new QVBoxLayout(m_lowerSections);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(1);

    if (!shape.favorites.isEmpty()) {
        auto* header = new SectionHeader(QStringLiteral("즐겨찾기"), m_favoritesExpanded, m_upperSections);
        header->setObjectName(QStringLiteral("favoritesHeader"));
        connect(header, &QAbstractButton::clicked, this, [this] {
            m_favoritesExpanded = !m_favoritesExpanded;
            rebuildTree();
        });
        top->addWidget(header);
        if (m_favoritesExpanded) {
            for (const QList<TreeEntry>& entries : shape.favorites) {
                auto* section = new QWidget(m_upperSections);
                section->setObjectName(QStringLiteral("favoriteItem"));
                auto* sv = new QVBoxLayout(section);
                sv->setContentsMargins(0, 0, 0, 0);
                sv->setSpacing(1);
                for (const TreeEntry& e : entries)
                    sv->addWidget(makeRow(e, section));
                top->addWidget(section);
            }
        }
        top->addSpacing(6);
    }
    auto* pagesHeader = new SectionHeader(QStringLiteral("페이지"), m_pagesExpanded, m_upperSections);
    pagesHeader->setObjectName(QStringLiteral("pagesHeader"));
    connect(pagesHeader, &QAbstractButton::clicked, this, [this] {
        m_pagesExpanded = !m_pagesExpanded;
        rebuildTree();
    });
    top->addWidget(pagesHeader);

    reconcileTree(shape.pages);
    m_tree->setVisible(m_pagesExpanded);

    if (m_pagesExpanded) {
        auto* add = new SidebarButton(Glyph::plus, QStringLiteral("새 페이지"), 26, m_lowerSections);
        add->setObjectName(QStringLiteral("addPageButton"));
        connect(add, &QAbstractButton::clicked, this, [this] { createPageAsked(QString()); });
        bottom->addWidget(add);
    }
    const QList<PageModel> archived = archivedPages(m_provider.store());
    if (!archived.isEmpty()) {
        bottom->addSpacing(6);
        auto* trash =
            new SectionHeader(QStringLiteral("휴지통 (%1)").arg(archived.size()), m_trashExpanded, m_lowerSections);
        trash->setObjectName(QStringLiteral("trashHeader"));
        connect(trash, &QAbstractButton::clicked, this, [this] {
            m_trashExpanded = !m_trashExpanded;
            rebuildTree();
        });
        bottom->addWidget(trash);
        if (m_trashExpanded) {
            for (const PageModel& page : archived) {
                auto* row = new TrashRow(page, m_lowerSections);
                const QString id = page.id;
                connect(row, &TrashRow::restoreRequested, this, [this, id] { restorePage(m_provider, id); });
                connect(row, &TrashRow::deleteRequested, this, [this, id] {
                    try {
                        deletePermanently(m_provider, id);
                    } catch (const std::exception& e) {
                        showErrorToast(this, QStringLiteral("페이지를 영구 삭제하지 못했습니다."),
                                       QStringLiteral("삭제 실패"), QString::fromUtf8(e.what()));
                    }
                });
                bottom->addWidget(row);
            }
        }
    }
    v->insertWidget(0, m_upperSections);
    v->insertWidget(2, m_lowerSections);
    // Now rather than when the layout gets to it, so their rows can take the keyboard back.
    m_upperSections->show();
    m_lowerSections->show();
    restoreFocus(focus);
}

SidebarWidget::FocusPlace SidebarWidget::focusPlace() const
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !m_content || !m_content->isAncestorOf(focus))
        return {};
    QWidget* w = focus;
    while (w && !qobject_cast<SidebarRow*>(w))
        w = w->parentWidget();
    if (!w)
        return {};
    QString pageId;
    if (auto* page = qobject_cast<PageTreeRow*>(w))
        pageId = page->pageId();
    else if (auto* trash = qobject_cast<TrashRow*>(w))
        pageId = trash->pageId();
    return {focus, w->objectName(), pageId, focus == w ? QString() : focus->objectName(), m_tree->isAncestorOf(w)};
}

void SidebarWidget::restoreFocus(const FocusPlace& place)
{
    if (place.row.isEmpty() || (place.widget && place.widget->isVisible() && place.widget->hasFocus()))
        return;
    for (SidebarRow* row : m_content->findChildren<SidebarRow*>(place.row)) {
        if (!row->isVisibleTo(m_content) || m_tree->isAncestorOf(row) != place.inTree) // on its way out, or the twin
            continue;
        const auto* page = qobject_cast<PageTreeRow*>(row);
        const auto* trash = qobject_cast<TrashRow*>(row);
        if ((page ? page->pageId() : trash ? trash->pageId() : QString()) != place.pageId)
            continue;
        QWidget* target = place.part.isEmpty() ? row : row->findChild<QWidget*>(place.part);
        if (target)
            target->setFocus(Qt::TabFocusReason);
        return;
    }
}

void SidebarWidget::collectTree(QList<TreeEntry>& out, const QString& pageId, int level, QSet<QString>& seen) const
{
    const PageModel* page = m_provider.store().pages.find(pageId);
    if (!page || page->isArchived || seen.contains(pageId))
        return;
    seen.insert(pageId); // a looped tree from a bad file still draws once
    QStringList visible;
    for (const QString& child : page->children)
        if (const PageModel* c = m_provider.store().pages.find(child); c && !c->isArchived)
            visible << child;
    const bool expanded = m_expanded.contains(pageId);
    out.append({pageId, level, !visible.isEmpty(), expanded});
    if (expanded)
        for (const QString& child : visible)
            collectTree(out, child, level + 1, seen);
}

PageTreeRow* SidebarWidget::makeRow(const TreeEntry& e, QWidget* parent)
{
    const PageModel* page = m_provider.store().pages.find(e.pageId);
    auto* row =
        new PageTreeRow(*page, e.level, m_provider.currentPageId() == e.pageId, e.hasChildren, e.expanded, parent);
    const QString pageId = e.pageId;
    connect(row, &QAbstractButton::clicked, this, [this, pageId] { m_provider.navigateToPage(pageId); });
    connect(row, &PageTreeRow::expandToggled, this, [this, pageId] {
        if (!m_expanded.remove(pageId))
            m_expanded.insert(pageId);
        rebuildTree();
    });
    connect(row, &PageTreeRow::addChildRequested, this, [this, pageId] { createPageAsked(pageId); });
    connect(row, &PageTreeRow::moreRequested, this, [this, pageId] { showContextMenu(pageId); });
    return row;
}

void SidebarWidget::reconcileTree(const QList<TreeEntry>& entries)
{
    // A row is kept while its page, depth and arrow stay the same; only new rows are made.
    QStringList keys;
    QHash<QString, const TreeEntry*> byKey;
    for (const TreeEntry& e : entries) {
        keys << rowKey(e);
        byKey.insert(keys.last(), &e);
    }
    m_treeRows->reconcile(
        keys, [&](const QString& key) { return makeRow(*byKey.value(key), m_tree); },
        [&](PageTreeRow* row, const QString& key, bool isNew) {
            if (isNew)
                return;
            if (const PageModel* page = m_provider.store().pages.find(byKey.value(key)->pageId))
                row->update(*page, m_provider.currentPageId() == page->id);
        });
}

void SidebarWidget::createPageAsked(const QString& parentId)
{
    QPointer<SidebarWidget> self(this);
    showPageTypeDialog(this, [self, parentId](std::optional<PageType> type) {
        if (self && type)
            createPage(self->m_provider, *type, parentId);
    });
}

void SidebarWidget::showContextMenu(const QString& pageId)
{
    const PageModel* page = m_provider.store().pages.find(pageId);
    if (!page)
        return;
    const AppTheme& theme = AppTheme::of(this);
    delete m_contextMenu;
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("pageContextMenu"));
    const bool favorite = page->isFavorite;
    QAction* fav = m_contextMenu->addAction(
        glyphIcon(favorite ? Glyph::starFilled : Glyph::star, 16, favorite ? theme.favorite : m_colors.secondaryText),
        favorite ? QStringLiteral("즐겨찾기 해제") : QStringLiteral("즐겨찾기"));
    fav->setObjectName(QStringLiteral("favoriteAction"));
    m_contextMenu->addSeparator();
    QAction* del = m_contextMenu->addAction(glyphIcon(Glyph::trash, 16, theme.danger), QStringLiteral("삭제"));
    del->setObjectName(QStringLiteral("archiveAction"));
    m_contextMenu->setStyleSheet(menuStyleSheet(theme));
    connect(fav, &QAction::triggered, this, [this, pageId] { toggleFavorite(m_provider, pageId); });
    connect(del, &QAction::triggered, this, [this, pageId] { archivePage(m_provider, pageId); });
    // One place for every row: right-aligned to the window, 100 px below its top.
    QWidget* win = window();
    const QSize size = m_contextMenu->sizeHint();
    const QPoint topRight = win->mapToGlobal(QPoint(win->width() - 8, 100));
    m_contextMenu->popup(QPoint(topRight.x() - size.width(), topRight.y()));
}

void SidebarWidget::openBottomMenu()
{
    delete m_bottomMenu;
    m_bottomMenu = new QMenu(this);
    m_bottomMenu->setObjectName(QStringLiteral("bottomMenu"));
    m_bottomMenu->setStyleSheet(menuStyleSheet(AppTheme::of(this)));
    const QColor icon = m_colors.secondaryText;
    addHistoryActions(m_bottomMenu, m_provider, this, icon);
    m_bottomMenu->addSeparator();
    QAction* save = m_bottomMenu->addAction(glyphIcon(Glyph::save, 16, icon), QStringLiteral("지금 저장"));
    save->setObjectName(QStringLiteral("saveAction"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    save->setShortcutVisibleInContextMenu(true);
    save->setShortcutContext(Qt::WidgetShortcut); // only a hint here: the main screen owns Ctrl+S
    QAction* load = m_bottomMenu->addAction(glyphIcon(Glyph::upload, 16, icon), QStringLiteral("불러오기"));
    load->setObjectName(QStringLiteral("loadAction"));
    m_bottomMenu->addSeparator();
    QAction* settings = m_bottomMenu->addAction(glyphIcon(Glyph::settings, 16, icon), QStringLiteral("설정"));
    settings->setObjectName(QStringLiteral("settingsAction"));
    // Each runs once the menu has closed.
    connect(save, &QAction::triggered, this, [this] { QTimer::singleShot(0, this, &SidebarWidget::onSave); });
    connect(load, &QAction::triggered, this, [this] { QTimer::singleShot(0, this, &SidebarWidget::onLoad); });
    connect(settings, &QAction::triggered, this, [this] { QTimer::singleShot(0, this, &SidebarWidget::onSettings); });
    // Just above the button, however many entries the menu has.
    const QPoint at = m_bottom->mapToGlobal(QPoint(0, 0)) - QPoint(0, m_bottomMenu->sizeHint().height());
    m_bottomMenu->popup(at);
}

void SidebarWidget::onSave()
{
    m_provider.saveNow();
    QPointer<SidebarWidget> self(this);
    m_provider.exportToJsonFile([self](FileResult result) {
        if (self)
            reportExport(self, result);
    });
}

void SidebarWidget::onLoad()
{
    QPointer<SidebarWidget> self(this);
    showConfirmDialog(this, QStringLiteral("데이터 불러오기"),
                      QStringLiteral("현재 워크스페이스의 모든 데이터가 대체됩니다.\n계속하시겠습니까?"),
                      QStringLiteral("취소"), QStringLiteral("불러오기"), [self](bool yes) {
                          if (!self || !yes)
                              return;
                          self->m_provider.importFromJsonFile([self](ImportResult result) {
                              if (!self)
                                  return;
                              if (result.error) {
                                  const UserError e = importError(*result.error);
                                  showErrorToast(self, e.message, QStringLiteral("불러오기 실패"), e.details);
                              } else if (result.replaced)
                                  showTopRightToast(self, QStringLiteral("데이터를 불러왔습니다"),
                                                    QStringLiteral("불러오기 완료"), 2000);
                          });
                      });
}

void SidebarWidget::onSettings()
{
    SettingsDialog::open(m_provider, this);
}

void SidebarWidget::startEditingName()
{
    if (m_editingName)
        return;
    m_editingName = true;
    // A name longer than the field can show is edited at its head; the rest is kept as it is.
    EditedText name = splitForEditing(m_provider.store().workspaceName);
    m_nameTail = name.tail;
    m_nameField->setText(name.head);
    m_nameStack->setCurrentWidget(m_nameField);
    QTimer::singleShot(0, this, [this] {
        m_nameField->setFocus(Qt::MouseFocusReason);
        m_nameField->selectAll();
    });
}

void SidebarWidget::commitName()
{
    if (!m_editingName)
        return;
    m_editingName = false;
    m_nameStack->setCurrentIndex(0);
    m_provider.updateWorkspaceName(m_nameField->text() + std::exchange(m_nameTail, QString()));
}

bool SidebarWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_name && event->type() == QEvent::Resize)
        showWorkspaceName();
    if ((watched == m_header || watched == m_name) && event->type() == QEvent::MouseButtonRelease)
        startEditingName();
    if (watched == m_nameField && event->type() == QEvent::FocusOut && m_editingName)
        QTimer::singleShot(0, this, &SidebarWidget::commitName); // after the field has committed its text
    return QWidget::eventFilter(watched, event);
}

void SidebarWidget::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), m_colors.bg);
}

} // namespace ondrel
