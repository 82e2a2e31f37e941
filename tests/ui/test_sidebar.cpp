#include "common/confirm_dialog.h"
#include "common/ime_line_edit.h"
#include "core/operations/block_operations.h"
#include "core/operations/calendar_operations.h"
#include "core/operations/page_operations.h"
#include "overlay/overlay_host.h"
#include "overlay/toast.h"
#include "shell/search_widget.h"
#include "shell/settings_dialog.h"
#include "shell/sidebar_model.h"
#include "shell/sidebar_rows.h"
#include "shell/sidebar_theme.h"
#include "shell/sidebar_tree_view.h"
#include "shell/sidebar_widget.h"
#include "theme/app_theme.h"
#include "ui_fixture.h"
#include "utils/error_text.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>

using namespace ondrel;

namespace {

SidebarTreeView* treeView(const UiFixture& f)
{
    return f.find<SidebarTreeView>(QStringLiteral("sidebarTree"));
}

// A row of the sidebar's list.
struct Row
{
    SidebarTreeView* view = nullptr;
    QPersistentModelIndex index;

    explicit operator bool() const { return index.isValid(); }
    SidebarRowKind kind() const { return SidebarRowKind(index.data(SidebarModel::KindRole).toInt()); }
    QString pageId() const { return index.data(SidebarModel::PageIdRole).toString(); }
    QString text() const { return index.data().toString(); }
    bool isActive() const { return index.data(SidebarModel::CurrentRole).toBool(); }
    bool hasArrow() const { return index.data(SidebarModel::HasChildrenRole).toBool(); }
    // Where a part of the row is in the view's viewport, the row scrolled into sight first.
    QPoint at(SidebarRowPart part) const
    {
        view->scrollTo(index);
        return view->partRect(index, part).center();
    }
};

// The rows shown, top to bottom, each with the section header above it.
QList<std::pair<SidebarRowKind, Row>> shownRows(const UiFixture& f)
{
    QList<std::pair<SidebarRowKind, Row>> out;
    SidebarTreeView* view = treeView(f);
    SidebarRowKind section = SidebarRowKind::pagesHeader;
    for (QModelIndex i = view->model()->index(0, 0); i.isValid(); i = view->indexBelow(i)) {
        Row r{view, i};
        if (SidebarRowGeometry::isHeader(r.kind()))
            section = r.kind();
        out.append({section, r});
    }
    return out;
}

// The titles of the page rows shown in the page tree, or under the favourites.
QStringList treeTitles(const UiFixture& f, SidebarRowKind section = SidebarRowKind::pagesHeader)
{
    QStringList out;
    for (const auto& [in, r] : shownRows(f))
        if (in == section && r.kind() == SidebarRowKind::page)
            out << r.index.data(Qt::AccessibleTextRole).toString();
    return out;
}

// The first row of `kind` shown (with the title, for pages of the tree).
Row shownRow(const UiFixture& f, SidebarRowKind kind, const QString& title = QString())
{
    for (const auto& [in, r] : shownRows(f))
        if (r.kind() == kind && (title.isNull() || (in == SidebarRowKind::pagesHeader && r.text() == title)))
            return r;
    return {};
}

Row row(const UiFixture& f, const QString& title)
{
    return shownRow(f, SidebarRowKind::page, title);
}

QList<Row> trashRows(const UiFixture& f)
{
    QList<Row> out;
    for (const auto& [in, r] : shownRows(f))
        if (r.kind() == SidebarRowKind::trashPage)
            out << r;
    return out;
}

// A person's click on a part of a row: the pointer moves onto it (the row's buttons show while it is
// hovered), then presses and releases there. Without the move, the click lands where the pointer rests.
void clickPart(const Row& r, SidebarRowPart part, bool move = true)
{
    QVERIFY(r);
    const QPoint at = r.at(part);
    if (move) {
        QTest::mouseMove(r.view->viewport(), QPoint(1, 1));
        QTest::mouseMove(r.view->viewport(), at);
    }
    QTest::mouseClick(r.view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    UiFixture::flush();
}

void clickRow(const Row& r)
{
    clickPart(r, SidebarRowPart::row);
}

void chooseType(UiFixture& f, const char* type)
{
    QTRY_VERIFY(f.find(QStringLiteral("pageTypeDialog")));
    f.click(f.find(QStringLiteral("pageType_") + QString::fromLatin1(type)));
    QTRY_VERIFY(!f.find(QStringLiteral("pageTypeDialog")));
}

// Triggers the action named `action` of the shown menu, or of one of its submenus.
void triggerMenu(QMenu* menu, const char* action)
{
    QVERIFY(menu && menu->isVisible());
    for (QAction* a : menu->findChildren<QAction*>())
        if (a->objectName() == QLatin1String(action)) {
            a->trigger();
            menu->close();
            UiFixture::flush();
            return;
        }
    QFAIL(action);
}

// A person's way to an entry of a submenu: a click on the submenu's row opens it, a click on the
// entry runs it and closes both menus.
void clickSubmenuEntry(QMenu* menu, const char* submenuName, const char* action)
{
    QVERIFY(menu && menu->isVisible());
    auto* submenu = menu->findChild<QMenu*>(QLatin1String(submenuName));
    QVERIFY(submenu);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(submenu->menuAction()).center());
    QTRY_VERIFY(submenu->isVisible());
    for (QAction* a : submenu->actions())
        if (a->objectName() == QLatin1String(action)) {
            QTest::mouseClick(submenu, Qt::LeftButton, Qt::NoModifier, submenu->actionGeometry(a).center());
            QTRY_VERIFY(!menu->isVisible());
            UiFixture::flush();
            return;
        }
    QFAIL(action);
}

// A toast has slid in once it is fully opaque at its place, the window's bottom right.
bool slidIn(const Toast* toast)
{
    const auto* fade = toast ? qobject_cast<const QGraphicsOpacityEffect*>(toast->graphicsEffect()) : nullptr;
    return fade && qFuzzyCompare(fade->opacity(), 1.0) &&
           toast->geometry().right() + 1 == toast->parentWidget()->width() - 16 &&
           toast->geometry().bottom() + 1 == toast->parentWidget()->height() - 20;
}

// Types Hangul the way an input method does: composing, then committing.
void composeHangul(QWidget* field, const QString& syllable)
{
    QInputMethodEvent composing(syllable, {});
    QApplication::sendEvent(field, &composing);
}

// Starts `f` with pages titled "회의 0" to "회의 <count - 1>" and opens the search panel over them.
SearchWidget* searchOverMeetings(UiFixture& f, int count)
{
    f.start();
    for (int i = 0; i < count; ++i)
        updatePageTitle(*f.provider, createPage(*f.provider, PageType::note).id, QStringLiteral("회의 %1").arg(i));
    f.flush();
    f.window->mainScreen()->setFocus();
    f.key(Qt::Key_P, Qt::ControlModifier);
    return f.find<SearchWidget>(QStringLiteral("searchPanel"));
}

} // namespace

