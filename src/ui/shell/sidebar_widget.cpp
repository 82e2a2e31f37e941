/*
 * Builds the sidebar column: a header with the logo and the workspace name, the search, home and
 * calendar buttons, the page tree, and a bottom button that shows the save state and opens a menu.
 * The tree's signals are turned into provider calls here (open, create, move, restore, delete),
 * and provider signals bring the header and the bottom button up to date through `refresh` and
 * `showSaveState`. The name is edited in place: a release on the header or the name swaps the
 * label for a field, and Return or losing focus writes the field back. Each menu is built anew
 * every time it opens, and the previous one is deleted first.
 */
#include "shell/sidebar_widget.h"

#include "common/confirm_dialog.h"
#include "common/ime_line_edit.h"
#include "core/operations/page_operations.h"
#include "core/providers/workspace_provider.h"
#include "overlay/toast.h"
#include "screens/loading_screen.h"
#include "shell/history_actions.h"
#include "shell/move_page_dialog.h"
#include "shell/page_type_dialog.h"
#include "shell/search_widget.h"
#include "shell/settings_dialog.h"
#include "shell/sidebar_model.h"
#include "shell/sidebar_rows.h"
#include "shell/sidebar_tree_view.h"
#include "shell/transfer_menu.h"
#include "sidebar_theme.h"
#include "utils/error_text.h"
#include "utils/shown_text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace ondrel {

namespace {

// The logo asset with rounded corners, or the gradient tile when it cannot be loaded.
QWidget* makeLogo(QWidget* parent)
{
    // Read from the Qt resource system; a null pixmap means the asset is missing or cannot be
    // decoded, and the gradient tile is used instead.
    const QPixmap source(QStringLiteral(":/icon/app_icon.png"));
    if (source.isNull())
        return new LogoTile(24, parent);
    const qreal dpr = parent->devicePixelRatioF();
    // The pixmap is sized in device pixels but painted in logical ones. At a ratio of 2 it is
    // 48×48 while the painter still works in a 24×24 space, so the logo stays sharp on dense
    // screens.
    QPixmap rounded(QSize(24, 24) * dpr);
    rounded.setDevicePixelRatio(dpr);
    // Transparent first, so the corners cut away by the rounded clip stay see-through.
    rounded.fill(Qt::transparent);
    QPainter p(&rounded);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, 24, 24), 6, 6);
    p.setClipPath(clip);
    // Scales the whole source, whatever its size, into the 24×24 clip; SmoothPixmapTransform
    // filters the downscale.
    p.drawPixmap(QRectF(0, 0, 24, 24), source, source.rect());
    // The painter is released before the pixmap is handed to the label.
    p.end();
    auto* logo = new QLabel(parent);
    logo->setPixmap(rounded);
    logo->setFixedSize(24, 24);
    return logo;
}

} // namespace

