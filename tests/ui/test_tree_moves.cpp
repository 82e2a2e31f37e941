// Moving pages from the sidebar: dragging rows with the pointer, the keys on a focused row, and the
// destination picker of the page menus.
#include "common/ime_line_edit.h"
#include "core/operations/page_operations.h"
#include "screens/editor_screen.h"
#include "shell/move_page_dialog.h"
#include "shell/sidebar_model.h"
#include "shell/sidebar_tree_view.h"
#include "shell/sidebar_widget.h"
#include "ui_fixture.h"

#include <QAbstractButton>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QToolTip>

using namespace ondrel;

namespace {

// The default workspace (시작하기, 프로젝트 holding 노트) and the top-level pages 가, 나, 다.
struct Moves
{
    UiFixture f;
    QHash<QString, QString> ids; // title → id

    Moves()
    {
        f.start();
        for (const auto& [id, page] : f.provider->store().pages)
            ids.insert(page.title, id);
        for (const char* title : {"가", "나", "다"}) {
            const QString id = createPage(*f.provider, PageType::note).id;
            updatePageTitle(*f.provider, id, QString::fromUtf8(title));
            ids.insert(QString::fromUtf8(title), id);
        }
        f.provider->navigateToPage(ids["시작하기"]);
        UiFixture::flush();
    }
    SidebarTreeView* view() const { return f.find<SidebarTreeView>(QStringLiteral("sidebarTree")); }
    SidebarModel& model() const { return view()->sidebarModel(); }
    QModelIndex rowOf(const QString& title) const { return model().treeIndex(ids[title]); }
    // A point in the row of `title`, `fraction` of the way down its face.
    QPoint at(const QString& title, double fraction) const
    {
        const QModelIndex row = rowOf(title);
        view()->scrollTo(row);
        const QRect face = view()->rowGeometry(row).face();
        return QPoint(face.left() + 60, face.top() + int(face.height() * fraction));
    }
    // The tree as stored: "가(다),나" for the top level, children in brackets.
    QString outline(const QStringList& list) const
    {
        QStringList parts;
        for (const QString& id : list) {
            const PageModel* p = f.provider->store().pages.find(id);
            if (!p || p->isArchived)
                continue;
            parts << p->title + (p->children.isEmpty() ? QString() : "(" + outline(p->children) + ")");
        }
        return parts.join(',');
    }
    QString outline() const { return outline(f.provider->store().rootPageIds); }
    // Whether the row is in view with a few rows of the list above and below it (where the list has
    // them).
    bool withContext(const QModelIndex& row) const
    {
        const QRect r = view()->visualRect(row);
        const QRect shown = view()->viewport()->rect();
        const QScrollBar* bar = view()->verticalScrollBar();
        const int context = 3 * SidebarRowGeometry::kRowHeight;
        return shown.contains(r) && (r.top() >= context || bar->value() == bar->minimum()) &&
               (r.bottom() <= shown.bottom() - context || bar->value() == bar->maximum());
    }
    // Presses on a row, moves the pointer as a person does, and lets go at `to` (or where `held` moved
    // it, `letGoAt`); `held` runs before the button is let go.
    void drag(QPoint from, QPoint to, const std::function<void()>& held = {}, const QPoint* letGoAt = nullptr) const
    {
        QWidget* vp = view()->viewport();
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(vp, from + QPoint(0, 3));
        QTest::mouseMove(vp, from + QPoint(0, 8));
        QTest::mouseMove(vp, to);
        UiFixture::flush();
        if (held)
            held();
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, letGoAt ? *letGoAt : to);
        UiFixture::flush();
    }
};

} // namespace