class TestSidebar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void createsPagesOfEveryKind()
    {
        UiFixture f;
        f.start();
        QCOMPARE(treeTitles(f), (QStringList{"시작하기", "프로젝트"}));
        const char* kinds[] = {"note", "board", "erd", "design"};
        for (const char* kind : kinds) {
            clickRow(shownRow(f, SidebarRowKind::addPage));
            chooseType(f, kind);
            const PageModel* page = f.provider->currentPage();
            QVERIFY(page);
            QCOMPARE(pageTypeName(page->pageType), QString::fromLatin1(kind));
        }
        QTRY_COMPARE(treeTitles(f).size(), 6);
        QCOMPARE(f.provider->store().rootPageIds.size(), 6);

        // Ctrl+N asks too; Esc and a barrier click make nothing.
        f.key(Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(f.find(QStringLiteral("pageTypeDialog")));
        keepScreenshot(*f.window, QStringLiteral("page-type-light"));
        f.key(Qt::Key_Escape);
        QTRY_VERIFY(!f.find(QStringLiteral("pageTypeDialog")));
        f.window->mainScreen()->setFocus();
        f.key(Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(f.find(QStringLiteral("modalBarrier")));
        QTest::mouseClick(f.find(QStringLiteral("modalBarrier")), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!f.find(QStringLiteral("pageTypeDialog")));
        QCOMPARE(f.provider->store().rootPageIds.size(), 6);

        f.window->mainScreen()->setFocus();
        f.key(Qt::Key_N, Qt::ControlModifier);
        chooseType(f, "board");
        QCOMPARE(f.provider->currentPage()->pageType, PageType::board);
        QCOMPARE(f.provider->store().rootPageIds.size(), 7);
    }

    // The toast's × reads clearly on the toast in both themes (at least 4.5:1 against the card), and
    // takes the keyboard with a ring.
    void theToastsCloseMarkIsReadable_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("error");
        QTest::newRow("light") << QStringLiteral("light") << false;
        QTest::newRow("dark") << QStringLiteral("dark") << false;
        QTest::newRow("dark, error") << QStringLiteral("dark") << true;
    }

    void theToastsCloseMarkIsReadable()
    {
        QFETCH(QString, theme);
        QFETCH(bool, error);
        UiFixture f;
        f.start();
        f.provider->setTheme(theme);
        f.flush();
        OverlayHost* host = OverlayHost::of(f.window.get());
        if (error)
            host->showToast(QStringLiteral("저장하지 못했습니다"), QStringLiteral("오류"),
                            OverlayHost::ToastKind::error);
        else
            showTopRightToast(f.window.get(), QStringLiteral("카드 삭제를 취소했습니다"), QStringLiteral("실행 취소"));
        Toast* toast = host->activeToast();
        QTRY_VERIFY(slidIn(toast));
        auto* close = toast->findChild<QAbstractButton*>(QStringLiteral("toastClose"));
        QVERIFY(close);
        const QImage picture = toast->grab().toImage();
        const qreal scale = picture.devicePixelRatio();
        const QRect mark(close->mapTo(toast, QPoint(0, 0)) * scale, close->size() * scale);
        auto luminance = [](QColor c) {
            auto channel = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        // The card just left of the mark, and the mark's darkest pixel.
        const QColor card = picture.pixelColor(mark.left() - 4, mark.center().y());
        qreal darkest = 1;
        for (int y = mark.top(); y <= mark.bottom(); ++y)
            for (int x = mark.left(); x <= mark.right(); ++x)
                darkest = std::min(darkest, luminance(picture.pixelColor(x, y)));
        const qreal contrast = (luminance(card) + 0.05) / (darkest + 0.05);
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));

        QVERIFY(close->focusPolicy() & Qt::TabFocus);
        close->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(close->hasFocus());
        const QImage focused = close->grab().toImage();
        const QColor accent = AppTheme::of(close).accent;
        bool ring = false;
        for (int x = 0; x < focused.width() && !ring; ++x) {
            const QColor c = focused.pixelColor(x, focused.height() / 2);
            ring = qAbs(c.red() - accent.red()) < 40 && qAbs(c.green() - accent.green()) < 40 &&
                   qAbs(c.blue() - accent.blue()) < 40;
        }
        QVERIFY(ring);
    }

    // A toast covers none of the top bar's buttons, at any window size; after Ctrl+N the new page's
    // title has the keyboard, so typing names the page.
    void toastsCoverNoButtonsAndCtrlNFocusesTheTitle()
    {
        UiFixture f;
        f.start();
        for (const QSize size : {QSize(1100, 720), QSize(1000, 700), QSize(1440, 900)}) {
            f.window->resize(size);
            f.flush();
            showTopRightToast(f.window.get(), QStringLiteral("저장됐습니다: /home/me/ondrel_20251215.json"),
                              QStringLiteral("저장 완료"));
            OverlayHost* host = OverlayHost::of(f.window.get());
            QTRY_VERIFY(slidIn(host->activeToast()));
            const QRect toast = host->activeToast()->geometry();
            for (const char* name : {"favoriteButton", "topSearchButton", "newChildButton", "searchButton"}) {
                QWidget* button = f.find(QString::fromLatin1(name));
                QVERIFY2(button, name);
                const QRect at(button->mapTo(f.window.get(), QPoint(0, 0)), button->size());
                QVERIFY2(!toast.intersects(at), name);
            }
        }

        // Whatever lies under a toast can still be clicked: over the toast the pointer finds it faded
        // and the click goes through; over its close mark it is solid, and the mark closes it.
        OverlayHost* host = OverlayHost::of(f.window.get());
        const QRect spot = host->activeToast()->geometry();
        auto* under = new QPushButton(QStringLiteral("아래"), f.window.get());
        under->setGeometry(spot);
        under->show();
        showTopRightToast(f.window.get(), QStringLiteral("카드 삭제를 취소했습니다"), QStringLiteral("실행 취소"));
        Toast* toast = host->activeToast();
        QTRY_VERIFY(slidIn(toast));
        QSignalSpy clicks(under, &QPushButton::clicked);
        const QPoint body = toast->geometry().topLeft() + QPoint(20, toast->height() / 2);
        QTest::mouseMove(f.window.get(), body);
        QTRY_VERIFY(toast->isYielding());
        // Through the window, as the pointer's clicks come, to whatever is under the point.
        QWindow* handle = f.window->windowHandle();
        QTest::mouseClick(handle, Qt::LeftButton, {}, body);
        QCOMPARE(clicks.count(), 1);
        QVERIFY(!toast->isDismissing());
        auto* close = toast->findChild<QWidget*>(QStringLiteral("toastClose"));
        const QPoint mark = close->mapTo(f.window.get(), close->rect().center());
        QTest::mouseMove(f.window.get(), mark);
        QTRY_VERIFY(!toast->isYielding());
        QTest::mouseClick(handle, Qt::LeftButton, {}, mark);
        QTRY_VERIFY(toast->isDismissing());
        QCOMPARE(clicks.count(), 1);
        delete under;

        f.window->mainScreen()->setFocus();
        f.key(Qt::Key_N, Qt::ControlModifier);
        chooseType(f, "note");
        auto* title = f.find<QWidget>(QStringLiteral("titleField"));
        QTRY_VERIFY(title->hasFocus());
        typeText(title, QStringLiteral("회의록"));
        QTRY_COMPARE(f.provider->currentPage()->title, QStringLiteral("회의록"));

        // The same from the keyboard alone: the picker starts on the first kind, arrows move, Enter picks.
        f.window->mainScreen()->setFocus();
        f.key(Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(f.find<QWidget>(QStringLiteral("pageType_note"))->hasFocus());
        f.key(Qt::Key_Down);
        QVERIFY(f.find<QWidget>(QStringLiteral("pageType_board"))->hasFocus());
        f.key(Qt::Key_Up);
        f.key(Qt::Key_Return);
        QTRY_VERIFY(f.find<QWidget>(QStringLiteral("titleField"))->hasFocus());
        QCOMPARE(f.provider->currentPage()->pageType, PageType::note);
        typeText(f.find<QWidget>(QStringLiteral("titleField")), QStringLiteral("둘째"));
        QTRY_COMPARE(f.provider->currentPage()->title, QStringLiteral("둘째"));
    }

    void treeTrashAndFavourites()
    {
        UiFixture f;
        f.start();
        QVERIFY(!shownRow(f, SidebarRowKind::favoritesHeader));
        QVERIFY(!shownRow(f, SidebarRowKind::trashHeader));

        // Add a child under 시작하기 with the row's plus; the row stays collapsed until expanded.
        clickPart(row(f, QStringLiteral("시작하기")), SidebarRowPart::addChild);
        chooseType(f, "note");
        const QString child = f.provider->currentPageId();
        updatePageTitle(*f.provider, child, QString());
        QTRY_VERIFY(row(f, QStringLiteral("시작하기")).hasArrow());
        QCOMPARE(treeTitles(f), (QStringList{"시작하기", "프로젝트"}));
        clickPart(row(f, QStringLiteral("시작하기")), SidebarRowPart::expander);
        QCOMPARE(treeTitles(f), (QStringList{"시작하기", "제목 없음", "프로젝트"})); // empty title shown as such

        // Favourite, then archive from the context menu.
        clickPart(row(f, QStringLiteral("프로젝트")), SidebarRowPart::more);
        SidebarWidget* sidebar = f.find<SidebarWidget>(QStringLiteral("sidebar"));
        QMenu* menu = sidebar->contextMenu();
        QVERIFY(menu->isVisible());
        // The menu opens at one place, right-aligned in the window, 100 px below its top.
        const QRect inWindow(f.window->mapFromGlobal(menu->geometry().topLeft()), menu->size());
        QCOMPARE(inWindow.top(), 100);
        // (A menu never leaves the screen, which may be narrower than the window under test.)
        const int screenRight = f.window->screen()->availableGeometry().right() + 1;
        const int expectedRight = std::min(f.window->mapToGlobal(QPoint(f.window->width() - 8, 0)).x(), screenRight);
        QVERIFY(qAbs(menu->geometry().x() + menu->width() - expectedRight) <= 2);
        triggerMenu(menu, "favoriteAction");
        QTRY_VERIFY(shownRow(f, SidebarRowKind::favoritesHeader));
        QCOMPARE(treeTitles(f, SidebarRowKind::favoritesHeader), QStringList{"프로젝트"});

        clickPart(row(f, QStringLiteral("프로젝트")), SidebarRowPart::more);
        QCOMPARE(sidebar->contextMenu()->actions().first()->text(), QStringLiteral("즐겨찾기 해제"));
        triggerMenu(sidebar->contextMenu(), "archiveAction");
        QTRY_VERIFY(shownRow(f, SidebarRowKind::trashHeader));
        // 프로젝트 and its child 노트 went to the trash, collapsed.
        QCOMPARE(shownRow(f, SidebarRowKind::trashHeader).text(), QStringLiteral("휴지통 (2)"));
        QVERIFY(trashRows(f).isEmpty());
        QVERIFY(!shownRow(f, SidebarRowKind::favoritesHeader));
        QCOMPARE(treeTitles(f), (QStringList{"시작하기", "제목 없음"}));

        clickRow(shownRow(f, SidebarRowKind::trashHeader));
        auto trash = trashRows(f);
        QCOMPARE(trash.size(), 2);
        keepScreenshot(*f.window, QStringLiteral("sidebar-light"));
        clickPart(trash[0], SidebarRowPart::restore);
        QTRY_COMPARE(treeTitles(f), (QStringList{"시작하기", "제목 없음", "프로젝트"}));
        QVERIFY(shownRow(f, SidebarRowKind::favoritesHeader)); // a favourite again
        trash = trashRows(f);
        QCOMPARE(trash.size(), 1);
        const QString noteId = trash[0].pageId();
        clickPart(trash[0], SidebarRowPart::deleteForever);
        QTRY_VERIFY(!shownRow(f, SidebarRowKind::trashHeader));
        QVERIFY(!f.provider->store().pages.contains(noteId));
        // 프로젝트's only child is gone: no expander arrow.
        QVERIFY(!row(f, QStringLiteral("프로젝트")).hasArrow());

        // A tap on a row opens its page.
        clickRow(row(f, QStringLiteral("프로젝트")));
        QCOMPARE(f.provider->currentPage()->title, QStringLiteral("프로젝트"));
    }

    // The bottom menu's "실행 취소" and "다시 실행", and Ctrl+Z on the sidebar: a page archived with its
    // child comes back from the trash, shown and selected; one deleted for good comes back to the trash.
    void undoFromTheMenuAndTheKeyboard()
    {
        UiFixture f;
        f.start();
        SidebarWidget* sidebar = f.find<SidebarWidget>(QStringLiteral("sidebar"));
        f.click(f.find(QStringLiteral("saveIndicator")));
        QMenu* menu = sidebar->bottomMenu();
        QVERIFY(!menu->findChild<QAction*>(QStringLiteral("undoAction"))->isEnabled());
        // The menu opens just above its button, whole.
        QVERIFY(qAbs(menu->geometry().bottom() + 1 -
                     f.find(QStringLiteral("saveIndicator"))->mapToGlobal(QPoint(0, 0)).y()) <= 40);
        menu->close();

        const QString project = row(f, QStringLiteral("프로젝트")).pageId();
        clickPart(row(f, QStringLiteral("프로젝트")), SidebarRowPart::more);
        triggerMenu(sidebar->contextMenu(), "archiveAction");
        QTRY_COMPARE(treeTitles(f), (QStringList{"시작하기"}));

        f.click(f.find(QStringLiteral("saveIndicator")));
        QAction* undo = sidebar->bottomMenu()->findChild<QAction*>(QStringLiteral("undoAction"));
        QVERIFY(undo->isEnabled());
        QCOMPARE(undo->text(), QStringLiteral("실행 취소"));
        triggerMenu(sidebar->bottomMenu(), "undoAction");
        QTRY_VERIFY(!shownRow(f, SidebarRowKind::trashHeader));
        QCOMPARE(treeTitles(f), (QStringList{"시작하기", "프로젝트"}));
        QCOMPARE(f.provider->currentPageId(), project);
        QTRY_VERIFY(row(f, QStringLiteral("프로젝트")).isActive());
        QCOMPARE(f.toast(), QStringLiteral("휴지통으로 이동을 취소했습니다"));

        f.click(f.find(QStringLiteral("saveIndicator")));
        triggerMenu(sidebar->bottomMenu(), "redoAction");
        QTRY_VERIFY(shownRow(f, SidebarRowKind::trashHeader));
        clickRow(shownRow(f, SidebarRowKind::trashHeader));
        clickPart(trashRows(f).first(), SidebarRowPart::deleteForever);
        QTRY_COMPARE(archivedPages(f.provider->store()).size(), 1);
        f.window->mainScreen()->setFocus();
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(archivedPages(f.provider->store()).size(), 2);
        QCOMPARE(f.toast(), QStringLiteral("영구 삭제를 취소했습니다"));
    }

    // A file that names a page twice opens, shows each page once and survives collapsing and expanding.
    void repeatedIdsInADocument_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("root listed twice") << "root";
        QTest::newRow("child under two parents") << "parents";
        QTest::newRow("child listed twice") << "children";
    }

    void repeatedIdsInADocument()
    {
        QFETCH(QString, fault);
        WorkspaceStore s = StorageService::createDefault();
        const QString start = s.rootPageIds[0], project = s.rootPageIds[1];
        PageModel& projectPage = *s.pages.find(project);
        const QString note = projectPage.children[0];
        if (fault == QLatin1String("root"))
            s.rootPageIds = {start, project, start, project};
        else if (fault == QLatin1String("parents"))
            s.pages.find(start)->children = {note};
        else
            projectPage.children = {note, note};
        UiFixture f;
        f.state->values[kWorkspaceKey] = encodeWorkspace(s);
        f.start();
        for (int round = 0; round < 2; ++round) {
            for (const QString& title : {QStringLiteral("시작하기"), QStringLiteral("프로젝트")})
                if (row(f, title).hasArrow())
                    clickPart(row(f, title), SidebarRowPart::expander);
            const QStringList titles = treeTitles(f);
            QCOMPARE(titles.count(QStringLiteral("노트")), round == 0 ? 1 : 0);
            QCOMPARE(titles.count(QStringLiteral("시작하기")), 1);
            QCOMPARE(titles.count(QStringLiteral("프로젝트")), 1);
        }
    }

    void homeAndCalendar()
    {
        UiFixture f;
        f.start();
        f.click(f.find(QStringLiteral("calendarButton")));
        QVERIFY(f.provider->showCalendar());
        f.click(f.find(QStringLiteral("homeButton")));
        QVERIFY(!f.provider->showCalendar());
        QCOMPARE(f.provider->currentPage()->title, QStringLiteral("시작하기"));
        for (const PageModel& p : rootPages(f.provider->store()))
            archivePage(*f.provider, p.id);
        f.provider->navigateToCalendar();
        QTRY_VERIFY(treeTitles(f).isEmpty());
        f.click(f.find(QStringLiteral("homeButton")));
        QVERIFY(f.provider->showCalendar()); // nothing to go home to
    }

    void renamesTheWorkspace()
    {
        UiFixture f;
        f.start();
        SidebarWidget* sidebar = f.find<SidebarWidget>(QStringLiteral("sidebar"));
        f.click(f.find(QStringLiteral("workspaceName")));
        QVERIFY(sidebar->isEditingName());
        auto* field = f.find<ImeLineEdit>(QStringLiteral("workspaceNameField"));
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(field->selectedText(), QStringLiteral("My Ondrel"));
        typeText(field, QStringLiteral("팀 "));
        composeHangul(field, QStringLiteral("노")); // a syllable still being composed
        QTest::keyClick(field, Qt::Key_Return);
        f.flush(); // and the commit the field's focus-out queues
        QVERIFY(!sidebar->isEditingName());
        QCOMPARE(f.provider->store().workspaceName, QStringLiteral("팀 노"));
        QTRY_COMPARE(f.find<QLabel>(QStringLiteral("workspaceName"))->text(), QStringLiteral("팀 노"));

        // An empty name, committed by losing the focus, gives the default name.
        f.click(f.find(QStringLiteral("workspaceName")));
        QTRY_VERIFY(field->hasFocus());
        field->clear();
        f.window->mainScreen()->setFocus();
        QTRY_COMPARE(f.provider->store().workspaceName, QStringLiteral("My Ondrel"));
    }

    void searchPanelFindsAndOpens()
    {
        UiFixture f;
        f.start();
        const QString note = createPage(*f.provider, PageType::note).id;
        updatePageTitle(*f.provider, note, QStringLiteral("주간 회의"));
        const BlockModel block = createBlock(*f.provider, f.provider->store().rootPageIds[1]);
        updateBlockText(*f.provider, block.id, QStringLiteral("다음 회의 일정"));
        QTRY_VERIFY(row(f, QStringLiteral("주간 회의")));

        // No page visited yet: the hint.
        f.window->mainScreen()->setFocus();
        f.key(Qt::Key_P, Qt::ControlModifier);
        auto* panel = f.find<SearchWidget>(QStringLiteral("searchPanel"));
        QVERIFY(panel);
        QVERIFY(panel->field()->hasFocus());
        QCOMPARE(f.find<QLabel>(QStringLiteral("searchEmptyText"))->text(), QStringLiteral("검색어를 입력하세요"));
        typeText(panel->field(), QStringLiteral("   "));
        QCOMPARE(f.find<QLabel>(QStringLiteral("searchEmptyText"))->text(), QStringLiteral("\"   \" 검색 결과 없음"));
        panel->field()->clear();
        typeText(panel->field(), QStringLiteral("회의"));
        QCOMPARE(panel->rows().size(), 2);
        QCOMPARE(panel->rows()[0].subtitle, QStringLiteral("제목 일치"));
        QCOMPARE(panel->rows()[1].subtitle, QStringLiteral("다음 회의 일정"));
        QCOMPARE(panel->highlighted(), 0);
        keepScreenshot(*f.window, QStringLiteral("search-light"));
        QTest::keyClick(panel->field(), Qt::Key_Down);
        QCOMPARE(panel->highlighted(), 1);
        QTest::keyClick(panel->field(), Qt::Key_Up);
        QTest::keyClick(panel->field(), Qt::Key_Up);
        QCOMPARE(panel->highlighted(), 1); // wraps
        QTest::keyClick(panel->field(), Qt::Key_Return);
        QTRY_VERIFY(!f.find(QStringLiteral("searchPanel")));
        QCOMPARE(f.provider->currentPage()->title, QStringLiteral("프로젝트"));

        // From the sidebar button: recents, then a click on a row.
        f.click(f.find(QStringLiteral("searchButton")));
        panel = f.find<SearchWidget>(QStringLiteral("searchPanel"));
        QCOMPARE(panel->rows().size(), 1);
        QCOMPARE(panel->rows()[0].subtitle, QStringLiteral("최근 방문"));
        typeText(panel->field(), QStringLiteral("주간"));
        f.click(panel->list()->viewport(), panel->rowRect(0).center());
        QTRY_VERIFY(!f.find(QStringLiteral("searchPanel")));
        QCOMPARE(f.provider->currentPageId(), note);

        // The close glyph brings the recents back; Esc mid-composition keeps the syllable typed.
        f.window->mainScreen()->setFocus();
        f.key(Qt::Key_P, Qt::ControlModifier);
        panel = f.find<SearchWidget>(QStringLiteral("searchPanel"));
        typeText(panel->field(), QStringLiteral("x"));
        f.click(f.find(QStringLiteral("searchClear")));
        QCOMPARE(panel->rows().size(), 2);
        composeHangul(panel->field(), QStringLiteral("회"));
        QTest::keyClick(panel->field(), Qt::Key_Escape);
        QCOMPARE(panel->field()->text(), QStringLiteral("회"));
        QTRY_VERIFY(!f.find(QStringLiteral("searchPanel")));
    }

    // A click on a hit while a syllable is still being composed: the input method commits it as the
    // pointer is pressed, the hits change under the click, and the hit now under the pointer opens.
    void searchClickWhileComposing()
    {
        UiFixture f;
        f.start();
        const QString weekly = createPage(*f.provider, PageType::note).id;
        updatePageTitle(*f.provider, weekly, QStringLiteral("주간 회의"));
        updatePageTitle(*f.provider, createPage(*f.provider, PageType::note).id, QStringLiteral("주가 분석"));
        f.window->mainScreen()->setFocus();
        f.key(Qt::Key_P, Qt::ControlModifier);
        auto* panel = f.find<SearchWidget>(QStringLiteral("searchPanel"));
        QVERIFY(panel);
        typeText(panel->field(), QStringLiteral("주"));
        QInputMethodEvent composing(QStringLiteral("가"), {});
        QApplication::sendEvent(panel->field(), &composing);
        QCOMPARE(panel->rows().size(), 2); // 가 may still become 간
        // The syllable ends as 간 when the press comes.
        CommitOnPress ime(panel->field(), QStringLiteral("간"));
        // Low in the first row, which stays where it is as the list shortens.
        const QRect first = panel->rowRect(0);
        clickThroughWindow(panel->list()->viewport(), QPoint(first.center().x(), first.top() + first.height() * 7 / 8));
        QVERIFY(ime.committed);
        QTRY_VERIFY(!f.find(QStringLiteral("searchPanel")));
        QCOMPARE(f.provider->currentPageId(), weekly);
    }

    // A click opens the row under it however the pointer got there: in one jump with no move before
    // the press (a touchpad tap, a tablet), on a recent page with an empty query, or as a double-click.
    void searchRowsOpenOnAnyClick_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("hit, one jump") << QStringLiteral("주간") << false;
        QTest::newRow("recent page, one jump") << QString() << false;
        QTest::newRow("hit, double-click") << QStringLiteral("주간") << true;
        QTest::newRow("recent page, double-click") << QString() << true;
    }
    void searchRowsOpenOnAnyClick()
    {
        QFETCH(QString, query);
        QFETCH(bool, doubleClick);
        UiFixture f;
        f.start();
        const QString weekly = createPage(*f.provider, PageType::note).id;
        updatePageTitle(*f.provider, weekly, QStringLiteral("주간 회의"));
        const QString start = f.provider->store().rootPageIds[0];
        f.provider->navigateToPage(weekly);
        f.flush();
        f.provider->navigateToPage(start);
        f.flush();
        QCOMPARE(f.provider->currentPageId(), start);
        f.window->mainScreen()->setFocus();
        f.key(Qt::Key_P, Qt::ControlModifier);
        auto* panel = f.find<SearchWidget>(QStringLiteral("searchPanel"));
        QVERIFY(panel);
        typeText(panel->field(), query);
        f.flush();
        const int row = query.isEmpty() ? 1 : 0; // the second recent page is not the highlighted one
        QVERIFY(panel->rows().size() > row);
        const QString expected = panel->rows()[row].pageId;
        QVERIFY(expected != f.provider->currentPageId());
        QWindow* window = f.window->windowHandle();
        const QPoint at = panel->list()->viewport()->mapTo(f.window.get(), panel->rowRect(row).center());
        if (doubleClick)
            QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, at);
        else
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
        f.flush();
        QTRY_VERIFY(!f.find(QStringLiteral("searchPanel")));
        QCOMPARE(f.provider->currentPageId(), expected);
    }

    // The query field stays where the panel opened it, whatever the number of hits below it.
    void searchFieldStaysPut()
    {
        UiFixture f;
        SearchWidget* panel = searchOverMeetings(f, 12);
        QVERIFY(panel);
        auto fieldAt = [&] { return panel->field()->mapTo(f.window.get(), QPoint(0, 0)).y(); };
        const int opened = fieldAt();
        QList<qsizetype> counts;
        for (const char* query : {"회의", "회의 1", "없는말", "회", ""}) {
            panel->field()->setText(QString::fromUtf8(query));
            f.flush();
            counts << panel->rows().size();
            QCOMPARE(fieldAt(), opened);
        }
        QVERIFY(counts[0] > counts[1] && counts[1] > counts[2]);
    }

    // A query with fewer hits than the one before shrinks the panel to them: the first hit sits right
    // under the field, with no empty band above it, and the panel ends under the last hit.
    void searchPanelShrinksToFewerHits()
    {
        UiFixture f;
        SearchWidget* panel = searchOverMeetings(f, 30);
        QVERIFY(panel);
        const QWidget* divider = panel->findChild<QWidget*>(QStringLiteral("searchDivider"));
        for (const char* query : {"회의", "회의 2", "회의", "회의 29"}) {
            panel->field()->setText(QString::fromUtf8(query));
            f.flush();
            QVERIFY(!panel->rows().isEmpty());
            const int firstTop = panel->list()->viewport()->mapTo(panel, panel->rowRect(0).topLeft()).y();
            const int belowDivider = divider->geometry().bottom() + 1;
            QVERIFY2(firstTop - belowDivider <= 8, query);
            const int lastBottom =
                panel->list()->viewport()->mapTo(panel, panel->rowRect(int(panel->rows().size()) - 1).bottomLeft()).y();
            if (lastBottom < panel->list()->viewport()->height()) // every hit in view: the panel ends under them
                QVERIFY2(panel->height() - lastBottom < 80, query);
        }
    }

    // What a search reads of each block is made in the background once a workspace is shown, so the
    // first keystroke does not make it for every block.
    void searchTextsAreMadeAhead()
    {
        UiFixture f;
        f.start();
        WorkspaceStore incoming = f.provider->store();
        f.import(incoming);
        f.flush();
        QVERIFY(!f.provider->store().pages.empty());
        QTRY_VERIFY(std::all_of(f.provider->store().pages.begin(), f.provider->store().pages.end(),
                                [&](const auto& entry) { return f.provider->searchIndex().covers(entry.first); }));
    }

    // The reasons a file is refused, said in Korean, with the technical reason kept as details.
    void importErrorsInKorean_data()
    {
        QTest::addColumn<QString>("technical");
        QTest::addColumn<QString>("message");
        QTest::newRow("syntax") << "not valid JSON: syntax error while parsing value - invalid literal; last read: "
                                   "'x'; at line 1, column 2"
                                << "파일을 읽을 수 없습니다: JSON 형식이 아닙니다 (1행 2열)";
        QTest::newRow("field") << "workspace: \"workspaceId\" is missing"
                               << "파일을 읽을 수 없습니다: Ondrel 작업 공간 파일이 아니거나 내용이 손상되었습니다";
        QTest::newRow("file") << "/home/u/a.json: No such file or directory"
                              << "파일을 열 수 없습니다. 파일이 있는지, 읽을 권한이 있는지 확인하세요.";
    }
    void importErrorsInKorean()
    {
        QFETCH(QString, technical);
        QFETCH(QString, message);
        const UserError e = importError(technical);
        QCOMPARE(e.message, message);
        QCOMPARE(e.details, technical);
        QVERIFY(importError(QString(5000, QLatin1Char('x'))).details.size() < 500);
    }

    // A big workspace searched with the pointer resting over the list: the list opens at the top
    // with the first hit selected, and Enter opens that hit.
    // Korean is searched as it is composed: hits show for the syllable still being typed, by
    // initial consonants, and with the matched part marked.
    void searchWhileComposingKorean()
    {
        UiFixture f;
        f.start();
        const QString note = createPage(*f.provider, PageType::note).id;
        updatePageTitle(*f.provider, note, QStringLiteral("회의록"));
        f.window->mainScreen()->setFocus();
        f.key(Qt::Key_P, Qt::ControlModifier);
        auto* panel = f.find<SearchWidget>(QStringLiteral("searchPanel"));
        QVERIFY(panel);
        auto compose = [&](const QString& preedit, const QString& commit = QString()) {
            QInputMethodEvent e(preedit, {});
            if (!commit.isEmpty())
                e.setCommitString(commit);
            QApplication::sendEvent(panel->field(), &e);
            f.flush();
        };
        auto titles = [&] {
            QStringList out;
            for (const SearchWidget::Row& r : panel->rows())
                out << r.title;
            return out;
        };
        // 회 → 회의 → 회의로 → 회의록, the last syllable always still being composed.
        compose(QStringLiteral("회"));
        QCOMPARE(titles(), QStringList{"회의록"});
        compose(QStringLiteral("횡"));
        QCOMPARE(titles(), QStringList{"회의록"}); // ㅇ taken as a final for now
        compose(QStringLiteral("으"), QStringLiteral("회"));
        compose(QStringLiteral("의"));
        QCOMPARE(panel->field()->text(), QStringLiteral("회"));
        compose(QStringLiteral("로"), QStringLiteral("의"));
        QCOMPARE(titles(), QStringList{"회의록"});
        QCOMPARE(panel->rows()[0].titleMark, (std::pair<qsizetype, qsizetype>{0, 3}));
        QCOMPARE(panel->shownTitle(0).marked, QStringLiteral("회의록"));
        // Initial consonants.
        panel->field()->clear();
        compose(QString(), QStringLiteral("ㅎㅇㄹ"));
        QCOMPARE(titles(), QStringList{"회의록"});
        QCOMPARE(panel->shownTitle(0).marked, QStringLiteral("회의록"));
    }

    void searchIgnoresARestingPointer()
    {
        UiFixture f;
        f.start();
        for (int i = 0; i < 40; ++i)
            updatePageTitle(*f.provider, createPage(*f.provider, PageType::note).id,
                            QStringLiteral("회의록 %1").arg(i));
        QTRY_COMPARE(treeTitles(f).size(), 42);
        QTest::mouseMove(f.window.get(), f.window->rect().center());
        f.window->mainScreen()->setFocus();
        f.key(Qt::Key_P, Qt::ControlModifier);
        auto* panel = f.find<SearchWidget>(QStringLiteral("searchPanel"));
        QVERIFY(panel);
        typeText(panel->field(), QStringLiteral("회의록"));
        // Rows that appear or scroll under the resting pointer get enter events (and the pointer's
        // unchanged position), as a desktop sends them.
        const QPoint pointer = f.window->rect().center();
        QWidget* viewport = panel->list()->viewport();
        QTRY_VERIFY(viewport->rect().contains(viewport->mapFrom(f.window.get(), pointer)));
        QVERIFY(panel->list()->indexAt(viewport->mapFrom(f.window.get(), pointer)).row() > 0);
        for (int i = 0; i < 8; ++i) {
            const QPointF local = viewport->mapFrom(f.window.get(), pointer);
            QEnterEvent enter(local, local, f.window->mapToGlobal(QPointF(pointer)));
            QApplication::sendEvent(viewport, &enter);
            QMouseEvent move(QEvent::MouseMove, local, f.window->mapToGlobal(QPointF(pointer)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            f.flush();
        }
        QCOMPARE(panel->highlighted(), 0);
        QCOMPARE(panel->list()->verticalScrollBar()->value(), 0);
        const QString first = panel->rows()[0].pageId;
        QTest::keyClick(panel->field(), Qt::Key_Return);
        QTRY_COMPARE(f.provider->currentPageId(), first);
    }

    // Deleting for ever needs a click on an × the pointer moved onto: the next row, sliding under
    // a pointer that did not move, is not deleted by the second click.
    void trashRowsShiftingUnderThePointer()
    {
        UiFixture f;
        f.start();
        QStringList ids;
        for (int i = 0; i < 3; ++i) {
            ids << createPage(*f.provider, PageType::note).id;
            archivePage(*f.provider, ids.last());
        }
        QTRY_VERIFY(shownRow(f, SidebarRowKind::trashHeader));
        clickRow(shownRow(f, SidebarRowKind::trashHeader));
        auto rows = trashRows(f);
        QCOMPARE(rows.size(), 3);
        const QString firstId = rows[0].pageId();
        clickPart(rows[0], SidebarRowPart::deleteForever);
        QTRY_VERIFY(!f.provider->store().pages.contains(firstId));
        rows = trashRows(f);
        QCOMPARE(rows.size(), 2);
        clickPart(rows[0], SidebarRowPart::deleteForever, false); // the same spot, the pointer never moved
        QCOMPARE(archivedPages(f.provider->store()).size(), 2);
        clickPart(rows[0], SidebarRowPart::deleteForever);
        QTRY_COMPARE(archivedPages(f.provider->store()).size(), 1);
        // The keyboard deletes the row it is on.
        SidebarTreeView* view = treeView(f);
        view->setFocus(Qt::TabFocusReason);
        view->setCurrentIndex(trashRows(f).first().index);
        QTest::keyClick(view, Qt::Key_Delete);
        QTRY_COMPARE(archivedPages(f.provider->store()).size(), 0);
    }

    // A stored workspace that cannot be read: the default one stands in, the user is told once, and
    // the kept text can be written to a file as it was.
    void keptAsideWorkspaceIsMentioned()
    {
        QTemporaryDir dir;
        UiFixture f;
        const std::string broken = "{\"workspaceId\": \"ws_1\", \"pages\": [1, 2";
        f.state->values[kWorkspaceKey] = broken;
        f.start();
        QTRY_VERIFY(f.find(QStringLiteral("keptAsideNotice")));
        QVERIFY(f.find<QLabel>(QStringLiteral("keptAsideText"))->text().contains(QStringLiteral("따로 보관")));
        keepScreenshot(*f.window, QStringLiteral("kept-aside-light"));
        f.files->savePath = dir.filePath(QStringLiteral("kept.json"));
        f.click(f.find(QStringLiteral("keptAsideSave")));
        OverlayHost* host = OverlayHost::of(f.window.get());
        QTRY_VERIFY(host->activeToast());
        QCOMPARE(host->activeToast()->title(), QStringLiteral("저장 완료"));
        QString error;
        QCOMPARE(readWholeFile(*f.files->savePath, &error), std::optional(broken));
        QVERIFY(f.find(QStringLiteral("keptAsideNotice"))); // stays until closed
        f.click(f.find(QStringLiteral("keptAsideClose")));
        QTRY_VERIFY(!f.find(QStringLiteral("keptAsideNotice")));

        // The next start reads the saved default workspace: nothing to mention.
        f.provider->saveNow();
        QTRY_VERIFY(f.state->writeCount() >= 1);
        UiFixture g;
        g.state = f.state;
        g.start();
        QVERIFY(!g.find(QStringLiteral("keptAsideNotice")));
    }

    // The bottom menu's "내보내기" and "가져오기" hold the iCalendar entries: the schedules go out to a
    // file, a file's events come in as one step that Ctrl+Z takes back, and a refused file says why.
    void calendarFilesFromTheBottomMenu()
    {
        QTemporaryDir dir;
        UiFixture f;
        f.start();
        SidebarWidget* sidebar = f.find<SidebarWidget>(QStringLiteral("sidebar"));
        addCalendarSchedule(*f.provider, "2025-03-07",
                            CalendarSchedule{"1", "회의", TimeOfDay{9, 0}, TimeOfDay{10, 0}, 0, {10}}.toJson());
        f.click(f.find(QStringLiteral("saveIndicator")));
        QMenu* menu = sidebar->bottomMenu();
        for (const auto& [name, title, entry] : {std::tuple{"exportMenu", "내보내기", "exportIcsAction"},
                                                 std::tuple{"importMenu", "가져오기", "importIcsAction"}}) {
            auto* submenu = menu->findChild<QMenu*>(QLatin1String(name));
            QVERIFY(submenu);
            QCOMPARE(submenu->menuAction()->text(), QString::fromUtf8(title));
            QVERIFY(menu->actions().contains(submenu->menuAction()));
            QAction* ics = submenu->findChild<QAction*>(QLatin1String(entry));
            QVERIFY(ics && submenu->actions().contains(ics));
            QCOMPARE(ics->text(), QStringLiteral("iCalendar (.ics)"));
        }

        f.files->savePath = dir.filePath(QStringLiteral("일정.ics"));
        clickSubmenuEntry(menu, "exportMenu", "exportIcsAction");
        OverlayHost* host = OverlayHost::of(f.window.get());
        QTRY_VERIFY(host->activeToast());
        QCOMPARE(host->activeToast()->title(), QStringLiteral("내보내기 완료"));
        QCOMPARE(host->activeToast()->message(), QStringLiteral("일정 1개를 내보냈습니다: ") + *f.files->savePath);
        QString error;
        QVERIFY(readWholeFile(*f.files->savePath, &error).value_or("").find("SUMMARY:회의\r\n") != std::string::npos);

        f.files->openPath = dir.filePath(QStringLiteral("other.ics"));
        QVERIFY(
            !writeWholeFile(*f.files->openPath,
                            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTAMP:20250101T000000Z\r\n"
                            "DTSTART;VALUE=DATE:20250307\r\nSUMMARY:다른 앱의 일정\r\nEND:VEVENT\r\nBEGIN:VTODO\r\n"
                            "UID:b\r\nEND:VTODO\r\nEND:VCALENDAR\r\n"));
        f.click(f.find(QStringLiteral("saveIndicator")));
        clickSubmenuEntry(sidebar->bottomMenu(), "importMenu", "importIcsAction");
        QTRY_COMPARE(host->activeToast()->title(), QStringLiteral("가져오기 완료"));
        QCOMPARE(host->activeToast()->message(),
                 QStringLiteral("일정 1개를 가져왔습니다. 가져오지 않은 항목: 일정이 아닌 항목(할 일 등) 1개."));
        QCOMPARE(f.provider->store().calendarSchedules.find("2025-03-07")->size(), 2u);
        QTRY_VERIFY(slidIn(host->activeToast()));
        keepScreenshot(*f.window, QStringLiteral("ics-import-toast"));
        f.window->mainScreen()->setFocus();
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.provider->store().calendarSchedules.find("2025-03-07")->size(), 1u);

        QVERIFY(!writeWholeFile(*f.files->openPath, "not a calendar"));
        f.click(f.find(QStringLiteral("saveIndicator")));
        clickSubmenuEntry(sidebar->bottomMenu(), "importMenu", "importIcsAction");
        QTRY_COMPARE(host->activeToast()->title(), QStringLiteral("가져오기 실패"));
        QCOMPARE(host->activeToast()->kind(), OverlayHost::ToastKind::error);
        QCOMPARE(host->activeToast()->message(),
                 QStringLiteral("iCalendar 파일이 아닙니다: BEGIN:VCALENDAR로 시작하지 않습니다."));
        QCOMPARE(f.provider->store().calendarSchedules.find("2025-03-07")->size(), 1u);
    }

    void saveAndLoadShowToasts()
    {
        QTemporaryDir dir;
        UiFixture f;
        f.start();
        SidebarWidget* sidebar = f.find<SidebarWidget>(QStringLiteral("sidebar"));
        f.files->savePath = dir.filePath(QStringLiteral("backup.json"));
        f.click(f.find(QStringLiteral("saveIndicator")));
        triggerMenu(sidebar->bottomMenu(), "saveAction");
        OverlayHost* host = OverlayHost::of(f.window.get());
        QTRY_VERIFY(host->activeToast());
        QCOMPARE(host->activeToast()->title(), QStringLiteral("저장 완료"));
        QCOMPARE(host->activeToast()->message(), QStringLiteral("저장됐습니다: ") + *f.files->savePath);
        QCOMPARE(host->activeToast()->hideDelayMs(), 2680);
        QTRY_VERIFY(f.state->writeCount() >= 1); // saved to the store too
        QTRY_VERIFY(slidIn(host->activeToast()));
        keepScreenshot(*f.window, QStringLiteral("toast-light"));

        // Load it back over a changed workspace, after confirming.
        f.provider->updateWorkspaceName(QStringLiteral("바뀐 이름"));
        f.files->openPath = f.files->savePath;
        f.click(f.find(QStringLiteral("saveIndicator")));
        triggerMenu(sidebar->bottomMenu(), "loadAction");
        QTRY_VERIFY(f.find(QStringLiteral("confirmDialog")));
        QCOMPARE(f.find<QLabel>(QStringLiteral("confirmText"))->text(),
                 QStringLiteral("현재 워크스페이스의 모든 데이터가 대체됩니다.\n계속하시겠습니까?"));
        keepScreenshot(*f.window, QStringLiteral("confirm-light"));
        f.click(f.find(QStringLiteral("confirmAccept")));
        QTRY_COMPARE(f.provider->store().workspaceName, QStringLiteral("My Ondrel"));
        QTRY_COMPARE(host->activeToast()->title(), QStringLiteral("불러오기 완료"));
        QCOMPARE(host->activeToast()->hideDelayMs(), 1680);
        QVERIFY(f.provider->currentPageId().isNull());

        // Cancelling the confirmation reads nothing; a bad file shows an error toast and changes nothing.
        f.click(f.find(QStringLiteral("saveIndicator")));
        triggerMenu(sidebar->bottomMenu(), "loadAction");
        QTRY_VERIFY(f.find(QStringLiteral("confirmDialog")));
        f.click(f.find(QStringLiteral("confirmCancel")));
        QTRY_VERIFY(!f.find(QStringLiteral("confirmDialog")));
        QVERIFY(!writeWholeFile(*f.files->openPath, "[]"));
        f.click(f.find(QStringLiteral("saveIndicator")));
        triggerMenu(sidebar->bottomMenu(), "loadAction");
        QTRY_VERIFY(f.find(QStringLiteral("confirmAccept")));
        f.click(f.find(QStringLiteral("confirmAccept")));
        QTRY_COMPARE(host->activeToast()->title(), QStringLiteral("불러오기 실패"));
        QCOMPARE(host->activeToast()->kind(), OverlayHost::ToastKind::error);
        // Said in Korean; the reader's own words stay available as the tooltip.
        QCOMPARE(host->activeToast()->message(),
                 QStringLiteral("파일을 읽을 수 없습니다: Ondrel 작업 공간 파일이 아니거나 내용이 손상되었습니다"));
        QVERIFY(!host->activeToast()->toolTip().isEmpty());
        QCOMPARE(f.provider->store().workspaceName, QStringLiteral("My Ondrel"));
        QTRY_VERIFY(slidIn(host->activeToast()));
        keepScreenshot(*f.window, QStringLiteral("toast-error-light"));

        // A cancelled save dialog shows nothing new.
        f.files->savePath.reset();
        Toast* before = host->activeToast();
        f.click(f.find(QStringLiteral("saveIndicator")));
        triggerMenu(sidebar->bottomMenu(), "saveAction"); // the dialog is answered before this returns
        QCOMPARE(host->activeToast(), before);
    }

    // The bottom menu's "내보내기" and "가져오기" hold JSON and Markdown; a page's row menu exports the
    // page as Markdown. An import adds pages and shows the first; a refused file says why in Korean and
    // changes nothing.
    void markdownFromTheMenus()
    {
        QTemporaryDir dir;
        UiFixture f;
        f.start();
        SidebarWidget* sidebar = f.find<SidebarWidget>(QStringLiteral("sidebar"));
        f.click(f.find(QStringLiteral("saveIndicator")));
        QMenu* menu = sidebar->bottomMenu();
        auto* exports = menu->findChild<QMenu*>(QStringLiteral("exportMenu"));
        auto* imports = menu->findChild<QMenu*>(QStringLiteral("importMenu"));
        QVERIFY(exports && imports);
        QCOMPARE(exports->title(), QStringLiteral("내보내기"));
        QCOMPARE(imports->title(), QStringLiteral("가져오기"));
        QStringList labels;
        for (QMenu* sub : {exports, imports})
            for (QAction* a : sub->actions())
                labels << a->text();
        QCOMPARE(labels, (QStringList{"JSON", "Markdown", "iCalendar (.ics)", "JSON", "Markdown 파일", "Markdown 폴더",
                                      "iCalendar (.ics)"}));

        f.files->folderPath = dir.filePath("out");
        QDir().mkpath(*f.files->folderPath);
        triggerMenu(menu, "exportMarkdownAction");
        QTRY_COMPARE(
            f.toast().left(18),
            QStringLiteral("Markdown 파일 %1개를 내보냈습니다").arg(f.provider->store().pages.size()).left(18));
        QVERIFY(QFile::exists(dir.filePath("out/시작하기.md")));

        const qsizetype pages = f.provider->store().pages.size();
        f.files->openPath = dir.filePath("옛날.md");
        QVERIFY(!writeWholeFile(*f.files->openPath, "\xC7\xD1\xB1\xDB"));
        f.click(f.find(QStringLiteral("saveIndicator")));
        triggerMenu(sidebar->bottomMenu(), "importMarkdownFileAction");
        QTRY_VERIFY(f.toast().contains(QStringLiteral("UTF-8 텍스트가 아닙니다")));
        QCOMPARE(f.provider->store().pages.size(), pages);

        f.files->openPath = dir.filePath("회의록.md");
        QVERIFY(!writeWholeFile(*f.files->openPath, "# 주간 회의\n\n- [ ] 발표 준비\n"));
        f.click(f.find(QStringLiteral("saveIndicator")));
        triggerMenu(sidebar->bottomMenu(), "importMarkdownFileAction");
        QTRY_COMPARE(f.provider->currentPage() ? f.provider->currentPage()->title : QString(),
                     QStringLiteral("회의록"));
        QCOMPARE(f.provider->store().pages.size(), pages + 1);
        QVERIFY(row(f, QStringLiteral("회의록")).index.isValid());

        f.click(f.find(QStringLiteral("saveIndicator")));
        triggerMenu(sidebar->bottomMenu(), "importMarkdownFolderAction");
        QTRY_COMPARE(f.provider->currentPage()->title, QStringLiteral("out"));
        QVERIFY(f.provider->store().pages.size() > pages + 2);

        clickPart(row(f, QStringLiteral("회의록")), SidebarRowPart::more);
        QMenu* rowMenu = sidebar->contextMenu();
        QVERIFY(rowMenu->findChild<QAction*>(QStringLiteral("exportMarkdownAction")));
        QVERIFY(!rowMenu->findChild<QAction*>(QStringLiteral("exportJsonAction")));
        f.files->folderPath = dir.filePath("one");
        QDir().mkpath(*f.files->folderPath);
        triggerMenu(rowMenu, "exportMarkdownAction");
        QTRY_VERIFY(QFile::exists(dir.filePath("one/회의록.md")));
        QFile written(dir.filePath("one/회의록.md"));
        QTRY_VERIFY(written.size() > 0);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("# 주간 회의\n\n- [ ] 발표 준비\n"));
    }

    // A large file is decoded off the UI thread: the sidebar shows the import under way meanwhile.
    void importShowsItIsUnderWay()
    {
        QTemporaryDir dir;
        UiFixture f;
        f.start();
        WorkspaceStore big = StorageService::createDefault();
        PageModel& first = *big.pages.find(big.rootPageIds[0]);
        for (int i = 0; i < 8000; ++i) {
            BlockModel b = BlockModel::create(first.id, BlockType::text);
            b.text = QStringLiteral("줄 %1").arg(i);
            first.blockIds << b.id;
            big.blocks.insertOrAssign(b.id, b.toJson());
        }
        big.workspaceName = QStringLiteral("큰 공간");
        f.files->openPath = dir.filePath(QStringLiteral("big.json"));
        QVERIFY(!writeWholeFile(*f.files->openPath, encodeWorkspace(big)));
        SidebarWidget* sidebar = f.find<SidebarWidget>(QStringLiteral("sidebar"));
        f.click(f.find(QStringLiteral("saveIndicator")));
        triggerMenu(sidebar->bottomMenu(), "loadAction");
        QTRY_VERIFY(f.find(QStringLiteral("confirmAccept")));
        f.find<QAbstractButton>(QStringLiteral("confirmAccept"))->click();
        QVERIFY(f.provider->isImporting());
        auto* indicator = f.find<BottomDropdownButton>(QStringLiteral("saveIndicator"));
        QTRY_COMPARE(indicator->text(), QStringLiteral("불러오는 중..."));
        QTRY_COMPARE_WITH_TIMEOUT(f.provider->store().workspaceName, QStringLiteral("큰 공간"), 60000);
        QTRY_COMPARE(indicator->text(), QStringLiteral("저장됨"));
        QVERIFY(!f.provider->isImporting());
    }

    void toastTimings()
    {
        UiFixture f;
        f.start();
        OverlayHost* host = OverlayHost::of(f.window.get());
        showTopRightToast(f.window.get(), QStringLiteral("하나"), QStringLiteral("첫째"));
        QPointer<Toast> first = host->activeToast();
        showTopRightToast(f.window.get(), QStringLiteral("둘"), QStringLiteral("둘째"), 500);
        QVERIFY(!first); // replaced at once
        QCOMPARE(host->activeToast()->hideDelayMs(), 300);
        showTopRightToast(f.window.get(), QStringLiteral("셋"), QStringLiteral("셋째"), 120000);
        QCOMPARE(host->activeToast()->hideDelayMs(), 60000);
        QPointer<Toast> toast = host->activeToast();
        QCOMPARE(toast->geometry().bottom() + 1, f.window->height() - 20);
        f.click(toast->findChild<QWidget*>(QStringLiteral("toastClose")));
        QVERIFY(toast->isDismissing());
        toast->dismiss(); // twice: still one slide-out
        QTRY_VERIFY_WITH_TIMEOUT(!toast, 2000);
        QVERIFY(!host->activeToast());
    }

    void settingsApplyAtOnce()
    {
        UiFixture f;
        f.start(QStringLiteral("Sepia")); // an unknown value follows the system
        auto* sidebar = f.find<SidebarWidget>(QStringLiteral("sidebar"));
        f.click(f.find(QStringLiteral("saveIndicator")));
        triggerMenu(sidebar->bottomMenu(), "settingsAction");
        auto* dialog = f.find<SettingsDialog>(QStringLiteral("settingsDialog"));
        QTRY_VERIFY(dialog);
        QCOMPARE(dialog->selectedTheme(), QStringLiteral("system"));
        QCOMPARE(f.find<QLabel>(QStringLiteral("settingsStorage"))->text(), QStringLiteral("로컬 (SQLite)"));
        QCOMPARE(f.find<QLabel>(QStringLiteral("settingsVersion"))->text(), QStringLiteral("1.0.0"));
        keepScreenshot(*f.window, QStringLiteral("settings-light"));

        f.click(f.find(QStringLiteral("theme_dark")));
        QCOMPARE(f.provider->store().settings.theme, QStringLiteral("dark"));
        QVERIFY(f.window->theme().dark);
        QVERIFY(AppTheme::of(dialog).dark); // the open dialog too
        QCOMPARE(dialog->selectedTheme(), QStringLiteral("dark"));
        f.flush();
        keepScreenshot(*f.window, QStringLiteral("settings-dark"));

        // The name is committed by Enter only; a composing syllable is kept.
        auto* name = f.find<ImeLineEdit>(QStringLiteral("settingsName"));
        name->setFocus();
        name->selectAll();
        typeText(name, QStringLiteral("새 공간 "));
        QCOMPARE(f.provider->store().workspaceName, QStringLiteral("My Ondrel"));
        composeHangul(name, QStringLiteral("팀"));
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(f.provider->store().workspaceName, QStringLiteral("새 공간 팀"));
        name->setText(QStringLiteral("   "));
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(f.provider->store().workspaceName, QStringLiteral("My Ondrel"));
        QCOMPARE(name->text(), QStringLiteral("   "));
        f.click(f.find(QStringLiteral("settingsClose")));
        QTRY_VERIFY(!f.find(QStringLiteral("settingsDialog")));
    }

    // Sidebar rows and the to-do check are buttons: with the keyboard on them Space and Enter press
    // them, a click leaves the keyboard where it was, and assistive tools learn what they are.
    void rowsAndChecksAreButtons_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("space") << int(Qt::Key_Space);
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("keypad enter") << int(Qt::Key_Enter);
    }

    void rowsAndChecksAreButtons()
    {
        QFETCH(int, key);
        UiFixture f;
        f.start();
        const QString start = f.provider->currentPageId();

        // The list is a tree to assistive tools, its rows named by their titles.
        SidebarTreeView* view = treeView(f);
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(view);
        QVERIFY(access);
        QCOMPARE(access->role(), QAccessible::Tree);
        bool named = false;
        for (int i = 0; i < access->childCount(); ++i)
            named = named || access->child(i)->text(QAccessible::Name) == QStringLiteral("프로젝트");
        QVERIFY(named);
        view->setFocus(Qt::TabFocusReason);
        view->setCurrentIndex(row(f, QStringLiteral("프로젝트")).index);
        QTest::keyClick(view, Qt::Key(key));
        QTRY_COMPARE(f.provider->currentPage()->title, QStringLiteral("프로젝트"));

        // A section header folds by its key and keeps the keyboard.
        view->setCurrentIndex(shownRow(f, SidebarRowKind::pagesHeader).index);
        QTest::keyClick(view, Qt::Key(key));
        QTRY_VERIFY(treeTitles(f).isEmpty());
        QCOMPARE(QApplication::focusWidget(), view);
        QTest::keyClick(view, Qt::Key(key));
        QTRY_COMPARE(treeTitles(f), (QStringList{"시작하기", "프로젝트"}));

        // The to-dos of 시작하기: the first is done.
        f.provider->navigateToPage(start);
        f.flush();
        auto checkedCount = [&] {
            int n = 0;
            for (const QString& id : f.provider->currentPage()->blockIds)
                n += findBlock(f.provider->store(), id)->checked;
            return n;
        };
        QCOMPARE(checkedCount(), 1);
        auto checks = f.findAll<QAbstractButton>(QStringLiteral("todoCheck"));
        QCOMPARE(checks.size(), 3);
        access = QAccessible::queryAccessibleInterface(checks[0]);
        QCOMPARE(access->role(), QAccessible::CheckBox);
        QVERIFY(access->state().checked);
        QVERIFY(!QAccessible::queryAccessibleInterface(checks[1])->state().checked);

        checks[1]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(checks[1], Qt::Key(key));
        QTRY_COMPARE(checkedCount(), 2);
        // The view was made again for the new state; the keyboard stayed on its check.
        QTRY_VERIFY(QApplication::focusWidget() &&
                    QApplication::focusWidget()->objectName() == QLatin1String("todoCheck"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QTRY_COMPARE(checkedCount(), 1);

        // A click toggles too, without taking the keyboard.
        f.click(f.findAll(QStringLiteral("todoCheck")).value(2));
        QTRY_COMPARE(checkedCount(), 2);
        const QWidget* focus = QApplication::focusWidget();
        QVERIFY(!focus || focus->objectName() != QLatin1String("todoCheck"));
    }

    // The buttons inside a page row answer on their own: the row's page does not open.
    void rowPartsDoNotOpenThePage()
    {
        UiFixture f;
        f.start();
        const QString start = f.provider->currentPageId();
        clickRow(row(f, QStringLiteral("프로젝트")));
        QCOMPARE(f.provider->currentPage()->title, QStringLiteral("프로젝트"));
        f.provider->navigateToPage(start);
        f.flush();

        // The row's more button shows while the pointer is over the row.
        clickPart(row(f, QStringLiteral("프로젝트")), SidebarRowPart::more);
        QMenu* menu = f.find<SidebarWidget>(QStringLiteral("sidebar"))->contextMenu();
        QVERIFY(menu && menu->isVisible());
        menu->close();
        clickPart(row(f, QStringLiteral("프로젝트")), SidebarRowPart::expander);
        QCOMPARE(treeTitles(f), (QStringList{"시작하기", "프로젝트", "노트"}));
        // A row without children keeps the arrow's place empty; a click there opens nothing either.
        clickPart(row(f, QStringLiteral("노트")), SidebarRowPart::expander);
        QCOMPARE(f.provider->currentPageId(), start);
        clickPart(row(f, QStringLiteral("프로젝트")), SidebarRowPart::expander);
        QCOMPARE(treeTitles(f), (QStringList{"시작하기", "프로젝트"}));
    }

    // Tab reaches the list at the page shown; the arrows move, Right and Left unfold and fold, Enter
    // opens a page or runs a row, the menu key opens the page's menu.
    void keyboardMovesOpensAndFolds()
    {
        UiFixture f;
        f.start();
        SidebarTreeView* view = treeView(f);
        const auto current = [&] { return Row{view, view->currentIndex()}; };
        view->setFocus(Qt::TabFocusReason);
        QCOMPARE(current().text(), QStringLiteral("시작하기"));
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(current().text(), QStringLiteral("프로젝트"));
        QTest::keyClick(view, Qt::Key_Right);
        QTRY_COMPARE(treeTitles(f), (QStringList{"시작하기", "프로젝트", "노트"}));
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(current().text(), QStringLiteral("노트"));
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_COMPARE(f.provider->currentPage()->title, QStringLiteral("노트"));
        QVERIFY(current().isActive());

        view->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view, Qt::Key_Left); // to the parent
        QCOMPARE(current().text(), QStringLiteral("프로젝트"));
        QTest::keyClick(view, Qt::Key_Left); // folds it
        QTRY_COMPARE(treeTitles(f), (QStringList{"시작하기", "프로젝트"}));
        QTest::keyClick(view, Qt::Key_Menu);
        QMenu* menu = f.find<SidebarWidget>(QStringLiteral("sidebar"))->contextMenu();
        QVERIFY(menu && menu->isVisible());
        menu->close();

        QTest::keyClick(view, Qt::Key_End);
        QCOMPARE(current().kind(), SidebarRowKind::addPage);
        QTest::keyClick(view, Qt::Key_Return);
        chooseType(f, "note");
        QTRY_COMPARE(treeTitles(f).size(), 3);
    }

    // A page folded or unfolded in the tree is so under its favourite too, and rows added under it
    // show in both places.
    void favouriteAndTreeRowsUnfoldTogether()
    {
        UiFixture f;
        f.start();
        const QString project = row(f, QStringLiteral("프로젝트")).pageId();
        toggleFavorite(*f.provider, project);
        QTRY_COMPARE(treeTitles(f, SidebarRowKind::favoritesHeader), QStringList{"프로젝트"});
        clickPart(row(f, QStringLiteral("프로젝트")), SidebarRowPart::expander);
        QCOMPARE(treeTitles(f, SidebarRowKind::favoritesHeader), (QStringList{"프로젝트", "노트"}));
        QCOMPARE(treeTitles(f), (QStringList{"시작하기", "프로젝트", "노트"}));
        updatePageTitle(*f.provider, createPage(*f.provider, PageType::note, project).id, QStringLiteral("둘째"));
        QTRY_COMPARE(treeTitles(f), (QStringList{"시작하기", "프로젝트", "노트", "둘째"}));
        QCOMPARE(treeTitles(f, SidebarRowKind::favoritesHeader), (QStringList{"프로젝트", "노트", "둘째"}));
        clickPart(shownRows(f).at(1).second, SidebarRowPart::expander); // the favourite's row
        QCOMPARE(treeTitles(f), (QStringList{"시작하기", "프로젝트"}));
        QCOMPARE(treeTitles(f, SidebarRowKind::favoritesHeader), QStringList{"프로젝트"});
    }

    // Markup in a title is shown as the characters it is: the tags take room on the row.
    void markupInRowsIsText()
    {
        UiFixture f;
        f.start();
        updatePageTitle(*f.provider, createPage(*f.provider, PageType::note).id, QStringLiteral("B"));
        updatePageTitle(*f.provider, createPage(*f.provider, PageType::note).id, QStringLiteral("<b>B</b>"));
        f.provider->navigateToPage(f.provider->store().rootPageIds[0]);
        QTRY_VERIFY(row(f, QStringLiteral("<b>B</b>")) && row(f, QStringLiteral("B")));
        f.flush();
        SidebarTreeView* view = treeView(f);
        QTest::mouseMove(view->viewport(), QPoint(1, 1));
        const auto inkedColumns = [&](const Row& r) {
            const QImage img = view->viewport()->grab(view->rowGeometry(r.index).title()).toImage();
            const QColor bg = img.pixelColor(img.width() - 1, 0);
            int n = 0;
            for (int x = 0; x < img.width(); ++x)
                for (int y = 0; y < img.height(); ++y)
                    if (qAbs(img.pixelColor(x, y).lightness() - bg.lightness()) > 60) {
                        ++n;
                        break;
                    }
            return n;
        };
        const int plain = inkedColumns(row(f, QStringLiteral("B")));
        QVERIFY(plain > 0);
        QVERIFY2(inkedColumns(row(f, QStringLiteral("<b>B</b>"))) >= 4 * plain, "the tags are drawn");
    }

    // Open panels and the sidebar take the new colours when the theme is switched under them.
    void shownWidgetsFollowTheThemeSwitch_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("sidebarColour");
        QTest::newRow("save indicator") << ""
                                        << "saveIndicatorText" << true;
        QTest::newRow("settings") << "settings"
                                  << "settingsSection" << false;
        QTest::newRow("search") << "search"
                                << "searchSection" << false;
        QTest::newRow("new page") << "pageType"
                                  << "optionDescription" << false;
        QTest::newRow("confirmation") << "confirm"
                                      << "confirmText" << false;
    }

    void shownWidgetsFollowTheThemeSwitch()
    {
        QFETCH(QString, opened);
        QFETCH(QString, label);
        QFETCH(bool, sidebarColour);
        UiFixture f;
        f.start(QStringLiteral("light"));
        f.provider->navigateToPage(f.provider->store().rootPageIds[1]); // a recent page for the search list
        f.flush();
        if (opened == QLatin1String("settings"))
            SettingsDialog::open(*f.provider, f.window.get());
        else if (opened == QLatin1String("search"))
            SearchWidget::open(*f.provider, f.window.get());
        else if (opened == QLatin1String("pageType"))
            f.key(Qt::Key_N, Qt::ControlModifier);
        else if (opened == QLatin1String("confirm"))
            showConfirmDialog(f.window.get(), QStringLiteral("제목"), QStringLiteral("내용"), QStringLiteral("취소"),
                              QStringLiteral("확인"), [](bool) {});
        f.flush();
        auto colour = [&] {
            QLabel* l = f.find<QLabel>(label);
            return l ? l->palette().color(QPalette::WindowText) : QColor();
        };
        auto expected = [&](const AppTheme& theme) {
            return sidebarColour ? SidebarTheme::of(theme).secondaryText : theme.secondaryText;
        };
        QCOMPARE(colour(), expected(AppTheme::light()));
        f.provider->setTheme(QStringLiteral("dark"));
        QTRY_COMPARE(colour(), expected(AppTheme::darkTheme()));
    }

    void darkScreenshots()
    {
        UiFixture f;
        f.start(QStringLiteral("dark"));
        const QString board = createPage(*f.provider, PageType::board, f.provider->store().rootPageIds[0]).id;
        toggleFavorite(*f.provider, board);
        archivePage(*f.provider, f.provider->store().rootPageIds[1]);
        QTRY_VERIFY(shownRow(f, SidebarRowKind::trashHeader));
        clickRow(shownRow(f, SidebarRowKind::trashHeader));
        keepScreenshot(*f.window, QStringLiteral("sidebar-dark"));
        f.window->mainScreen()->setFocus();
        f.key(Qt::Key_N, Qt::ControlModifier);
        keepScreenshot(*f.window, QStringLiteral("page-type-dark"));
        f.key(Qt::Key_Escape);
        f.window->mainScreen()->setFocus();
        f.key(Qt::Key_P, Qt::ControlModifier);
        typeText(f.find<SearchWidget>(QStringLiteral("searchPanel"))->field(), QStringLiteral("시작"));
        keepScreenshot(*f.window, QStringLiteral("search-dark"));
        f.key(Qt::Key_Escape);
        showTopRightToast(f.window.get(), QStringLiteral("저장됐습니다: /home/me/ondrel_20251215.json"),
                          QStringLiteral("저장 완료"));
        QTRY_VERIFY(slidIn(OverlayHost::of(f.window.get())->activeToast()));
        keepScreenshot(*f.window, QStringLiteral("toast-dark"));
        QVERIFY(f.window->theme().dark);
    }
};

QTEST_MAIN(TestSidebar)
#include "test_sidebar.moc"