// `m_colors` starts from the light theme; `applyTheme` replaces it whenever `followTheme` reports
// a theme.
SidebarWidget::SidebarWidget(WorkspaceProvider& provider, QWidget* parent)
    : QWidget(parent), m_provider(provider), m_colors(SidebarTheme::of(AppTheme::light())),
      m_refresh(this, [this] { refresh(); }), m_header(new QWidget(this)), m_nameStack(new QStackedWidget(m_header)),
      m_name(new QLabel(m_header)), m_pencil(new QLabel(m_header)), m_nameField(new ImeLineEdit(m_header)),
      m_model(new SidebarModel(provider, this)), m_tree(new SidebarTreeView(*m_model, this)),
      m_bottom(new BottomDropdownButton(this))
{
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(2);

    // Workspace header: logo, then the name (a tap edits it).
    m_header->setObjectName(QStringLiteral("workspaceHeader"));
    m_header->setCursor(Qt::PointingHandCursor);
    // The header, the name label and the name field all pass their events through `eventFilter`,
    // which drives the name editing.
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
    // With an Ignored horizontal policy the label can shrink below its text, so a long name is
    // elided by `showWorkspaceName` rather than pushing on the fixed-width sidebar.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A name containing markup-like characters is shown literally.
    m_name->setTextFormat(Qt::PlainText);
    m_name->installEventFilter(this);
    showingRow->addWidget(m_name, 1);
    showingRow->addWidget(m_pencil);
    // The showing page must be index 0, because `commitName` goes back to it with
    // `setCurrentIndex(0)`.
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
    // The layout installs itself on `m_actions`. `rebuildActions` reaches it through `layout()`
    // and casts it back to QVBoxLayout.
    new QVBoxLayout(m_actions);
    m_actions->layout()->setContentsMargins(0, 0, 0, 0);
    m_actions->layout()->setSpacing(1);
    column->addWidget(m_actions);
    column->addSpacing(8);
    // This has to run after the layout exists; the same call rebuilds the buttons on every theme
    // change.
    rebuildActions();

    // Stretch 1 gives the tree all the spare height between the buttons and the bottom divider.
    column->addWidget(m_tree, 1);
    connect(m_tree, &SidebarTreeView::openRequested, this,
            [this](const QString& id) { m_provider.navigateToPage(id); });
    connect(m_tree, &SidebarTreeView::addChildRequested, this, &SidebarWidget::createPageAsked);
    connect(m_tree, &SidebarTreeView::addPageRequested, this, [this] { createPageAsked(QString()); });
    connect(m_tree, &SidebarTreeView::moreRequested, this, &SidebarWidget::showContextMenu);
    connect(m_tree, &SidebarTreeView::moveRequested, this, &SidebarWidget::movePageAsked);
    connect(m_tree, &SidebarTreeView::restoreRequested, this,
            [this](const QString& id) { restorePage(m_provider, id); });
    // An exception from the permanent delete is caught here and shown as a toast, so it never
    // leaves the slot.
    connect(m_tree, &SidebarTreeView::deleteRequested, this, [this](const QString& id) {
        try {
            deletePermanently(m_provider, id);
        } catch (const std::exception& e) {
            showErrorToast(this, QStringLiteral("페이지를 영구 삭제하지 못했습니다."), QStringLiteral("삭제 실패"),
                           QString::fromUtf8(e.what()));
        }
    });

    auto* divider = new QWidget(this);
    divider->setObjectName(QStringLiteral("bottomDivider"));
    divider->setFixedHeight(1);
    column->addWidget(divider);
    connect(m_bottom, &QAbstractButton::clicked, this, &SidebarWidget::openBottomMenu);
    column->addWidget(m_bottom);

    // The list follows the provider by itself; the name and the calendar button on these. Saving: the
    // indicator only.
    for (auto signal :
         {&WorkspaceProvider::reset, &WorkspaceProvider::currentPageChanged, &WorkspaceProvider::settingsChanged})
        connect(&m_provider, signal, this, [this] { m_refresh.schedule(); });
    connect(&m_provider, &WorkspaceProvider::saveStateChanged, this, &SidebarWidget::showSaveState);
    // An undone or redone move shows the page where it now stands, as the move itself did; other
    // pages shown leave the tree's folding as it is.
    connect(&m_provider, &WorkspaceProvider::pageMoveReplayed, this, &SidebarWidget::revealPage);
    followTheme(this, [this](const AppTheme& theme) { applyTheme(theme); });
    // Fills in the name, the calendar state and the save indicator before any provider signal has
    // arrived.
    refresh();
}

void SidebarWidget::revealPage(const QString& pageId)
{
    m_tree->focusPage(pageId);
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
    // The divider is found by the object name the constructor gave it.
    setFillColor(findChild<QWidget*>(QStringLiteral("bottomDivider")), m_colors.divider);
    // Buttons take their colours when built: make them again in the new ones. The list paints in the
    // theme in force.
    rebuildActions();
    m_tree->viewport()->update();
    update();
}

void SidebarWidget::rebuildActions()
{
    auto* layout = static_cast<QVBoxLayout*>(m_actions->layout());
    // `takeAt(0)` until null empties the layout, deleting each widget and then its item. The old
    // calendar button goes with them, which is why `m_calendarButton` is set again below.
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
        // With no root pages, Home does nothing.
        if (!roots.isEmpty())
            m_provider.navigateToPage(roots.first().id);
    });
    auto* calendar = new SidebarButton(Glyph::calendar, QStringLiteral("캘린더"), 18, m_actions);
    calendar->setObjectName(QStringLiteral("calendarButton"));
    connect(calendar, &QAbstractButton::clicked, this, [this] { m_provider.navigateToCalendar(); });
    // A rebuilt button starts out inactive, so the calendar state is read from the provider here
    // rather than carried over.
    calendar->setActive(m_provider.showCalendar());
    m_calendarButton = calendar;
    layout->addWidget(search);
    layout->addWidget(home);
    layout->addWidget(calendar);
}