class TestTreeMoves : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void dragsARow_data()
    {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<double>("fraction"); // where on the target row the button is let go
        QTest::addColumn<int>("zone");
        QTest::addColumn<QString>("expected");
        const int before = int(SidebarDropZone::before), into = int(SidebarDropZone::into),
                  after = int(SidebarDropZone::after);
        QTest::newRow("before a row") << "다"
                                      << "가" << 0.1 << before << "시작하기,프로젝트(노트),다,가,나";
        QTest::newRow("after a row") << "가"
                                     << "나" << 0.9 << after << "시작하기,프로젝트(노트),나,가,다";
        QTest::newRow("into a row") << "다"
                                    << "가" << 0.5 << into << "시작하기,프로젝트(노트),가(다),나";
        QTest::newRow("into a row that has pages") << "가"
                                                   << "프로젝트" << 0.5 << into << "시작하기,프로젝트(노트,가),나,다";
        QTest::newRow("up, before the first row") << "나"
                                                  << "시작하기" << 0.05 << before << "나,시작하기,프로젝트(노트),가,다";
    }

    // A row dragged with the pointer shows where it would go (a line before or after a row, or the row
    // marked), and lands there when let go: one step that undo takes back.
    void dragsARow()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(double, fraction);
        QFETCH(int, zone);
        QFETCH(QString, expected);
        Moves m;
        const QString before = m.outline();
        m.drag(m.at(dragged, 0.5), m.at(target, fraction), [&] {
            QVERIFY(m.view()->isDragging());
            QCOMPARE(m.view()->dropTarget().row, QPersistentModelIndex(m.rowOf(target)));
            QCOMPARE(int(m.view()->dropTarget().zone), zone);
            QVERIFY(!m.view()->dropTarget().refused);
            keepScreenshot(*m.view(), QStringLiteral("tree-drag-") + QTest::currentDataTag());
        });
        QVERIFY(!m.view()->isDragging());
        QCOMPARE(m.outline(), expected);
        // The page shown did not change, and the moved row is in sight.
        QCOMPARE(m.f.provider->currentPageId(), m.ids["시작하기"]);
        QVERIFY(m.rowOf(dragged).isValid());
        QCOMPARE(m.f.provider->undoLabel(), QStringLiteral("페이지 이동"));
        QVERIFY(m.f.provider->undo());
        QCOMPARE(m.outline(), before);
    }

    // A drop the move refuses says why and changes nothing; Esc drops nothing; the favourites take no
    // page; a short press still opens the page.
    void dropsThatMoveNothing()
    {
        Moves m;
        const QString before = m.outline();
        m.model().setExpanded(m.ids["프로젝트"], true);
        m.drag(m.at("프로젝트", 0.5), m.at("노트", 0.5), [&] { QVERIFY(m.view()->dropTarget().refused); });
        QCOMPARE(m.f.toast(), QStringLiteral("페이지를 자신의 하위 페이지 안으로 옮길 수 없습니다."));
        QCOMPARE(m.outline(), before);
        QVERIFY(m.f.provider->undoLabel() != QStringLiteral("페이지 이동"));

        m.drag(m.at("다", 0.5), m.at("가", 0.1), [&] {
            QVERIFY(m.view()->dropTarget().row.isValid());
            QTest::keyClick(m.f.window.get(), Qt::Key_Escape);
            QVERIFY(!m.view()->isDragging());
        });
        QCOMPARE(m.outline(), before);

        toggleFavorite(*m.f.provider, m.ids["가"]);
        UiFixture::flush();
        QModelIndex favourite;
        for (const QModelIndex& i : m.model().indexesOf(m.ids["가"]))
            if (i.data(SidebarModel::InFavoritesRole).toBool())
                favourite = i;
        QVERIFY(favourite.isValid());
        const QRect face = m.view()->rowGeometry(favourite).face();
        m.drag(m.at("다", 0.5), QPoint(face.left() + 60, face.center().y()),
               [&] { QVERIFY(!m.view()->dropTarget().row.isValid()); });
        QCOMPARE(m.outline(), before);
        QCOMPARE(m.f.provider->undoLabel(), QStringLiteral("즐겨찾기 추가"));

        QTest::mouseClick(m.view()->viewport(), Qt::LeftButton, Qt::NoModifier, m.at("나", 0.5));
        UiFixture::flush();
        QCOMPARE(m.f.provider->currentPageId(), m.ids["나"]);
    }

    // Hiding the sidebar (Ctrl+\) while a page is held drops nothing: the sidebar slides out of view
    // without being hidden, and a page let go then would land on rows no one sees.
    void hidingTheSidebarDropsNothing()
    {
        Moves m;
        const QString before = m.outline();
        const QPoint target = m.at("가", 0.5);
        m.drag(m.at("다", 0.5), target, [&] {
            QVERIFY(m.view()->isDragging());
            QCOMPARE(m.view()->dropTarget().row, QPersistentModelIndex(m.rowOf("가")));
            QTest::keyClick(m.f.window.get(), Qt::Key_Backslash, Qt::ControlModifier);
            UiFixture::flush();
            QVERIFY(!m.view()->isDragging());
            QTest::mouseMove(m.view()->viewport(), target + QPoint(0, 2));
        });
        QCOMPARE(m.outline(), before);
        QVERIFY(m.f.provider->undoLabel() != QStringLiteral("페이지 이동"));
    }

    // Resting on a folded row unfolds it, so a page can go deeper; near the bottom edge the list scrolls.
    void unfoldsAndScrollsWhileHeld()
    {
        Moves m;
        QVERIFY(!m.model().isExpanded(m.ids["프로젝트"]));
        QPoint deeper;
        m.drag(
            m.at("다", 0.5), m.at("프로젝트", 0.5),
            [&] {
                QTRY_VERIFY(m.model().isExpanded(m.ids["프로젝트"]));
                deeper = m.at("노트", 0.5);
                QTest::mouseMove(m.view()->viewport(), deeper);
                UiFixture::flush();
                QCOMPARE(m.view()->dropTarget().row, QPersistentModelIndex(m.rowOf("노트")));
            },
            &deeper);
        QCOMPARE(m.outline(), "시작하기,프로젝트(노트(다)),가,나");

        for (int i = 0; i < 60; ++i)
            createPage(*m.f.provider, PageType::note);
        m.f.provider->navigateToPage(m.ids["시작하기"]);
        UiFixture::flush();
        QScrollBar* bar = m.view()->verticalScrollBar();
        bar->setValue(0);
        QVERIFY(bar->maximum() > 0);
        const QPoint bottom(60, m.view()->viewport()->height() - 5);
        m.drag(m.at("가", 0.5), bottom, [&] {
            QTRY_VERIFY(bar->value() > 200);
            QTest::keyClick(m.f.window.get(), Qt::Key_Escape);
        });
        QCOMPARE(m.outline(m.f.provider->store().rootPageIds.mid(0, 4)), "시작하기,프로젝트(노트(다)),가,나");
    }

    // Held at an edge, the list scrolls faster the longer the pointer rests there, so a long tree is
    // crossed in seconds; it stops as soon as the pointer leaves the edge, and at the list's end.
    void edgeScrollSpeedsUp()
    {
        Moves m;
        for (int i = 0; i < 600; ++i)
            createPage(*m.f.provider, PageType::note);
        m.f.provider->navigateToPage(m.ids["시작하기"]);
        UiFixture::flush();
        QScrollBar* bar = m.view()->verticalScrollBar();
        bar->setValue(0);
        QVERIFY(bar->maximum() > 15'000); // about 40 s at 14 px every 30 ms
        QWidget* vp = m.view()->viewport();
        const QPoint bottom(60, vp->height() - 1);
        m.drag(m.at("가", 0.5), bottom, [&] {
            QTRY_VERIFY(bar->value() > 2'000);
            // Out of the edge zone: not a pixel more.
            QTest::mouseMove(vp, QPoint(60, vp->height() / 2));
            UiFixture::flush();
            const int left = bar->value();
            QTRY_VERIFY(!m.view()->isEdgeScrolling());
            UiFixture::flush();
            QCOMPARE(bar->value(), left);
            // Back at the edge, the rest counts afresh, and the list runs to its end and stops there.
            QTest::mouseMove(vp, bottom);
            QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), 15'000);
            QTest::keyClick(m.f.window.get(), Qt::Key_Escape);
        });
        QVERIFY(!m.view()->isDragging());
    }

    // Alt+Shift with the arrows moves the focused row's page: up and down among its siblings, right
    // into the sibling above (last), left out of its parent (just after it). The row keeps the keyboard.
    void movesWithTheKeys()
    {
        Moves m;
        SidebarTreeView* view = m.view();
        view->setFocus(Qt::TabFocusReason);
        view->selectionModel()->setCurrentIndex(m.rowOf("다"), QItemSelectionModel::NoUpdate);
        const auto press = [&](Qt::Key key) {
            QTest::keyClick(view, key, Qt::AltModifier | Qt::ShiftModifier);
            UiFixture::flush();
            QCOMPARE(view->currentIndex().data(SidebarModel::PageIdRole).toString(), m.ids["다"]);
        };
        press(Qt::Key_Up);
        QCOMPARE(m.outline(), "시작하기,프로젝트(노트),가,다,나");
        press(Qt::Key_Right);
        QCOMPARE(m.outline(), "시작하기,프로젝트(노트),가(다),나");
        press(Qt::Key_Left);
        QCOMPARE(m.outline(), "시작하기,프로젝트(노트),가,다,나");
        press(Qt::Key_Down);
        QCOMPARE(m.outline(), "시작하기,프로젝트(노트),가,나,다");
        press(Qt::Key_Down); // the last stays last: no step
        press(Qt::Key_Up);
        press(Qt::Key_Up);
        press(Qt::Key_Right);
        QCOMPARE(m.outline(), "시작하기,프로젝트(노트,다),가,나");
        press(Qt::Key_Up);
        QCOMPARE(m.outline(), "시작하기,프로젝트(다,노트),가,나");
        QVERIFY(view->hasFocus());
        // Each move was one step.
        int moves = 0;
        while (m.f.provider->undoLabel() == QStringLiteral("페이지 이동") && m.f.provider->undo())
            ++moves;
        QCOMPARE(moves, 8);
        QCOMPARE(m.outline(), "시작하기,프로젝트(노트),가,나,다");
    }

    // "이동..." in the row's menu opens the picker: typing finds the destination, Enter moves the page
    // there; the page itself is refused in the picker, which stays open and says why.
    void movesWithThePickerFromTheSidebar()
    {
        Moves m;
        auto* sidebar = m.f.find<SidebarWidget>(QStringLiteral("sidebar"));
        sidebar->showContextMenu(m.ids["다"]);
        QMenu* menu = sidebar->contextMenu();
        QAction* move = menu->findChild<QAction*>(QStringLiteral("moveAction"));
        QVERIFY(move);
        QCOMPARE(move->text(), QStringLiteral("이동..."));
        move->trigger();
        menu->close();
        UiFixture::flush();
        auto* picker = m.f.find<MovePageDialog>(QStringLiteral("movePageDialog"));
        QVERIFY(picker);
        QCOMPARE(picker->shownAt(0).title, QStringLiteral("최상위"));
        // The offscreen platform leaves the window inactive after a pop-up closes; a desktop activates
        // it again.
        QApplication::setActiveWindow(m.f.window.get());
        QTRY_VERIFY(picker->field()->hasFocus());

        // The only hit is the page itself: the top level stays chosen, and the hit is refused.
        typeText(picker->field(), QStringLiteral("다"));
        UiFixture::flush();
        QCOMPARE(picker->highlighted(), 0);
        m.f.key(Qt::Key_Down);
        QCOMPARE(picker->shownAt(picker->highlighted()).title, QStringLiteral("다"));
        QVERIFY(picker->shownAt(picker->highlighted()).refused);
        m.f.key(Qt::Key_Return);
        QCOMPARE(picker->refusal(), QStringLiteral("페이지를 자기 자신 안으로 옮길 수 없습니다."));
        QVERIFY(m.f.find<MovePageDialog>(QStringLiteral("movePageDialog")));
        QVERIFY(!m.f.provider->canUndo() || m.f.provider->undoLabel() != QStringLiteral("페이지 이동"));

        picker->field()->clear();
        typeText(picker->field(), QStringLiteral("노"));
        UiFixture::flush();
        QCOMPARE(picker->shownAt(picker->highlighted()).title, QStringLiteral("노트"));
        QCOMPARE(picker->pathOf(picker->highlighted()), QStringLiteral("프로젝트"));
        m.f.key(Qt::Key_Return);
        QTRY_VERIFY(!m.f.find<MovePageDialog>(QStringLiteral("movePageDialog")));
        QCOMPARE(m.outline(), "시작하기,프로젝트(노트(다)),가,나");
        // The moved row shows in the tree, its parents unfolded.
        QVERIFY(m.rowOf("다").isValid());
        QCOMPARE(m.view()->currentIndex(), m.rowOf("다"));
    }

    // A hit deep in the tree shows the nearest pages above it, its path cut at the start, and the
    // whole path in a tooltip.
    void thePickerShowsTheNearestParents()
    {
        Moves m;
        QString above = m.ids["가"];
        for (int depth = 0; depth < 60; ++depth) {
            above = createPage(*m.f.provider, PageType::note, above).id;
            updatePageTitle(*m.f.provider, above, QStringLiteral("사슬 %1").arg(depth));
        }
        UiFixture::flush();
        MovePageDialog::open(*m.f.provider, m.ids["다"], m.f.window.get());
        UiFixture::flush();
        auto* picker = m.f.find<MovePageDialog>(QStringLiteral("movePageDialog"));
        QVERIFY(picker);
        QApplication::setActiveWindow(m.f.window.get());
        QTRY_VERIFY(picker->field()->hasFocus());
        typeText(picker->field(), QStringLiteral("사슬 59"));
        UiFixture::flush();
        const int row = picker->highlighted();
        QCOMPARE(picker->shownAt(row).title, QStringLiteral("사슬 59"));
        const QString shown = picker->shownPath(row, 200);
        QVERIFY2(shown.startsWith(QChar(0x2026)) && shown.endsWith(QStringLiteral("사슬 57 / 사슬 58")),
                 qPrintable(shown));
        QVERIFY(QFontMetrics(appFont(12)).horizontalAdvance(shown) <= 200);
        QVERIFY(picker->pathOf(row).startsWith(QStringLiteral("가 / 사슬 0 / 사슬 1 / ")));

        QWidget* vp = picker->list()->viewport();
        const QPoint at = picker->list()->visualRect(picker->list()->model()->index(row, 0)).center();
        QHelpEvent help(QEvent::ToolTip, at, vp->mapToGlobal(at));
        QApplication::sendEvent(vp, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text().contains(QStringLiteral("사슬 57 / 사슬 58")), qPrintable(QToolTip::text()));
        QToolTip::hideText();
    }

    // The editor's page menu has "이동..." too; with the keyboard alone the page goes to the top level.
    void movesWithThePickerFromTheEditor()
    {
        Moves m;
        m.f.provider->navigateToPage(m.ids["노트"]);
        UiFixture::flush();
        m.f.click(m.f.find(QStringLiteral("pageMenuButton")));
        auto* menu = m.f.find<QMenu>(QStringLiteral("editorPageMenu"));
        QVERIFY(menu && menu->isVisible());
        QAction* move = menu->findChild<QAction*>(QStringLiteral("moveAction"));
        QVERIFY(move);
        move->trigger();
        menu->close();
        UiFixture::flush();
        auto* picker = m.f.find<MovePageDialog>(QStringLiteral("movePageDialog"));
        QVERIFY(picker);
        // The tree, in order and indented: the page and the pages under it are refused.
        QStringList shown;
        for (const MovePageDialog::Destination& d : picker->shown())
            shown << QString(d.level * 2, ' ') + d.title + (d.refused ? "×" : "");
        QCOMPARE(shown, (QStringList{"최상위", "시작하기", "프로젝트", "  노트×", "가", "나", "다"}));
        m.f.key(Qt::Key_Down);
        m.f.key(Qt::Key_Up);
        QCOMPARE(picker->highlighted(), 0);
        m.f.key(Qt::Key_Return);
        QTRY_VERIFY(!m.f.find<MovePageDialog>(QStringLiteral("movePageDialog")));
        QCOMPARE(m.outline(), "시작하기,프로젝트,가,나,다,노트");
        // The breadcrumb follows the page's new place.
        QTRY_COMPARE(m.f.window->findChild<EditorScreen*>()->breadcrumb().size(), 1);
    }

    // A page moved from the editor's picker into a folded part of the tree shows at its new place in
    // the sidebar: the rows above it unfolded, in view, and the list's keyboard row on it.
    void aPickerMoveFromTheEditorShowsInTheSidebar()
    {
        Moves m;
        for (int i = 0; i < 40; ++i) // enough pages below for the list to scroll
            createPage(*m.f.provider, PageType::note);
        m.f.provider->navigateToPage(m.ids["다"]);
        UiFixture::flush();
        m.model().setExpanded(m.ids["프로젝트"], false);
        m.view()->scrollToBottom();
        UiFixture::flush();
        m.f.click(m.f.find(QStringLiteral("pageMenuButton")));
        auto* menu = m.f.find<QMenu>(QStringLiteral("editorPageMenu"));
        QVERIFY(menu);
        menu->findChild<QAction*>(QStringLiteral("moveAction"))->trigger();
        menu->close();
        UiFixture::flush();
        auto* picker = m.f.find<MovePageDialog>(QStringLiteral("movePageDialog"));
        QVERIFY(picker);
        QApplication::setActiveWindow(m.f.window.get());
        QTRY_VERIFY(picker->field()->hasFocus());
        typeText(picker->field(), QStringLiteral("노"));
        UiFixture::flush();
        QCOMPARE(picker->shownAt(picker->highlighted()).title, QStringLiteral("노트"));
        m.f.key(Qt::Key_Return);
        QTRY_VERIFY(!m.f.find<MovePageDialog>(QStringLiteral("movePageDialog")));
        QVERIFY2(m.outline().startsWith(QStringLiteral("시작하기,프로젝트(노트(다)),가,나,")), qPrintable(m.outline()));
        QTRY_VERIFY(m.rowOf("다").isValid());
        QVERIFY(m.model().isExpanded(m.ids["프로젝트"]) && m.model().isExpanded(m.ids["노트"]));
        QCOMPARE(m.view()->currentIndex(), m.rowOf("다"));
        QTRY_VERIFY(m.view()->viewport()->rect().contains(m.view()->visualRect(m.rowOf("다"))));
        QVERIFY(m.withContext(m.rowOf("다")));
    }

    // Undoing and redoing a move shows the page where it then stands, as the move did: the rows above
    // it unfolded, the row in view with rows around it, the list's keyboard row on it.
    void anUndoneMoveShowsInTheSidebar()
    {
        Moves m;
        for (int i = 0; i < 60; ++i) // enough pages below for the list to scroll
            createPage(*m.f.provider, PageType::note);
        m.f.provider->navigateToPage(m.ids["다"]);
        UiFixture::flush();
        QCOMPARE(movePage(*m.f.provider, m.ids["다"], m.ids["노트"], -1), std::nullopt);
        UiFixture::flush();
        QVERIFY(m.outline().startsWith(QStringLiteral("시작하기,프로젝트(노트(다)),가,나,")));
        auto inView = [&](const QString& title) { return m.withContext(m.rowOf(title)); };

        // Back among the top-level pages, far above the end of the list where it stands.
        m.view()->scrollToBottom();
        m.view()->setFocus();
        UiFixture::flush();
        m.f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m.f.provider->redoLabel(), QStringLiteral("페이지 이동"));
        QVERIFY(m.outline().startsWith(QStringLiteral("시작하기,프로젝트(노트),가,나,다,")));
        QCOMPARE(m.view()->currentIndex(), m.rowOf("다"));
        QTRY_VERIFY(inView("다"));

        // Under folded rows again, with the list at its end: they unfold and the list goes up to it.
        m.model().setExpanded(m.ids["프로젝트"], false);
        m.view()->scrollToBottom();
        UiFixture::flush();
        m.f.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(m.f.provider->undoLabel(), QStringLiteral("페이지 이동"));
        QTRY_VERIFY(m.rowOf("다").isValid());
        QVERIFY(m.model().isExpanded(m.ids["프로젝트"]) && m.model().isExpanded(m.ids["노트"]));
        QCOMPARE(m.view()->currentIndex(), m.rowOf("다"));
        QTRY_VERIFY(inView("다"));
        QVERIFY(m.view()->viewport()->rect().contains(m.view()->visualRect(m.rowOf("프로젝트")))); // and its parents
    }

    // A page opened from the breadcrumb, deep under folded rows, unfolds the tree down to it and
    // scrolls to it.
    void aPageOpenedElsewhereShowsInTheSidebar()
    {
        Moves m;
        QStringList chain{m.ids["노트"]};
        for (int depth = 0; depth < 5; ++depth) {
            chain << createPage(*m.f.provider, PageType::note, chain.last()).id;
            updatePageTitle(*m.f.provider, chain.last(), QStringLiteral("깊이 %1").arg(depth + 1));
        }
        for (int i = 0; i < 40; ++i)
            createPage(*m.f.provider, PageType::note);
        m.f.provider->navigateToPage(chain.last());
        UiFixture::flush();
        for (const QString& id : QStringList{m.ids["프로젝트"]} + chain)
            m.model().setExpanded(id, false);
        m.view()->scrollToBottom();
        UiFixture::flush();
        QVERIFY(!m.model().treeIndex(chain[3]).isValid());

        auto* editor = m.f.window->findChild<EditorScreen*>();
        const QList<QAbstractButton*> crumbs = editor->findChildren<QAbstractButton*>(QStringLiteral("crumb"));
        QAbstractButton* crumb = nullptr;
        for (QAbstractButton* c : crumbs)
            if (c->text().endsWith(QStringLiteral("깊이 3")))
                crumb = c;
        QVERIFY(crumb);
        m.f.click(crumb);
        QTRY_COMPARE(m.f.provider->currentPageId(), chain[3]);
        QTRY_VERIFY(m.model().treeIndex(chain[3]).isValid());
        const QModelIndex row = m.model().treeIndex(chain[3]);
        QCOMPARE(m.view()->currentIndex(), row);
        QTRY_VERIFY(m.view()->viewport()->rect().contains(m.view()->visualRect(row)));
        QVERIFY(m.withContext(row));              // not at the very edge: the rows above it show too
        QVERIFY(!m.model().isExpanded(chain[3])); // only the rows above it unfold
    }
};

QTEST_MAIN(TestTreeMoves)
#include "test_tree_moves.moc"