void SidebarWidget::refresh()
{
    showWorkspaceName();
    // The three refresh steps read the provider afresh each time, so calling this twice shows the
    // same thing.
    static_cast<SidebarRow*>(m_calendarButton)->setActive(m_provider.showCalendar());
    showSaveState();
}

void SidebarWidget::showWorkspaceName()
{
    const QString& name = m_provider.store().workspaceName;
    // Elides to the label's current width, with a floor of 10 px for a label that is not laid out
    // yet. A Resize on the label runs this again through `eventFilter`.
    m_name->setText(elidedLine(m_name->fontMetrics(), name, std::max(m_name->width(), 10)));
    m_name->setToolTip(plainToolTip(name));
}

void SidebarWidget::showSaveState()
{
    // The checks are ordered: importing outranks saving, which outranks a failure. A failed save
    // is shown only while neither of the others is running.
    if (m_provider.isImporting())
        m_bottom->setState(BottomDropdownButton::State::importing);
    else if (m_provider.isSaving())
        m_bottom->setState(BottomDropdownButton::State::saving);
    else if (m_provider.saveFailed()) {
        const UserError e = saveError(m_provider.lastSaveError());
        // The failed state carries the message and the details, separated by a blank line.
        m_bottom->setState(BottomDropdownButton::State::failed, e.message + QStringLiteral("\n\n") + e.details);
    } else
        m_bottom->setState(BottomDropdownButton::State::saved);
}

void SidebarWidget::createPageAsked(const QString& parentId)
{
    // The dialog answers later, so the widget may be gone by then. A null `self`, or a cancelled
    // dialog (no type), creates nothing.
    QPointer<SidebarWidget> self(this);
    showPageTypeDialog(this, [self, parentId](std::optional<PageType> type) {
        if (self && type)
            createPage(self->m_provider, *type, parentId);
    });
}

void SidebarWidget::showContextMenu(const QString& pageId)
{
    const PageModel* page = m_provider.store().pages.find(pageId);
    // A page that is no longer in the store gets no menu.
    if (!page)
        return;
    const AppTheme& theme = AppTheme::of(this);
    // Deleting the previous menu keeps only one alive; on the first open the pointer is presumably
    // null, which delete allows.
    delete m_contextMenu;
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("pageContextMenu"));
    const bool favorite = page->isFavorite;
    QAction* fav = m_contextMenu->addAction(
        glyphIcon(favorite ? Glyph::starFilled : Glyph::star, 16, favorite ? theme.favorite : m_colors.secondaryText),
        favorite ? QStringLiteral("즐겨찾기 해제") : QStringLiteral("즐겨찾기"));
    fav->setObjectName(QStringLiteral("favoriteAction"));
    QAction* move =
        m_contextMenu->addAction(glyphIcon(Glyph::accountTree, 16, m_colors.secondaryText), QStringLiteral("이동..."));
    move->setObjectName(QStringLiteral("moveAction"));
    addExportMenu(m_contextMenu, m_provider, this, pageId);
    m_contextMenu->addSeparator();
    QAction* del = m_contextMenu->addAction(glyphIcon(Glyph::trash, 16, theme.danger), QStringLiteral("삭제"));
    del->setObjectName(QStringLiteral("archiveAction"));
    m_contextMenu->setStyleSheet(menuStyleSheet(theme));
    connect(fav, &QAction::triggered, this, [this, pageId] { toggleFavorite(m_provider, pageId); });
    connect(del, &QAction::triggered, this, [this, pageId] { archivePage(m_provider, pageId); });
    // The picker opens once the menu has closed; the moved page's row is shown and keeps the keyboard.
    connect(move, &QAction::triggered, this, [this, pageId] {
        QTimer::singleShot(0, this, [this, pageId] {
            // The picker's callback is guarded in case the sidebar is destroyed while the picker
            // is open.
            QPointer<SidebarWidget> self(this);
            MovePageDialog::open(m_provider, pageId, this, [self, pageId] {
                if (self)
                    self->m_tree->focusPage(pageId);
            });
        });
    });
    // One place for every row: right-aligned to the window, 100 px below its top.
    QWidget* win = window();
    const QSize size = m_contextMenu->sizeHint();
    // Example: with a window 1200 px wide and a menu 200 px wide, the anchor is x 1192 in the
    // window, and the menu starts 200 px left of it, so its right edge sits 8 px inside the
    // window's right edge.
    const QPoint topRight = win->mapToGlobal(QPoint(win->width() - 8, 100));
    m_contextMenu->popup(QPoint(topRight.x() - size.width(), topRight.y()));
}

void SidebarWidget::movePageAsked(const QString& pageId, const QString& parentId, int index)
{
    // `movePage` returns a refusal text, or nothing when the move went through. A thrown error
    // gets a generic message with `what()` as the details, while a refusal's own text becomes the
    // message. Only a successful move puts the tree on the page.
    std::optional<QString> refusal;
    try {
        refusal = movePage(m_provider, pageId, parentId, index);
    } catch (const std::exception& e) {
        showErrorToast(this, QStringLiteral("페이지를 옮기지 못했습니다."), QStringLiteral("이동 실패"),
                       QString::fromUtf8(e.what()));
        return;
    }
    if (refusal) {
        showErrorToast(this, *refusal, QStringLiteral("이동할 수 없음"));
        return;
    }
    m_tree->focusPage(pageId);
}

void SidebarWidget::openBottomMenu()
{
    // As with the context menu, the old menu is deleted before it is rebuilt.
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
    addExportMenu(m_bottomMenu, m_provider, this);
    addImportMenu(m_bottomMenu, m_provider, this);
    m_bottomMenu->addSeparator();
    QAction* settings = m_bottomMenu->addAction(glyphIcon(Glyph::settings, 16, icon), QStringLiteral("설정"));
    settings->setObjectName(QStringLiteral("settingsAction"));
    // Each runs once the menu has closed.
    connect(save, &QAction::triggered, this, [this] { QTimer::singleShot(0, this, &SidebarWidget::onSave); });
    connect(settings, &QAction::triggered, this, [this] { QTimer::singleShot(0, this, &SidebarWidget::onSettings); });
    // Just above the button, however many entries the menu has.
    const QPoint at = m_bottom->mapToGlobal(QPoint(0, 0)) - QPoint(0, m_bottomMenu->sizeHint().height());
    m_bottomMenu->popup(at);
}

void SidebarWidget::onSave()
{
    // Saves now, then also exports to a JSON file; the export result is reported only if the
    // sidebar still exists.
    m_provider.saveNow();
    QPointer<SidebarWidget> self(this);
    m_provider.exportToJsonFile([self](FileResult result) {
        if (self)
            reportExport(self, result);
    });
}

void SidebarWidget::onSettings()
{
    SettingsDialog::open(m_provider, this);
}

void SidebarWidget::startEditingName()
{
    // A second click while editing is ignored, so the stored tail is not overwritten by a fresh
    // split.
    if (m_editingName)
        return;
    m_editingName = true;
    // A name longer than the field can show is edited at its head; the rest is kept as it is.
    EditedText name = splitForEditing(m_provider.store().workspaceName);
    m_nameTail = name.tail;
    m_nameField->setText(name.head);
    m_nameStack->setCurrentWidget(m_nameField);
    // Focus and the selection are deferred until the click that started editing has been handled.
    QTimer::singleShot(0, this, [this] {
        m_nameField->setFocus(Qt::MouseFocusReason);
        m_nameField->selectAll();
    });
}

void SidebarWidget::commitName()
{
    if (!m_editingName)
        return;
    // The flag is cleared first. When Return commits and the field then loses focus, the deferred
    // FocusOut commit finds it false and returns, so the name is written once.
    m_editingName = false;
    m_nameStack->setCurrentIndex(0);
    // The kept tail is appended and cleared in one step. Example: head "Team" edited to "Teams"
    // with tail " notes" stores "Teams notes".
    m_provider.updateWorkspaceName(m_nameField->text() + std::exchange(m_nameTail, QString()));
}

bool SidebarWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_name && event->type() == QEvent::Resize)
        showWorkspaceName();
    // A mouse release on either the header or the name label starts editing; `startEditingName`
    // ignores it when editing is already underway.
    if ((watched == m_header || watched == m_name) && event->type() == QEvent::MouseButtonRelease)
        startEditingName();
    if (watched == m_nameField && event->type() == QEvent::FocusOut && m_editingName)
        QTimer::singleShot(0, this, &SidebarWidget::commitName); // after the field has committed its text
    return QWidget::eventFilter(watched, event);
}

void SidebarWidget::paintEvent(QPaintEvent*)
{
    // The background is painted from `m_colors`, so it follows whatever theme `applyTheme` last
    // set.
    QPainter(this).fillRect(rect(), m_colors.bg);
}

} // namespace ondrel
