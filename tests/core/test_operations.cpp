/*
 * Drives the workspace editing operations (pages, blocks, boards, calendar, canvases, trash,
 * search, export and import) against in-memory workspaces from the fixture, where `p` is the
 * provider and `state` is the stored key-value side. Each operation is a free function taking the
 * provider; the test then reads `p->store()` or counts the provider's signals. Damaged files are
 * simulated by copying a store, editing a record's raw JSON, and building a new `Workspace` from
 * the copy, so the damage arrives as if loaded. Saves, exports and imports finish asynchronously,
 * so tests poll with `QTRY_*` or wait through `await`, with `ScriptedFiles` answering the file
 * dialogs.
 */
#include "core/design/design_element.h"
#include "core/erd/erd_model.h"
#include "core/models/calendar_schedule.h"
#include "core/models/hangul.h"
#include "core/models/ids.h"
#include "core/providers/workspace_provider.h"
#include "fake_store.h"
#include "workspace_fixture.h"

#include "core/operations/block_operations.h"
#include "core/operations/board_operations.h"
#include "core/operations/calendar_operations.h"
#include "core/operations/canvas_operations.h"
#include "core/operations/page_operations.h"
#include "core/operations/search.h"
#include "core/search/search_index.h"
#include "scoped_env.h"

#include <QtTest>

#include <functional>
#include <utility>

using namespace ondrel;
using namespace ondrel::testing;

namespace {

// A workspace with one note page: a block, then one whose object cannot be read as a block.
struct BrokenPage
{
    // Id of the note page that holds both blocks, valid inside `workspace` below.
    QString page;
    // Readable first block; its text is what search should still find.
    BlockModel good;
    // Second block, whose stored JSON has been damaged; only its id is used against the rebuilt
    // workspace.
    BlockModel bad;
    // Workspace rebuilt from the damaged store; `good`, `bad` and `page` all refer to records
    // inside it.
    std::unique_ptr<Workspace> workspace;
};

// Builds the page in a scratch workspace, copies its store, damages the second block, then loads
// the copy into a fresh workspace so the damage is read in rather than made by an operation; the
// scratch workspace ends at return.
BrokenPage pageWithUnreadableBlock(const QString& goodText, const QString& badText)
{
    Workspace w;
    const QString page = createPage(*w.p, PageType::note).id;
    const BlockModel good = w.addText(page, goodText);
    const BlockModel bad = w.addText(page, badText);
    WorkspaceStore s = w.p->store();
    // A number in `createdAt`, where the stored blocks elsewhere in this file hold an ISO date
    // string, is what makes this record unreadable as a block.
    s.blocks.find(bad.id)->editJson()["createdAt"] = 12;
    return {page, good, bad, std::make_unique<Workspace>(s)};
}

} // namespace

class TestOperations : public QObject
{
    Q_OBJECT

private slots:
    // Qt's test mode points `QStandardPaths` at test locations, so nothing here reads or writes
    // the user's real data folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void createPagesOfEachKind()
    {
        Workspace w;
        // Switching to the calendar first lets the next checks show that creating a page leaves
        // the calendar and opens the new page.
        w.p->navigateToCalendar();
        const PageModel board = createPage(*w.p, PageType::board);
        QVERIFY(!w.p->showCalendar());
        QCOMPARE(w.p->currentPageId(), board.id);
        QCOMPARE(board.icon->value, QStringLiteral("📋"));
        QCOMPARE(board.title, QStringLiteral("제목 없음"));
        // A new board comes with three default columns, in this order.
        QCOMPARE(w.texts(getBoardColumns(w.p->store(), board.id)), (QStringList{"할 일", "진행 중", "완료"}));

        const PageModel note = createPage(*w.p, PageType::note);
        QVERIFY(note.blockIds.isEmpty());
        QCOMPARE(note.icon->value, QStringLiteral("📄"));
        const PageModel erd = createPage(*w.p, PageType::erd);
        QCOMPARE(erd.icon->value, QStringLiteral("🗃️"));
        // An ERD page starts with its canvas block already there, holding empty text.
        QCOMPARE(getErdCanvasBlock(w.p->store(), erd.id)->text, QString());
        const PageModel design = createPage(*w.p, PageType::design);
        QCOMPARE(design.icon->value, QStringLiteral("🎨"));
        QVERIFY(getDesignCanvasBlock(w.p->store(), design.id));
        // The design canvas lookup finds nothing on an ERD page, so each lookup is tied to its own
        // kind of page.
        QVERIFY(!getDesignCanvasBlock(w.p->store(), erd.id));
        // Top-level pages are listed in the order they were made.
        QCOMPARE(w.p->store().rootPageIds, (QStringList{board.id, note.id, erd.id, design.id}));

        const PageModel child = createPage(*w.p, PageType::note, note.id);
        QCOMPARE(w.page(note.id).children, QStringList{child.id});
        QCOMPARE(child.parentId, note.id);
        // A page made under a parent joins the parent's children, not the root list, so it stays
        // at four.
        QCOMPARE(w.p->store().rootPageIds.size(), 4);
        // A parent that is not there makes a top-level page.
        const PageModel orphan = createPage(*w.p, PageType::note, QStringLiteral("page_missing"));
        QVERIFY(!orphan.parentId);
        QCOMPARE(w.p->store().rootPageIds.last(), orphan.id);
        // Made, never opened: not recent.
        QVERIFY(getRecentPagesList(w.p->store()).isEmpty());
    }

    // Each operation announces just what it changed, so a view can listen to its part only.
    void operationsAnnounceWhatTheyChanged()
    {
        Workspace w;
        const QString board = createPage(*w.p, PageType::board).id;
        const QString note = createPage(*w.p, PageType::note).id;
        const QString column = getBoardColumns(w.p->store(), board).first().id;
        const QString card = createBoardCard(*w.p, board, column, QStringLiteral("카드")).id;
        const QString content = *findBlock(w.p->store(), card)->linkedPageId;
        const QString block = createBlock(*w.p, note).id;
        // Records the provider's notices; `take()` must hand over and clear what was heard, since
        // each case below is compared only with what its own operation announced.
        Announcements heard(*w.p);
        // Page-level notices carry the page id after a `page:` prefix.
        auto page = [](const QString& id) { return QStringLiteral("page:") + id; };
        // Block-list notices carry the id of the page whose blocks changed.
        auto blocks = [](const QString& id) { return QStringLiteral("blocks:") + id; };
        const QString changed = QStringLiteral("changed");

        // Each case pairs an operation with the exact notices it must give, in order; `changed`
        // comes last in every non-empty list, after the specific ones.
        const std::vector<std::pair<std::function<void()>, QStringList>> cases{
            {[&] { updatePageTitle(*w.p, note, QStringLiteral("제목")); }, {page(note), changed}},
            {[&] { updatePageIcon(*w.p, note, QStringLiteral("🌱")); }, {page(note), changed}},
            {[&] { toggleFavorite(*w.p, note); }, {QStringLiteral("tree"), page(note), changed}},
            {[&] { updateBlockText(*w.p, block, QStringLiteral("typed")); }, {}},
            {[&] { createBlock(*w.p, note, block); }, {blocks(note), changed}},
            {[&] { toggleTodo(*w.p, block); }, {blocks(note), changed}},
            {[&] { reorderBlocks(*w.p, note, 0, 1); }, {blocks(note), changed}},
            {[&] { deleteBlock(*w.p, block); }, {blocks(note), changed}},
            {[&] { updateBoardCardTitle(*w.p, card, QStringLiteral("새 이름")); },
             {page(content), blocks(board), changed}},
            // Dropped where it stands: nothing changes.
            {[&] { moveCard(*w.p, card, column, 0); }, {}},
            {[&] { createBoardColumn(*w.p, board); }, {blocks(board), changed}},
            {[&] {
                 // A schedule is announced as a range of days; one date gives the same day at both
                 // ends.
                 addCalendarSchedule(*w.p, QStringLiteral("2026-12-15"), Json{{"id", "s1"}});
             },
             {QStringLiteral("days:2026-12-15..2026-12-15"), changed}},
            {[&] { w.p->setTheme(QStringLiteral("dark")); }, {QStringLiteral("settings"), changed}},
            {[&] { w.p->navigateToCalendar(); }, {QStringLiteral("current"), changed}},
            {[&] { w.p->navigateToCalendar(); }, {}},
            {[&] { w.p->navigateToPage(board); }, {page(board), QStringLiteral("current"), changed}},
            {[&] { updateDesignCanvasData(*w.p, board, QStringLiteral("{}")); }, {}},
            {[&] { createPage(*w.p, PageType::note); }, {QStringLiteral("tree"), QStringLiteral("current"), changed}},
            {[&] { archivePage(*w.p, note); }, {QStringLiteral("tree"), changed}},
            {[&] { deleteBoardCard(*w.p, card); }, {page(content), blocks(board), changed}},
        };
        // The cases run in order on one workspace and lean on each other: the second calendar
        // switch is silent only because the first already switched, and reordering 0 to 1 needs
        // the second block the earlier insert made.
        for (const auto& [operation, expected] : cases) {
            operation();
            QCOMPARE(heard.take(), expected);
        }

        // A save says so twice, and is no change of the document.
        w.p->saveNow();
        // `QTRY_VERIFY` runs the event loop until the asynchronous save has finished.
        QTRY_VERIFY(!w.p->isSaving());
        // Only `save` notices arrive, with no `changed`, so views that follow the document are not
        // woken by a save.
        QCOMPARE(heard.take(), QStringList({QStringLiteral("save"), QStringLiteral("save")}));
    }

    void trashBehaviour()
    {
        Workspace w;
        // `named` creates a page with the given title, under an optional parent, and returns its
        // id.
        const QString root = w.named(PageType::note, "root");
        const QString other = w.named(PageType::note, "other");
        const QString child = w.named(PageType::note, "child", root);
        const QString grandchild = w.named(PageType::note, "grandchild", child);
        // A favourite child shows that archived pages drop out of favourites and return to them on
        // restore.
        toggleFavorite(*w.p, child);
        // Opening the deepest page makes archiving its ancestor move the view elsewhere.
        w.p->navigateToPage(grandchild);

        // Archiving a subtree archives every level and moves the view to the first live root page.
        archivePage(*w.p, root);
        // The archived list holds the parent before its descendants.
        QCOMPARE(w.titles(archivedPages(w.p->store())), (QStringList{"root", "child", "grandchild"}));
        // `other` is the only root page still live, so the view lands on it.
        QCOMPARE(w.p->currentPageId(), other);
        QCOMPARE(w.titles(rootPages(w.p->store())), QStringList{"other"});
        QVERIFY(favoritePages(w.p->store()).isEmpty());
        QVERIFY(w.page(root).children.contains(child)); // keeps its place

        // Restoring one child brings back only that child, a favourite again. Its parent is still in
        // the trash, so it comes back at the top level, where the tree shows it.
        restorePage(*w.p, child);
        // The grandchild stays archived even though its parent came back.
        QCOMPARE(w.titles(archivedPages(w.p->store())), (QStringList{"root", "grandchild"}));
        QCOMPARE(w.titles(favoritePages(w.p->store())), QStringList{"child"});
        QCOMPARE(w.titles(rootPages(w.p->store())), (QStringList{"other", "child"}));
        QVERIFY(!w.page(child).parentId);
        QVERIFY(!w.page(root).children.contains(child));
        // The grandchild still points at the restored child, so the subtree keeps its shape under
        // the new top-level page.
        QCOMPARE(w.page(grandchild).parentId, child);

        // Deleting a page permanently moves its children that remain to the top level.
        const QString kept = w.named(PageType::note, "kept", root);
        // Restoring and archiving `root` again puts `kept` into the trash with it, while `child`,
        // now at the top level, is untouched.
        restorePage(*w.p, root);
        archivePage(*w.p, root);
        // Deleting `root` for good leaves `kept` archived but detached, so it becomes a top-level
        // entry.
        deletePermanently(*w.p, root);
        QVERIFY(!w.hasPage(root));
        QVERIFY(!w.p->store().rootPageIds.contains(root));
        QVERIFY(!w.page(kept).parentId);
        QVERIFY(w.p->store().rootPageIds.contains(kept));
        // What stays in the trash: the grandchild, still under the archived-free `child`, and
        // `kept`.
        QCOMPARE(w.titles(archivedPages(w.p->store())), (QStringList{"grandchild", "kept"}));
        // Restored from the trash, a page whose parent was deleted shows at the top level.
        restorePage(*w.p, kept);
        QCOMPARE(w.titles(rootPages(w.p->store())), (QStringList{"other", "child", "kept"}));
        // Archiving these two leaves `other` as the only live root page for the last step.
        archivePage(*w.p, child);
        archivePage(*w.p, kept);

        // Archiving the only other root leaves no page open.
        archivePage(*w.p, other);
        // With no live page left, the current page id is null and `currentPage()` returns nothing.
        QVERIFY(w.p->currentPageId().isNull());
        QVERIFY(!w.p->currentPage());
    }

    void loopedTreeArchivesOnce()
    {
        Workspace w;
        const QString a = w.named(PageType::note, "a");
        const QString b = w.named(PageType::note, "b", a);
        // A bad file could list an ancestor as a child; archiving must still end.
        WorkspaceStore s = w.p->store();
        // `b` now lists its own parent `a` as a child, so the tree has a cycle a → b → a.
        s.pages.find(b)->children.append(a);
        Workspace looped(s);
        archivePage(*looped.p, a);
        // Both pages are archived and counted once each, and the call returned, so the walk stops
        // at pages already visited.
        QCOMPARE(archivedPages(looped.p->store()).size(), 2);
    }

    void recentsAreCappedAtSix()
    {
        Workspace w;
        QStringList ids;
        // Eight pages titled "0" to "7".
        for (int i = 0; i < 8; ++i)
            ids << w.named(PageType::note, QString::number(i));
        // Visiting them in order makes "7" the most recent and "0" the oldest.
        for (const QString& id : ids)
            w.p->navigateToPage(id);
        archivePage(*w.p, ids[7]);
        // Archived pages leave the list before the cap of six is applied: dropping "7" from the
        // eight gives seven, and the newest six are "6" down to "1", so "0" falls off.
        QCOMPARE(w.titles(getRecentPagesList(w.p->store())), (QStringList{"6", "5", "4", "3", "2", "1"}));
    }

    void pageTitleAndIcon()
    {
        Workspace w;
        const QString id = createPage(*w.p, PageType::note).id;
        const LocalDateTime before = w.page(id).updatedAt;
        // A title of only spaces is accepted, not trimmed or refused.
        updatePageTitle(*w.p, id, QStringLiteral("  "));
        QCOMPARE(w.page(id).title, QStringLiteral("  ")); // stored as typed
        // Each title change moves `updatedAt` forward.
        QVERIFY(w.page(id).updatedAt > before);
        updatePageIcon(*w.p, id, QStringLiteral("🗃️"));
        QCOMPARE(*w.page(id).icon, PageIcon::emoji(QStringLiteral("🗃️")));
        // Every stamp comes from the provider's clock: records made, changed and visited.
        const LocalDateTime fixed{2030, 1, 2, 3, 4, 5, 6};
        // The provider takes its time from this function from now on.
        w.p->setClock([fixed] { return fixed; });
        const BlockModel block = createBlock(*w.p, id);
        QCOMPARE(block.createdAt, fixed);
        updatePageIcon(*w.p, id, QStringLiteral("📌"));
        w.p->navigateToPage(id);
        QCOMPARE(w.page(id).updatedAt, fixed);
        // Visiting a page stamps `lastVisitedAt` with the same clock.
        QCOMPARE(*w.page(id).lastVisitedAt, fixed);
        // A second, later clock proves that the block's stamp is read at the moment of the edit,
        // not kept from before.
        w.p->setClock([] { return LocalDateTime{2031, 1, 1, 0, 0, 0, 0}; });
        updateBlockText(*w.p, block.id, QStringLiteral("x"));
        QCOMPARE(findBlock(w.p->store(), block.id)->updatedAt, (LocalDateTime{2031, 1, 1, 0, 0, 0, 0}));

        // Counts `changed` signals from here on, so the calls on an unknown page id below must
        // emit nothing.
        QSignalSpy changed(w.p.get(), &WorkspaceProvider::changed);
        // These calls on an unknown id return quietly rather than throwing, since nothing catches
        // an exception here.
        updatePageTitle(*w.p, QStringLiteral("nope"), QStringLiteral("x"));
        toggleFavorite(*w.p, QStringLiteral("nope"));
        archivePage(*w.p, QStringLiteral("nope"));
        deletePermanently(*w.p, QStringLiteral("nope"));
        QCOMPARE(changed.count(), 0);
    }

    void blockInsertionAndOrder()
    {
        Workspace w;
        const QString page = createPage(*w.p, PageType::note).id;
        const QString other = createPage(*w.p, PageType::note).id;
        // `addText` appends a text block, or places it after the block given as the third
        // argument.
        const BlockModel first = w.addText(page, "1");
        QCOMPARE(first.type, BlockType::text);
        // Trace of the inserts: [1], then "3" after "1" gives [1,3], "2" after "1" gives [1,2,3],
        // and the two unplaceable inserts append "4" and "5".
        const BlockModel last = w.addText(page, "3", first.id); // after the last: appended
        w.addText(page, "2", first.id);                         // after the first: second
        const BlockModel foreign = w.addText(other, "x");
        w.addText(page, "4", foreign.id);                      // another page's block: end
        w.addText(page, "5", QStringLiteral("block_missing")); // unknown: end
        auto order = [&] {
            QStringList out;
            for (const QString& id : w.page(page).blockIds)
                out << findBlock(w.p->store(), id)->text;
            return out;
        };
        QCOMPARE(order(), (QStringList{"1", "2", "3", "4", "5"}));

        // Moving index 0 to index 4 takes "1" out and puts it at the end.
        reorderBlocks(*w.p, page, 0, 4);
        QCOMPARE(order(), (QStringList{"2", "3", "4", "5", "1"}));
        // Moving index 4 back to 0 restores the first order.
        reorderBlocks(*w.p, page, 4, 0);
        QCOMPARE(order(), (QStringList{"1", "2", "3", "4", "5"}));
        reorderBlocks(*w.p, page, 0, 5); // out of range: ignored, nothing lost
        QCOMPARE(order().size(), 5);

        // Deleting removes the block from the page's list and from the store.
        deleteBlock(*w.p, last.id);
        QCOMPARE(order(), (QStringList{"1", "2", "4", "5"}));
        QVERIFY(!w.hasBlock(last.id));

        // Unlike the page operations above, making a block on an unknown page throws
        // `OperationError`, whose message names the page id.
        try {
            createBlock(*w.p, QStringLiteral("page_x"));
            QFAIL("created a block on no page");
        } catch (const OperationError& e) {
            QCOMPARE(e.message(), QStringLiteral("Page not found: page_x"));
        }
    }

    void updateBlockTextSavesWithoutNotifying()
    {
        Workspace w;
        const QString page = createPage(*w.p, PageType::note).id;
        const BlockModel b = createBlock(*w.p, page);
        // Waits until the block's creation is saved, so the pending save seen after the edit comes
        // from the text change alone.
        QTRY_VERIFY(!w.p->hasPendingAutoSave() && !w.p->isSaving());
        QSignalSpy changed(w.p.get(), &WorkspaceProvider::changed);
        updateBlockText(*w.p, b.id, QStringLiteral("안녕"));
        // Typing is saved without a `changed` signal, so views are not rebuilt on each keystroke.
        QCOMPARE(changed.count(), 0);
        QVERIFY(w.p->hasPendingAutoSave());
        QCOMPARE(findBlock(w.p->store(), b.id)->text, QStringLiteral("안녕"));
        // The edit bumps `updatedAt` and leaves `createdAt` as it was.
        QVERIFY(findBlock(w.p->store(), b.id)->updatedAt > b.updatedAt);
        QCOMPARE(findBlock(w.p->store(), b.id)->createdAt, b.createdAt);
    }

    void convertKeepsCheckedAndToggleFlips()
    {
        Workspace w;
        const QString page = createPage(*w.p, PageType::note).id;
        const BlockModel b = w.addText(page, "do it");
        // Only a to-do can be toggled here, so the block becomes one first.
        convertBlockType(*w.p, b.id, BlockType::todo);
        toggleTodo(*w.p, b.id);
        // The checked flag is kept even on a type that shows no checkbox.
        convertBlockType(*w.p, b.id, BlockType::heading1);
        QCOMPARE(findBlock(w.p->store(), b.id)->type, BlockType::heading1);
        QVERIFY(findBlock(w.p->store(), b.id)->checked);
        // Turning back into a to-do shows the flag was carried, not reset.
        convertBlockType(*w.p, b.id, BlockType::todo);
        QVERIFY(findBlock(w.p->store(), b.id)->checked);
        QCOMPARE(findBlock(w.p->store(), b.id)->text, QStringLiteral("do it"));
        toggleTodo(*w.p, b.id);
        QVERIFY(!findBlock(w.p->store(), b.id)->checked);
    }

    void unreadableBlockFailsCleanly()
    {
        // The structured binding unpacks the damaged workspace; `w` is its owning pointer.
        const auto [page, good, bad, w] = pageWithUnreadableBlock("회의 메모", "회의 깨짐");
        Workspace& broken = *w;
        // A snapshot of the whole encoded document, compared byte for byte after the failed calls.
        const std::string before = encodeWorkspace(broken.p->store());

        // Search skips it; operations on it throw and change nothing.
        const auto hits = searchWorkspace(broken.p->store(), QStringLiteral("회의"));
        // Both blocks contain the query, yet only the readable one is found.
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits[0].snippet, QStringLiteral("회의 메모"));
        // Reading the damaged block fails with `DocumentError`, a different type from the
        // `OperationError` thrown for unknown ids.
        QVERIFY_THROWS_EXCEPTION(DocumentError, updateBlockText(*broken.p, bad.id, QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(DocumentError, toggleTodo(*broken.p, bad.id));
        QCOMPARE(encodeWorkspace(broken.p->store()), before);
        // No autosave is scheduled, as nothing was changed.
        QVERIFY(!broken.p->hasPendingAutoSave());
    }

    // Deleting needs only ids (and the type of a column's cards): an unreadable block goes with its page.
    void unreadableBlocksCanBeDeleted_data()
    {
        // Each row decides whether the damaged block is deleted alone or with its whole page.
        QTest::addColumn<bool>("wholePage");
        QTest::newRow("the block") << false;
        QTest::newRow("its page from the trash") << true;
    }

    void unreadableBlocksCanBeDeleted()
    {
        QFETCH(bool, wholePage);
        const auto [page, good, bad, w] = pageWithUnreadableBlock("memo", "broken");
        Workspace& broken = *w;
        // A page is archived before it is deleted for good, as the trash tests do.
        if (wholePage) {
            archivePage(*broken.p, page);
            deletePermanently(*broken.p, page);
            QVERIFY(!broken.hasPage(page));
            QVERIFY(!broken.hasBlock(good.id));
        } else {
            deleteBlock(*broken.p, bad.id);
            QCOMPARE(broken.page(page).blockIds, QStringList{good.id});
        }
        QVERIFY(!broken.hasBlock(bad.id));
        // In both rows the deletion is saved later, like any other change.
        QVERIFY(broken.p->hasPendingAutoSave());
    }

    // A bad file may link a card to a page of the tree or to its own board, or list a column among
    // its own children; deleting the board must not touch a page record it already removed.
    void deletingLoopedBoardsIsSafe_data()
    {
        // Which looped link the row writes into the copied store.
        QTest::addColumn<QString>("link");
        QTest::newRow("card linked to its own board") << "board";
        QTest::newRow("card linked to the board's parent") << "parent";
        QTest::newRow("card linked to a root page") << "root";
        QTest::newRow("column among its own children") << "column";
    }

    void deletingLoopedBoardsIsSafe()
    {
        QFETCH(QString, link);
        Workspace setup;
        const QString parent = setup.named(PageType::note, "parent");
        const QString other = setup.named(PageType::note, "other");
        const QString board = setup.named(PageType::board, "board", parent);
        const BlockModel column = getBoardColumns(setup.p->store(), board).first();
        const BlockModel card = createBoardCard(*setup.p, board, column.id, QStringLiteral("card"));
        WorkspaceStore s = setup.p->store();
        if (link == QLatin1String("column")) {
            // The column lists its own id among its children.
            s.blocks.find(column.id)->editJson()["children"].push_back(toStd(column.id));
        } else {
            // Picks the page the card will wrongly link to: the board itself, the board's parent,
            // or the other root page.
            const QString target = link == QLatin1String("board")    ? board
                                   : link == QLatin1String("parent") ? parent
                                                                     : other;
            // A card's `linkedPageId` names its content page, which is deleted with the card, so
            // here the board's deletion would reach the target page.
            s.blocks.find(card.id)->editJson()["linkedPageId"] = toStd(target);
        }
        Workspace w(s);
        archivePage(*w.p, board);
        deletePermanently(*w.p, board);
        QVERIFY(!w.hasPage(board));
        QVERIFY(!w.hasBlock(column.id));
        QVERIFY(!w.hasBlock(card.id));
        // Neither the board's parent nor the other root page is deleted, whatever the card linked
        // to.
        QVERIFY(w.hasPage(parent));
        QVERIFY(w.hasPage(other));
        QVERIFY(!w.page(parent).children.contains(board));
        // The root list keeps both pages, in their order.
        QCOMPARE(w.p->store().rootPageIds, (QStringList{parent, other}));
        // What is left is a document that reads back.
        QCOMPARE(decodeWorkspace(encodeWorkspace(w.p->store())).pages.size(), w.p->store().pages.size());
    }

    void searchRanksAndCuts()
    {
        Workspace w;
        const QString minutes = w.named(PageType::note, "회의록");
        const QString weekly = w.named(PageType::note, "주간 회의");
        const QString third = w.named(PageType::note, "세 번째");
        w.addText(third, "다음 회의 일정");
        // Three pages match: two by title and one only by a block's text.
        const QList<SearchResult> hits = searchWorkspace(w.p->store(), QStringLiteral("회의"));
        QCOMPARE(hits.size(), 3);
        // Fields in order: page id, title, icon, snippet, match type, score, match start, match
        // length. A title starting with the query scores 100 with no snippet, and matches at 0
        // over the query's 2 units.
        QCOMPARE(hits[0], (SearchResult{minutes, "회의록", QStringLiteral("📄"), std::nullopt, "title", 100, 0, 2}));
        QCOMPARE(hits[1].pageId, weekly);
        // A title containing the query further on scores 70; in "주간 회의" the query starts at index
        // 3, after the first word and its space.
        QCOMPARE(hits[1].score, 70);
        QCOMPARE(hits[1].matchStart, 3);
        // A match in a block's text scores 50, carries the block text as snippet and gives the
        // match position inside it, index 3.
        QCOMPARE(hits[2], (SearchResult{third, "세 번째", QStringLiteral("📄"), QStringLiteral("다음 회의 일정"),
                                        "content", 50, 3, 2}));
    }

    // A block is kept as the text it was read as: keys this version does not know, their order and
    // values of any shape survive a load, an edit of another block, a save and an export.
    void blocksKeepWhatTheyHeld_data()
    {
        // Raw text of the block stored under `b_x`, placed into the document as written.
        QTest::addColumn<QByteArray>("block");
        QTest::newRow("unknown keys first") << QByteArray(
            "{\"zeta\":{\"x\":[1,2.5,null]},\"id\":\"b_x\",\"type\":\"text\",\"text\":\"가나\",\"pageId\":\"p\","
            "\"createdAt\":\"2025-01-01T00:00:00\",\"updatedAt\":\"2025-01-01T00:00:00\",\"alpha\":true}");
        QTest::newRow("known keys reordered")
            << QByteArray("{\"updatedAt\":\"2025-01-01T00:00:00\",\"text\":\"뒤집힌 "
                          "순서\",\"type\":\"toggle\",\"id\":\"b_x\",\"isOpen\":false,\"pageId\":\"p\",\"createdAt\":"
                          "\"2025-01-01T00:00:00\"}");
        // A block that is not even a JSON object must be kept as it is.
        QTest::newRow("not an object") << QByteArray("42");
        QTest::newRow("escapes and emoji") << QByteArray(
            "{\"id\":\"b_x\",\"type\":\"text\",\"text\":\"tab\\there \\\"q\\\" \\\\ "
            "😀\",\"pageId\":\"p\",\"createdAt\":\"2025-01-01T00:00:00\",\"updatedAt\":\"2025-01-01T00:00:00\"}");
    }

    void blocksKeepWhatTheyHeld()
    {
        QFETCH(QByteArray, block);
        // One page `p` with `b_x`, the row's block, and `b_y`, a normal text block placed after
        // it.
        const std::string doc =
            "{\"workspaceId\":\"w\",\"pages\":{\"p\":{\"id\":\"p\",\"title\":\"t\",\"blockIds\":[\"b_x\",\"b_y\"],"
            "\"createdAt\":\"2025-01-01T00:00:00\",\"updatedAt\":\"2025-01-01T00:00:00\"}},"
            "\"blocks\":{\"b_x\":" +
            block.toStdString() +
            ",\"b_y\":{\"id\":\"b_y\",\"type\":\"text\",\"text\":\"before\",\"pageId\":\"p\",\"createdAt\":\"2025-01-"
            "01T00:00:00\",\"updatedAt\":\"2025-01-01T00:00:00\"}},\"rootPageIds\":[\"p\"]}";
        Workspace w(decodeWorkspace(doc));
        // Only `b_y` is edited, so `b_x` goes through the save untouched.
        updateBlockText(*w.p, QStringLiteral("b_y"), QStringLiteral("after"));
        w.p->saveNow();
        QTRY_VERIFY(!w.p->isSaving());
        // Checks both the text the save wrote to the stored state and a fresh encoding of the
        // store, the same text an export would write.
        for (const std::string& written : {*w.state->value(kWorkspaceKey), encodeWorkspace(w.p->store())}) {
            // The row's text must appear byte for byte after its key, followed by the comma before
            // `b_y`, which pins where the value ends.
            QVERIFY2(written.find("\"b_x\":" + block.toStdString() + ",") != std::string::npos, written.c_str());
            // The edit of `b_y` did reach the written text.
            QVERIFY(written.find("\"text\":\"after\"") != std::string::npos);
            // And it reads back as the same document.
            QCOMPARE(encodeWorkspace(decodeWorkspace(written)), written);
        }
    }

    // The provider keeps what a search read for the next one; every kind of change must reach it.
    void searchFollowsEveryChange()
    {
        Workspace w;
        const QString page = w.named(PageType::note, "과일");
        const QString other = w.named(PageType::note, "채소");
        const BlockModel apple = w.addText(page, "사과 한 상자");
        w.addText(other, "배추");
        auto hits = [&](const char* query) {
            const QString q = QString::fromUtf8(query);
            // Passing the provider asks the search it keeps between calls; passing a store reads
            // that store afresh.
            const QList<SearchResult> kept = searchWorkspace(*w.p, q);
            // What the kept index answers is what a fresh reading of the store answers.
            [&] { QCOMPARE(kept, searchWorkspace(w.p->store(), q)); }();
            return kept.size();
        };
        QCOMPARE(hits("사과"), 1);
        // Initial consonants of a syllable also match: ㅅㄱ finds 사과.
        QCOMPARE(hits("ㅅㄱ"), 1);
        updateBlockText(*w.p, apple.id, "배 두 상자");
        QCOMPARE(hits("사과"), 0);
        // "배" now matches both the edited block and "배추".
        QCOMPARE(hits("배"), 2);
        // Undo and redo must reach the kept search too, not only direct edits.
        QVERIFY(w.p->undo());
        QCOMPARE(hits("사과"), 1);
        QVERIFY(w.p->redo());
        QCOMPARE(hits("사과"), 0);
        // A new block inserted after an existing one.
        const BlockModel pear = w.addText(page, "서양배", apple.id);
        QCOMPARE(hits("서양배"), 1);
        deleteBlock(*w.p, pear.id);
        QCOMPARE(hits("서양배"), 0);
        // Archiving a page takes its blocks out of search, and undoing the archive brings them
        // back.
        archivePage(*w.p, other);
        QCOMPARE(hits("배추"), 0);
        QVERIFY(w.p->undo());
        QCOMPARE(hits("배추"), 1);
    }

    // Warming the index a page per turn goes on where it stopped (each turn reads, it does not walk
    // past what is read), reads every page once, and does not end while a page forgotten behind it,
    // or added, waits to be read.
    void warmingGoesOnWhereItStopped()
    {
        Workspace w;
        QStringList pages;
        // Twelve pages, each with one block to read.
        for (int i = 0; i < 12; ++i) {
            pages << w.named(PageType::note, "쪽");
            w.addText(pages.last(), "내용");
        }
        SearchIndex index;
        // Counts the turns that do not finish; a turn returns true once every page is read.
        auto warmUp = [&] {
            int turns = 0;
            // A zero budget runs out at once, so each turn reads only a little.
            while (!index.warm(w.p->store(), std::chrono::milliseconds(0)))
                ++turns;
            return turns;
        };
        // Out of time at once: a few pages per turn.
        QVERIFY(!index.warm(w.p->store(), std::chrono::milliseconds(0)));
        QVERIFY(index.covers(pages[0]) && !index.covers(pages.last()));
        QVERIFY(!index.warm(w.p->store(), std::chrono::milliseconds(0)));
        // Page 0, already read, is forgotten behind the current position and must be read again
        // before warming can end.
        index.forget(pages[0]);
        // A page added during warming must be read as well.
        const QString added = w.named(PageType::note, "새 쪽");
        // After the two turns above, eight more unfinished turns are enough for what is left.
        QVERIFY(warmUp() <= 8);
        for (const QString& page : std::as_const(pages))
            QVERIFY(index.covers(page));
        QVERIFY(index.covers(added));
        // Once all is read, a further call finishes at once.
        QVERIFY(index.warm(w.p->store(), std::chrono::milliseconds(0)));
        // Page 5 leaves the store while page 4, already read, is forgotten; warming must skip the
        // gone page and still reach page 4.
        deletePermanently(*w.p, pages[5]);
        index.forget(pages[4]);
        warmUp();
        QVERIFY(index.covers(pages[4]));
    }

    void searchSnippets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("snippet");
        // Fifty characters: 30 of `a`, then 20 of `b`.
        const QString before50 = QString(30, QLatin1Char('a')) + QString(20, QLatin1Char('b'));
        // Forty-eight characters after the match, making a text of 100 with the two-character
        // match at index 50.
        const QString after = QString(20, QLatin1Char('c')) + QString(28, QLatin1Char('d'));
        // The snippet keeps 20 characters on each side of the match and marks each cut side with
        // "...": the 20 `b` before and the first 20 `c` after.
        QTest::newRow("match at 50 of 100")
            << before50 + "XY" + after << "xy"
            << "..." + QString(20, QLatin1Char('b')) + "XY" + QString(20, QLatin1Char('c')) + "...";
        // A match at 0 keeps the space and 19 `x`, 20 characters after it, and is cut only at the
        // end.
        QTest::newRow("near the start") << "회의 " + QString(40, QLatin1Char('x')) << "회의"
                                        << "회의 " + QString(19, QLatin1Char('x')) + "...";
        // The match at 41 keeps 19 `x` and the space before it, so only the start is cut.
        QTest::newRow("near the end") << QString(40, QLatin1Char('x')) + " 끝"
                                      << "끝"
                                      << "..." + QString(19, QLatin1Char('x')) + " 끝";
        // The snippet keeps the text's own case while matching ignores it.
        QTest::newRow("mixed case kept") << "Ondrel Notes"
                                         << "NOTES"
                                         << "Ondrel Notes";
        // Eleven emoji fill 22 UTF-16 units and the match starts at 23; 20 units back is index 3,
        // inside the second emoji's pair, and the snippet begins at index 2 with ten whole emoji
        // and the space.
        QTest::newRow("emoji counts two units") << "🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉 party"
                                                << "party"
                                                << "...🎉🎉🎉🎉🎉🎉🎉🎉🎉🎉 party";
        // The query's leading space is part of what is searched, not trimmed.
        QTest::newRow("leading blank is searched") << "a b"
                                                   << " b"
                                                   << "a b";
        // Lower-cased texts are compared (an empty snippet: not found); case folding would make "μ"
        // find "µ" and "s" find "ſ".
        QTest::newRow("micro sign is not mu") << "5µs"
                                              << "μs"
                                              << "";
        // Lower-casing leaves the long s as it is, so "str" is not found.
        QTest::newRow("long s is not s") << "ſtraße"
                                         << "str"
                                         << "";
        QTest::newRow("dotted I, plain i") << "İstanbul"
                                           << "istanbul"
                                           << "";
        // The query already spelled as that lower-cased form does match.
        QTest::newRow("dotted I, lower-cased") << "İstanbul"
                                               << "i̇stanbul"
                                               << "İstanbul";
        QTest::newRow("upper query") << "İstanbul"
                                     << "İSTANBUL"
                                     << "İstanbul";
        // The sharp s is not expanded, so "STRASSE" does not find "Straße".
        QTest::newRow("sharp s") << "Straße"
                                 << "STRASSE"
                                 << "";
        QTest::newRow("positions after a dotted I")
            << QString(30, QChar(0x130)) + " needle " + QString(30, QLatin1Char('z')) << "NEEDLE"
            << "..." + QString(19, QChar(0x130)) + " needle " + QString(19, QLatin1Char('z')) + "...";
    }

    void searchSnippets()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(QString, snippet);
        Workspace w;
        const QString page = w.named(PageType::note, "page");
        w.addText(page, text);
        const auto hits = searchWorkspace(w.p->store(), query);
        // An empty snippet in the row means no hit at all.
        QCOMPARE(hits.size(), snippet.isEmpty() ? 0 : 1);
        if (!snippet.isEmpty()) {
            QCOMPARE(*hits[0].snippet, snippet);
            // The part to highlight is the query, as the text spells it.
            QCOMPARE(hits[0].snippet->mid(hits[0].matchStart, hits[0].matchLength).toLower(), query.toLower());
        }
        // Titles are compared the same way.
        updatePageTitle(*w.p, page, text);
        QCOMPARE(searchWorkspace(w.p->store(), query).size(), snippet.isEmpty() ? 0 : 2);
    }

    void koreanSearch_data()
    {
        QTest::addColumn<QString>("query");
        // A title hit is listed by title, a content hit by the page title followed by its snippet.
        QTest::addColumn<QStringList>("hits");   // title, or title + ": " + snippet, best first
        QTest::addColumn<QStringList>("marked"); // the highlighted part of each
        // ㅎㄱ matches initials, not the literal jamo; 금 has ㄱ but no ㅎ before it and is not found.
        QTest::newRow("initials") << "ㅎㄱ" << QStringList{"한글", "한국어", "학교"}
                                  << QStringList{"한글", "한국", "학교"};
        // ㄲ matches only the doubled consonant of 꿈, not the plain ㄱ of 금.
        QTest::newRow("doubled initial") << "ㄲ" << QStringList{"꿈"} << QStringList{"꿈"};
        // Initials are found inside words and inside block text, not only at the start.
        QTest::newRow("initials inside") << "ㄱㅇ" << QStringList{"한국어", "메모: 다음 회의록 정리와 공유"}
                                         << QStringList{"국어", "공유"};
        // A whole syllable followed by a bare consonant matches that syllable and any next
        // syllable starting with it.
        QTest::newRow("consonant last") << "회ㅇ" << QStringList{"회의", "회의록", "메모: 다음 회의록 정리와 공유"}
                                        << QStringList{"회의", "회의", "회의"};
        // 로 may still gain a final and become 록, so "회의로" finds 회의록 over three syllables.
        QTest::newRow("syllable still growing")
            << "회의로" << QStringList{"회의록", "메모: 다음 회의록 정리와 공유"} << QStringList{"회의록", "회의록"};
        // 그 may still become 글.
        QTest::newRow("vowel still growing") << "한그" << QStringList{"한글"} << QStringList{"한글"};
        // The final ㅇ of 횡 may move on to start the next syllable, so 횡 finds 회의.
        QTest::newRow("final moving on") << "횡" << QStringList{"회의", "회의록", "메모: 다음 회의록 정리와 공유"}
                                         << QStringList{"회의", "회의", "회의"};
        // Plain hits first, then those the syllable can still become: 한 → 하늘 (typed ㅎㅏㄴ, then ㅡ).
        QTest::newRow("plain before growing")
            << "한" << QStringList{"한글", "한국어", "하늘"} << QStringList{"한", "한", "하늘"};
        QTest::newRow("plain content before growing")
            << "회의" << QStringList{"회의", "회의록", "메모: 다음 회의록 정리와 공유"}
            << QStringList{"회의", "회의", "회의"};
        // Latin text is matched ignoring case; the mark keeps the title's own spelling.
        QTest::newRow("latin as before") << "NOTE" << QStringList{"Notes 2026"} << QStringList{"Note"};
        QTest::newRow("digits as before") << "2026" << QStringList{"Notes 2026"} << QStringList{"2026"};
        QTest::newRow("no initials match") << "ㅎㅎ" << QStringList{} << QStringList{};
        // An ERD field is found with its entity name before it in the snippet.
        QTest::newRow("diagram field") << "email" << QStringList{"스키마: users.email"} << QStringList{"email"};
        QTest::newRow("diagram entity") << "users" << QStringList{"스키마: users"} << QStringList{"users"};
        // A design element's text is shown with the element's name before it.
        QTest::newRow("design text") << "분기" << QStringList{"보드: 텍스트 3: 분기 목표"} << QStringList{"분기"};
        QTest::newRow("design text by initials")
            << "ㅂㄱ" << QStringList{"보드: 텍스트 3: 분기 목표"} << QStringList{"분기"};
        // Keys of the canvas JSON are not searched.
        QTest::newRow("json keys are not content") << "elements" << QStringList{} << QStringList{};
        // The field's type string is not searched either, only names and text.
        QTest::newRow("json values are not content") << "VARCHAR" << QStringList{} << QStringList{};
    }
    void koreanSearch()
    {
        QFETCH(QString, query);
        Workspace w;
        // Titles that must not match some rows, such as 하늘, 금 and 꿈, are here too.
        for (const char* title : {"한글", "한국어", "학교", "하늘", "꿈", "금", "회의", "회의록", "Notes 2026"})
            w.named(PageType::note, QString::fromUtf8(title));
        w.addText(w.named(PageType::note, "메모"), "다음 회의록 정리와 공유");
        ErdCanvasData diagram;
        // Entity created with the fixture's arguments; only its name and field are read by search.
        ErdEntity users = ErdEntity::create(100, 100, 0);
        users.name = "users";
        users.fields = {ErdField::create("email", "VARCHAR(255)")};
        diagram.entities = {users};
        updateErdCanvasData(*w.p, w.named(PageType::erd, "스키마"), diagram.toJsonString());
        DesignCanvasData canvas;
        DesignElement text = DesignElement::create("text", 0, 0, 100, 40, 0xFF000000, 0xFF000000, 0);
        text.name = "텍스트 3";
        text.text = "분기 목표";
        DesignElement box = DesignElement::create("rect", 0, 0, 100, 40, 0xFFFFFFFF, 0xFF000000, 1);
        // The rectangle carries no text, so only the text element can give a hit.
        canvas.elements = {box, text};
        updateDesignCanvasData(*w.p, w.named(PageType::design, "보드"), canvas.toJsonString());

        QStringList found, marked;
        for (const SearchResult& hit : searchWorkspace(w.p->store(), query)) {
            // Builds each row's form: the bare title for title hits, the title and snippet for
            // content hits.
            found << (hit.snippet ? hit.pageTitle + ": " + *hit.snippet : hit.pageTitle);
            // The marked part is cut from the snippet when there is one, otherwise from the title.
            marked << (hit.snippet ? *hit.snippet : hit.pageTitle).mid(hit.matchStart, hit.matchLength);
        }
        QTEST(found, "hits");
        QTEST(marked, "marked");
    }

    // A phrase's initials are typed with or without its spaces, alone or after whole syllables.
    void initialsOfPhrases_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("hits");
        QTest::addColumn<QStringList>("marked");
        // Initials of the first word alone find the phrase.
        QTest::newRow("first word") << "ㅈㄱ" << QStringList{"주간 회의"} << QStringList{"주간"};
        // The space between words may be left out of the query.
        QTest::newRow("without the space") << "ㅈㄱㅎㅇ" << QStringList{"주간 회의"} << QStringList{"주간 회의"};
        QTest::newRow("with the space") << "ㅈㄱ ㅎㅇ" << QStringList{"주간 회의"} << QStringList{"주간 회의"};
        // Initials may span the space: ㄱ of 간 and ㅎ of 회, marked with the space between them.
        QTest::newRow("across the space") << "ㄱㅎ" << QStringList{"주간 회의"} << QStringList{"간 회"};
        // A trailing space in the query does not stop a match.
        QTest::newRow("trailing space") << "ㅎㄱ " << QStringList{"한글"} << QStringList{"한글"};
        // Whole syllables and initials can be mixed in one query.
        QTest::newRow("whole word, then an initial") << "주간 ㅎ" << QStringList{"주간 회의"} << QStringList{"주간 회"};
        // Initials must follow the text's order.
        QTest::newRow("letters out of order") << "ㅎㅇㅈㄱ" << QStringList{} << QStringList{};
        // A space may not stand for a syllable in the text.
        QTest::newRow("a space is no letter") << "ㅈ ㅎ" << QStringList{} << QStringList{};
    }
    void initialsOfPhrases()
    {
        QFETCH(QString, query);
        Workspace w;
        for (const char* title : {"주간 회의", "한글"})
            w.named(PageType::note, QString::fromUtf8(title));
        QStringList found, marked;
        for (const SearchResult& hit : searchWorkspace(w.p->store(), query)) {
            found << hit.pageTitle;
            marked << hit.pageTitle.mid(hit.matchStart, hit.matchLength);
        }
        QTEST(found, "hits");
        QTEST(marked, "marked");
        // In "ㅈㄱ  ㅎㅇ", with two spaces, "ㄱㅎ" starts at 1 and spans ㄱ, both spaces and ㅎ: 4 units.
        QCOMPARE(findIgnoringSpaces(u"ㅈㄱ  ㅎㅇ", u"ㄱㅎ"), (TextMatch{1, 4}));
        // A query of only spaces is not an initials query.
        QVERIFY(!isInitialsQuery(u"  "));
    }

    void hangulParts()
    {
        // Only whole syllables turn into initials; Latin, spaces and bare jamo stay as written.
        QCOMPARE(hangulInitials(u"한글 abc ㄱ"), QStringLiteral("ㅎㄱ abc ㄱ"));
        QVERIFY(isInitialsQuery(u"ㄲㅎ"));
        QVERIFY(!isInitialsQuery(u"ㄳ")); // a final only, never an initial
        // One whole syllable in the query makes it no longer an initials query.
        QVERIFY(!isInitialsQuery(u"ㅎ한"));
        // Text with no Hangul gives no partial query.
        QVERIFY(!PartialHangulQuery::of(u"abc"));
        // The particle follows the last character: 를 after 제, which has no final, 을 after 력, which
        // has one.
        QCOMPARE(withObjectParticle(QStringLiteral("카드 삭제")), QStringLiteral("카드 삭제를"));
        QCOMPARE(withObjectParticle(QStringLiteral("입력")), QStringLiteral("입력을"));
        // A Latin ending gets 를.
        QCOMPARE(withObjectParticle(QStringLiteral("SQL")), QStringLiteral("SQL를"));
        // Compound finals: 달 may still become 닭, and 닭 may still become 달 with a next syllable on ㄱ.
        QCOMPARE(PartialHangulQuery::of(u"달")->find(u"닭고기"), (TextMatch{0, 1}));
        // 닭 finds 달기 over two units: the ㄱ of its final may start the next syllable 기.
        QCOMPARE(PartialHangulQuery::of(u"닭")->find(u"달기"), (TextMatch{0, 2}));
        // Without the ㄹ, 다기 does not match 닭.
        QCOMPARE(PartialHangulQuery::of(u"닭")->find(u"다기"), (TextMatch{}));
        // The next syllable must start with ㄱ, so 달나 does not match.
        QCOMPARE(PartialHangulQuery::of(u"닭")->find(u"달나"), (TextMatch{}));
        QCOMPARE(PartialHangulQuery::of(u"과")->find(u"사과나무"), (TextMatch{1, 1}));
        // 고 may still become 과 with a further vowel key.
        QCOMPARE(PartialHangulQuery::of(u"고")->find(u"사과"), (TextMatch{1, 1}));
        // ㅏ cannot grow into ㅘ, so 가 does not find 과.
        QCOMPARE(PartialHangulQuery::of(u"가")->find(u"과"), (TextMatch{}));
    }

    // A last syllable still being typed matches what it can still become: a vowel that a further
    // vowel key joins (ㅡ→ㅢ, ㅜ→ㅝ ㅞ ㅟ, ㅗ→ㅘ ㅙ ㅚ), a final that a further key joins or moves on to
    // the next syllable. Where it matches and how far, in the text searched.
    void partialHangulQueries_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        // Start and length of the expected match in the text; -1 and 0 mean no match.
        QTest::addColumn<qsizetype>("start");
        QTest::addColumn<qsizetype>("length");
        // Only the last syllable may still grow: 으 can become 의, so "회으" finds 회의 over two units.
        QTest::newRow("으 may become 의") << "회으"
                                          << "회의록" << qsizetype(0) << qsizetype(2);
        QTest::newRow("으 alone") << "으"
                                  << "주의" << qsizetype(1) << qsizetype(1);
        QTest::newRow("ㅇ final moves on to 의") << "횡"
                                                 << "회의록" << qsizetype(0) << qsizetype(2);
        // 저 may take the final ㅇ and become 정, found at index 3 of "업무 과정".
        QTest::newRow("저 may take a final") << "과저"
                                             << "업무 과정" << qsizetype(3) << qsizetype(2);
        QTest::newRow("ㅈ final moves on to 정") << "괒"
                                                 << "과정" << qsizetype(0) << qsizetype(2);
        QTest::newRow("무 may become 뭐") << "무"
                                          << "뭐야" << qsizetype(0) << qsizetype(1);
        QTest::newRow("무 may become 뭬") << "무"
                                          << "뭬" << qsizetype(0) << qsizetype(1);
        // The spaces and earlier syllables must match as typed, then 수 may become 쉬: four units
        // from 0.
        QTest::newRow("수 may become 쉬") << "오늘 수"
                                          << "오늘 쉬는 날" << qsizetype(0) << qsizetype(4);
        QTest::newRow("뭥: ㅇ moves on") << "뭥"
                                         << "뭐야" << qsizetype(0) << qsizetype(2);
        QTest::newRow("고 may become 과") << "사고"
                                          << "사과" << qsizetype(0) << qsizetype(2);
        QTest::newRow("도 may become 돼") << "도"
                                          << "안 돼" << qsizetype(2) << qsizetype(1);
        QTest::newRow("오 may become 외") << "오"
                                          << "외부" << qsizetype(0) << qsizetype(1);
        // ㅏ has no vowel key that joins it into ㅘ.
        QTest::newRow("ㅏ never becomes ㅘ") << "가"
                                             << "과" << qsizetype(-1) << qsizetype(0);
        // ㅝ is already a finished vowel here, so it does not grow into ㅞ.
        QTest::newRow("ㅝ is whole: never ㅞ") << "뭐"
                                               << "뭬" << qsizetype(-1) << qsizetype(0);
        // ㅢ comes from ㅡ, not from ㅣ.
        QTest::newRow("ㅢ is not a grown ㅣ") << "이"
                                              << "의" << qsizetype(-1) << qsizetype(0);
        // A vowel typed after 홍's final would start a new syllable, so 홍 never becomes 황.
        QTest::newRow("a vowel typed after a final is a new syllable") << "홍"
                                                                       << "황" << qsizetype(-1) << qsizetype(0);
        // The first syllable 회 must match exactly; 희 does not.
        QTest::newRow("the syllables before the last are whole") << "회으"
                                                                 << "희의" << qsizetype(-1) << qsizetype(0);
    }
    void partialHangulQueries()
    {
        QFETCH(QString, query);
        QFETCH(QString, text);
        QFETCH(qsizetype, start);
        QFETCH(qsizetype, length);
        const auto partial = PartialHangulQuery::of(query);
        // Each query here ends in Hangul, so a partial query is always made.
        QVERIFY(partial);
        QCOMPARE(partial->find(text), (TextMatch{start, length}));
    }

    // A half-typed last syllable finds the page through the whole search, in a title and in a block.
    void searchFindsAHalfTypedVowel()
    {
        Workspace w;
        const QString page = w.named(PageType::note, "회의록");
        w.addText(page, QStringLiteral("이번 주 과정 목록"));
        QStringList found;
        for (const SearchResult& hit : searchWorkspace(w.p->store(), QStringLiteral("회으")))
            found << hit.pageTitle + ":" + hit.matchType;
        // Only the title matches; the block text holds no syllable 회.
        QCOMPARE(found, QStringList{"회의록:title"});
        found.clear();
        for (const SearchResult& hit : searchWorkspace(w.p->store(), QStringLiteral("과저")))
            found << hit.snippet.value_or(QString()).mid(hit.matchStart, hit.matchLength);
        // 저 grows into 정, found inside the block's text.
        QCOMPARE(found, QStringList{"과정"});
    }

    void searchScope()
    {
        Workspace w;
        // A query of spaces alone, like an empty one, finds nothing.
        QVERIFY(searchWorkspace(w.p->store(), QStringLiteral("   ")).isEmpty());
        QVERIFY(searchWorkspace(w.p->store(), QString()).isEmpty());

        const QString upper = w.named(PageType::note, "meeting notes");
        // A prefix match scores 100 whatever its case.
        QCOMPARE(searchWorkspace(w.p->store(), QStringLiteral("MEET")).value(0).score, 100);
        Q_UNUSED(upper);

        const QString archived = w.named(PageType::note, "보관 회의");
        const QString child = w.named(PageType::note, "자식 회의", archived);
        // Archiving the parent also archives the child; restoring the child alone brings it back.
        archivePage(*w.p, archived);
        restorePage(*w.p, child);
        QStringList found;
        for (const auto& hit : searchWorkspace(w.p->store(), QStringLiteral("회의")))
            found << hit.pageTitle;
        // The archived parent is not searched, the restored child is.
        QCOMPARE(found, QStringList{"자식 회의"});

        const QString board = w.named(PageType::board, "보드");
        const QString todo = getBoardColumns(w.p->store(), board)[0].id;
        // The card title holds the same word as a default column's name.
        createBoardCard(*w.p, board, todo, QStringLiteral("카드 제목 완료"));
        const auto done = searchWorkspace(w.p->store(), QStringLiteral("완료"));
        // Only the column matches; the card title and its content page are not searched on their
        // own.
        QCOMPARE(done.size(), 1); // the column, not the card nor its content page
        QCOMPARE(done[0].snippet, QStringLiteral("완료"));
        QCOMPARE(done[0].pageId, board);

        const QString many = w.named(PageType::note, "many");
        // Thirty blocks, each containing the query.
        for (int i = 0; i < 30; ++i)
            w.addText(many, QStringLiteral("needle %1").arg(i));
        // Results are capped at 20.
        QCOMPARE(searchWorkspace(w.p->store(), QStringLiteral("needle")).size(), 20);
    }

    void boardInvariants()
    {
        Workspace w;
        const QString board = createPage(*w.p, PageType::board).id;
        const auto columns = getBoardColumns(w.p->store(), board);
        const QString todo = columns[0].id, doing = columns[1].id, done = columns[2].id;

        // A new column gets the default name and is appended after the existing columns.
        const BlockModel extra = createBoardColumn(*w.p, board);
        QCOMPARE(extra.text, QStringLiteral("새 컬럼"));
        QCOMPARE(w.page(board).blockIds.last(), extra.id);

        QStringList cards;
        // Cards are added to the end of the first column, in order.
        for (const char* t : {"a", "b", "c"})
            cards << createBoardCard(*w.p, board, todo, QString::fromUtf8(t)).id;
        auto titles = [&](const QString& column) { return w.texts(getColumnCards(w.p->store(), column)); };
        QCOMPARE(titles(todo), (QStringList{"a", "b", "c"}));
        // Each card has a content page that no tree or root list shows.
        const BlockModel a = *findBlock(w.p->store(), cards[0]);
        // A new card has no emoji.
        QCOMPARE(a.emoji, QString());
        QCOMPARE(a.parentBlockId, todo);
        const PageModel& content = w.page(*a.linkedPageId);
        QCOMPARE(content.title, QStringLiteral("a"));
        QVERIFY(!content.parentId && !w.p->store().rootPageIds.contains(content.id));
        // Cards live under their column, not in the board page's own block list.
        QVERIFY(!w.page(board).blockIds.contains(a.id));

        // Within a column: an index past the end moves to the end; 0 keeps first.
        moveCard(*w.p, cards[0], todo, 3);
        QCOMPARE(titles(todo), (QStringList{"b", "c", "a"}));
        // b is already first, so moving it to 0 changes nothing.
        moveCard(*w.p, cards[1], todo, 0);
        QCOMPARE(titles(todo), (QStringList{"b", "c", "a"}));
        // Across columns.
        moveCard(*w.p, cards[2], doing, 0);
        moveCard(*w.p, cards[1], doing, 0);
        QCOMPARE(titles(todo), (QStringList{"a"}));
        QCOMPARE(titles(doing), (QStringList{"b", "c"}));
        // A move across columns updates the card's parent column.
        QCOMPARE(findBlock(w.p->store(), cards[1])->parentBlockId, doing);
        // A target column that is not there: the card stays where it is.
        moveCard(*w.p, cards[1], QStringLiteral("block_missing"), 0);
        QCOMPARE(titles(doing), (QStringList{"b", "c"}));
        QCOMPARE(findBlock(w.p->store(), cards[1])->parentBlockId, doing);

        // Titles and emoji.
        updateBoardCardTitle(*w.p, cards[1], QStringLiteral("비"));
        QCOMPARE(w.page(*findBlock(w.p->store(), cards[1])->linkedPageId).title, QStringLiteral("비"));
        updateBoardCardEmoji(*w.p, cards[1], QStringLiteral("🔥"));
        // An empty string clears the emoji.
        updateBoardCardEmoji(*w.p, cards[1], QString());
        QCOMPARE(findBlock(w.p->store(), cards[1])->emoji, QString());

        // Deleting a card leaves the others in order and removes its content page with its blocks.
        const QString contentB = *findBlock(w.p->store(), cards[1])->linkedPageId;
        // A block on the card's content page, to check it goes with the page.
        const BlockModel note = w.addText(contentB, "inside");
        deleteBoardCard(*w.p, cards[1]);
        QCOMPARE(titles(doing), (QStringList{"c"}));
        QVERIFY(!w.hasPage(contentB) && !w.hasBlock(note.id) && !w.hasBlock(cards[1]));

        // Deleting a column removes its cards and their pages.
        const QString contentC = *findBlock(w.p->store(), cards[2])->linkedPageId;
        deleteBoardColumn(*w.p, doing);
        QVERIFY(!w.hasBlock(doing) && !w.hasBlock(cards[2]) && !w.hasPage(contentC));
        // The deleted column's place is closed up; the others keep their order.
        QCOMPARE(w.texts(getBoardColumns(w.p->store(), board)), (QStringList{"할 일", "완료", "새 컬럼"}));

        // Deleting the board removes everything it held.
        const QString contentA = *findBlock(w.p->store(), cards[0])->linkedPageId;
        // Blocks still tied to the board: its three columns and card a, whose content page holds
        // none.
        const qsizetype blocksBefore = w.p->store().blocks.size();
        deletePermanently(*w.p, board);
        QVERIFY(!w.hasPage(board) && !w.hasPage(contentA) && !w.hasBlock(cards[0]) && !w.hasBlock(todo));
        // Deleting the board removes exactly those four blocks.
        QCOMPARE(w.p->store().blocks.size(), blocksBefore - 4);
        Q_UNUSED(done);

        // With the board gone its columns are gone too, so a card cannot be made and the error
        // names the column.
        try {
            createBoardCard(*w.p, board, QStringLiteral("block_gone"), QStringLiteral("x"));
            QFAIL("made a card in no column");
        } catch (const OperationError& e) {
            QCOMPARE(e.message(), QStringLiteral("Column not found: block_gone"));
        }
        // A column cannot be added to a deleted board either.
        QVERIFY_THROWS_EXCEPTION(OperationError, createBoardColumn(*w.p, board));
    }

    void danglingCardIdsAreSkipped()
    {
        Workspace w;
        const QString board = createPage(*w.p, PageType::board).id;
        const QString todo = getBoardColumns(w.p->store(), board)[0].id;
        createBoardCard(*w.p, board, todo, QStringLiteral("real"));
        WorkspaceStore s = w.p->store();
        // The column lists a child id with no block behind it.
        s.blocks.find(todo)->editJson()["children"].push_back("block_ghost");
        Workspace loaded(s);
        // The card list skips ids with no block and keeps the real card.
        QCOMPARE(loaded.texts(getColumnCards(loaded.p->store(), todo)), QStringList{"real"});
    }

    void schedules()
    {
        Workspace w;
        // The key comes out as "2025-03-07", as the encoded text checked below shows.
        const QString day = dateKey(2025, 3, 7);
        Json a =
            CalendarSchedule{QString::number(nextTimeMillis()), "a", TimeOfDay{9, 0}, std::nullopt, 1, {10}}.toJson();
        Json b = CalendarSchedule{QString::number(nextTimeMillis()), "b", std::nullopt, std::nullopt, 0, {}}.toJson();
        // A key the schedule type does not define, to show it is stored as given.
        b["extra"] = "kept";
        addCalendarSchedule(*w.p, day, a);
        addCalendarSchedule(*w.p, day, b);
        QCOMPARE(w.p->store().calendarSchedules.find(day)->size(), std::size_t(2));
        // Two schedules made in the same millisecond still have their own ids.
        QVERIFY(a["id"] != b["id"]);
        // Deleting by id removes only that schedule; the other keeps its extra key.
        deleteCalendarSchedule(*w.p, day, QString::fromStdString(a["id"].get<std::string>()));
        QCOMPARE(w.p->store().calendarSchedules.find(day)->size(), std::size_t(1));
        QCOMPARE(w.p->store().calendarSchedules.find(day)->front()["extra"], Json("kept"));
        deleteCalendarSchedule(*w.p, day, QString::fromStdString(b["id"].get<std::string>()));
        QVERIFY(w.p->store().calendarSchedules.find(day)->empty()); // the key stays
        QVERIFY(encodeWorkspace(w.p->store()).find("\"2025-03-07\":[]") != std::string::npos);
        // Deleting on a day with no schedules leaves that day as a key with an empty list.
        deleteCalendarSchedule(*w.p, QStringLiteral("2025-03-08"), QStringLiteral("1"));
        QVERIFY(w.p->store().calendarSchedules.contains(QStringLiteral("2025-03-08")));
    }

    void canvasesSaveWithoutNotifying()
    {
        Workspace w;
        const QString erd = createPage(*w.p, PageType::erd).id;
        const QString design = createPage(*w.p, PageType::design).id;
        // Waits until page creation is saved, so the pending save afterwards comes from the canvas
        // edits.
        QTRY_VERIFY(!w.p->hasPendingAutoSave() && !w.p->isSaving());
        QSignalSpy changed(w.p.get(), &WorkspaceProvider::changed);
        updateErdCanvasData(*w.p, erd, QStringLiteral("{\"entities\":[]}"));
        updateDesignCanvasData(*w.p, design, QStringLiteral("{\"elements\":[]}"));
        // Canvas edits, like typing, save without a `changed` signal.
        QCOMPARE(changed.count(), 0);
        QVERIFY(w.p->hasPendingAutoSave());
        QCOMPARE(getErdCanvasBlock(w.p->store(), erd)->text, QStringLiteral("{\"entities\":[]}"));
        QCOMPARE(getDesignCanvasBlock(w.p->store(), design)->text, QStringLiteral("{\"elements\":[]}"));
        updateErdCanvasData(*w.p, design, QStringLiteral("x")); // a design page has no ERD block
        QCOMPARE(getDesignCanvasBlock(w.p->store(), design)->text, QStringLiteral("{\"elements\":[]}"));
        QVERIFY(!getErdCanvasBlock(w.p->store(), design));

        // Pages that came without their canvas block get one on their first change, once.
        WorkspaceStore s = w.p->store();
        for (const QString& id : {erd, design}) {
            PageModel* page = s.pages.find(id);
            // `std::exchange` empties the page's list and hands back the old ids for removal from
            // the store.
            for (const QString& b : std::exchange(page->blockIds, {}))
                s.blocks.remove(b);
        }
        // Loads the stripped copy as if read from a file.
        Workspace bare(s);
        QVERIFY(!getErdCanvasBlock(bare.p->store(), erd) && !getDesignCanvasBlock(bare.p->store(), design));
        updateErdCanvasData(*bare.p, erd, QStringLiteral("{\"entities\":[1]}"));
        updateDesignCanvasData(*bare.p, design, QStringLiteral("{\"elements\":[1]}"));
        // The second update writes into the block the first one made.
        updateDesignCanvasData(*bare.p, design, QStringLiteral("{\"elements\":[2]}"));
        QCOMPARE(getErdCanvasBlock(bare.p->store(), erd)->text, QStringLiteral("{\"entities\":[1]}"));
        QCOMPARE(getDesignCanvasBlock(bare.p->store(), design)->text, QStringLiteral("{\"elements\":[2]}"));
        // The design page gets one canvas block, not one per update.
        QCOMPARE(bare.p->store().pages.find(design)->blockIds.size(), 1);
        QVERIFY(bare.p->hasPendingAutoSave());
    }

    void exportThenImportIsIdentity()
    {
        QTemporaryDir dir;
        Workspace source;
        const QString board = source.named(PageType::board, "보드");
        createBoardCard(*source.p, board, getBoardColumns(source.p->store(), board)[0].id, QStringLiteral("카드"));
        addCalendarSchedule(*source.p, dateKey(2025, 3, 7),
                            CalendarSchedule{"1", "s", std::nullopt, std::nullopt, 0, {}}.toJson());
        // `ScriptedFiles` answers the file dialogs: `savePath` is the path the save dialog returns
        // and `lastSuggested` records the name offered to it.
        auto files = std::make_shared<ScriptedFiles>();
        files->savePath = dir.filePath(QStringLiteral("out.json"));
        source.p->setFileAccess(files);
        const WorkspaceStore before = source.p->store();
        // `await` waits until the export calls back with its result.
        const FileResult exported = await<FileResult>([&](auto done) { source.p->exportToJsonFile(done); });
        QCOMPARE(exported.path, files->savePath);
        // The suggested name is a fixed prefix, eight digits and `.json`, the date form that
        // `exportFileName` makes below.
        QVERIFY(QRegularExpression(QStringLiteral("^ondrel_\\d{8}\\.json$")).match(files->lastSuggested).hasMatch());
        // An export writes the document as it is: it neither stamps nor changes it.
        QCOMPARE(source.p->store(), before);

        Workspace target;
        // The target has a page and shows the calendar, so the import must replace both.
        createPage(*target.p, PageType::note);
        target.p->navigateToCalendar();
        files->openPath = files->savePath;
        target.p->setFileAccess(files);
        const ImportResult imported = await<ImportResult>([&](auto done) { target.p->importFromJsonFile(done); });
        // A successful import reports that it replaced the workspace and carries no error.
        QVERIFY(imported.replaced && !imported.error);
        // After import no page is open and the calendar is shown.
        QVERIFY(target.p->currentPageId().isNull());
        QVERIFY(target.p->showCalendar());
        WorkspaceStore expected = source.p->store();
        expected.lastSyncedAt = target.p->store().lastSyncedAt; // stamped by the import's save
        QCOMPARE(target.p->store(), expected);
        // The stored text also decodes to the same document.
        QCOMPARE(decodeWorkspace(*target.state->value(kWorkspaceKey)), expected);
    }

    void exportNames()
    {
        // The date becomes year, month and day as eight digits.
        QCOMPARE(WorkspaceProvider::exportFileName(LocalDateTime{2025, 3, 7}), QStringLiteral("ondrel_20250307.json"));
        ScopedEnv env;
        // With `USERPROFILE` empty, the fallback folder comes from `HOME`.
        env.set("USERPROFILE", "").set("HOME", "/home/someone");
        QCOMPARE(fallbackExportPath(QStringLiteral("ondrel_20250307.json")),
                 QDir::toNativeSeparators(QStringLiteral("/home/someone/ondrel_20250307.json")));
    }

    void exportWithoutDialogGoesHome()
    {
        QTemporaryDir home;
        ScopedEnv env;
        env.set("USERPROFILE", "").set("HOME", home.path().toUtf8());
        Workspace w;
        auto files = std::make_shared<ScriptedFiles>();
        // No save dialog is available, so the export picks a path on its own.
        files->saveDialog = false;
        w.p->setFileAccess(files);
        const FileResult r = await<FileResult>([&](auto done) { w.p->exportToJsonFile(done); });
        // The file lands under the home folder set above.
        QVERIFY(r.path && r.path->startsWith(home.path()));
        QVERIFY(QFile::exists(*r.path));
    }

    void schedulesMustBeObjectsWithAnId_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("number") << QByteArray("1");
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("no id") << QByteArray(R"({"title":"t"})");
        QTest::newRow("numeric id") << QByteArray(R"({"id":1,"title":"t"})");
    }

    void schedulesMustBeObjectsWithAnId()
    {
        QFETCH(QByteArray, value);
        Workspace w;
        QSignalSpy changed(w.p.get(), &WorkspaceProvider::changed);
        // Each rejected value leaves no day key, no signal and no pending save.
        addCalendarSchedule(*w.p, dateKey(2025, 3, 7), parseJson(value.toStdString()));
        QCOMPARE(changed.size(), 0);
        QVERIFY(w.p->store().calendarSchedules.empty());
        QVERIFY(!w.p->hasPendingAutoSave());
    }

    // What an import stores must read back; the import is refused before anything is replaced.
    void importedZonedDateNearYear9999ReadsBack()
    {
        ScopedEnv env;
        // Seoul is nine hours ahead of UTC, so 9999-12-31T20:00Z is 10000-01-01T05:00 local time.
        env.set("TZ", "Asia/Seoul");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.json"));
        WorkspaceStore incoming = WorkspaceStore::create();
        PageModel page = PageModel::create(QStringLiteral("late"));
        incoming.rootPageIds << page.id;
        incoming.pages.insertOrAssign(page.id, page);
        std::string text = encodeWorkspace(incoming);
        const std::string created = "\"createdAt\":\"" + page.createdAt.toIsoStdString() + "\"";
        // Puts a UTC time near the end of year 9999 in place of the page's own `createdAt`.
        text.replace(text.find(created), created.size(), "\"createdAt\":\"9999-12-31T20:00:00Z\"");
        // `writeWholeFile` returns nothing on success.
        QVERIFY(!writeWholeFile(path, text));
        Workspace w;
        auto files = std::make_shared<ScriptedFiles>();
        files->openPath = path;
        w.p->setFileAccess(files);
        QList<bool> importing;
        // Records `isImporting()` at each save-state change, to show the import was reported as
        // running and then over.
        connect(w.p.get(), &WorkspaceProvider::saveStateChanged, this, [&] { importing << w.p->isImporting(); });
        QSignalSpy reset(w.p.get(), &WorkspaceProvider::reset);
        const ImportResult r = await<ImportResult>([&](auto done) { w.p->importFromJsonFile(done); });
        QVERIFY2(r.replaced, qPrintable(r.error.value_or(QString())));
        QVERIFY(!w.p->isImporting());
        QVERIFY(importing.contains(true)); // the import was shown under way, then done
        QCOMPARE(importing.last(), false);
        // One `reset` signal: the workspace was replaced once.
        QCOMPARE(reset.size(), 1);
        // The stored text opens again.
        const WorkspaceStore stored = decodeWorkspace(*w.state->value(kWorkspaceKey));
        // The stored date reads back in local time, in year 10000.
        QCOMPARE(stored.pages.find(page.id)->createdAt.year, 10000);
    }

    void failedImportsAndExportsChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // Each row pairs a file's content with a part of the expected error message.
        QTest::newRow("no workspaceId") << QByteArray(R"({"pages":{}})") << "\"workspaceId\" is missing";
        QTest::newRow("array") << QByteArray("[]") << "must be a JSON object";
        QTest::newRow("not JSON") << QByteArray("hello") << "not valid JSON";
        // A NUL byte after valid JSON is refused, even though what comes before it parses.
        QTest::newRow("NUL then junk") << QByteArray("{\"workspaceId\":\"w\"}") + '\0' +
                                              QByteArray("THIS IS NOT JSON {{{")
                                       << "NUL byte";
        // Empty content means no file is written, so the path does not exist.
        QTest::newRow("missing file") << QByteArray() << "No such file";
    }

    void failedImportsAndExportsChangeNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.json"));
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        Workspace w;
        w.named(PageType::note, "mine");
        // Saves first, so the stored value exists and can be compared after the failed import.
        w.p->saveNow();
        QTRY_VERIFY(!w.p->isSaving());
        const std::string memory = encodeWorkspace(w.p->store());
        const auto stored = w.state->value(kWorkspaceKey);
        auto files = std::make_shared<ScriptedFiles>();
        files->openPath = path;
        w.p->setFileAccess(files);
        const ImportResult r = await<ImportResult>([&](auto done) { w.p->importFromJsonFile(done); });
        QVERIFY(!r.replaced);
        QVERIFY2(r.error && r.error->contains(reason), qPrintable(r.error.value_or("no error")));
        QCOMPARE(encodeWorkspace(w.p->store()), memory);
        // Both the document in memory and the stored text are as before.
        QCOMPARE(w.state->value(kWorkspaceKey), stored);
    }

    void importThatCannotBeStoredChangesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.json"));
        // The file holds a valid new workspace, so only storing it can fail.
        QVERIFY(!writeWholeFile(path, encodeWorkspace(WorkspaceStore::create())));
        Workspace w;
        const QString mine = w.named(PageType::note, "mine");
        const std::string memory = encodeWorkspace(w.p->store());
        // From here on, the fixture makes writes to the stored state fail.
        w.state->failWrites = true;
        auto files = std::make_shared<ScriptedFiles>();
        files->openPath = path;
        w.p->setFileAccess(files);
        QVERIFY(w.p->hasPendingAutoSave()); // the page's creation and title are not saved yet
        const ImportResult r = await<ImportResult>([&](auto done) { w.p->importFromJsonFile(done); });
        QVERIFY(!r.replaced && r.error);
        // The failed store leaves the current document and open page in place.
        QCOMPARE(encodeWorkspace(w.p->store()), memory);
        QCOMPARE(w.p->currentPageId(), mine);
        // What was waiting to be saved before the import is saved after it.
        QVERIFY(w.p->hasPendingAutoSave());
        w.state->failWrites = false;
        // Once writes work again, the pending autosave writes the page made before the import.
        QTRY_VERIFY(w.state->value(kWorkspaceKey).value_or("").find(toStd(mine)) != std::string::npos);
    }

    void cancelledDialogsDoNothing()
    {
        Workspace w;
        auto files = std::make_shared<ScriptedFiles>();
        w.p->setFileAccess(files);
        // With no paths set, both dialogs act as cancelled: no path, no error, nothing replaced.
        const FileResult e = await<FileResult>([&](auto done) { w.p->exportToJsonFile(done); });
        QVERIFY(!e.path && !e.error);
        const ImportResult i = await<ImportResult>([&](auto done) { w.p->importFromJsonFile(done); });
        QVERIFY(!i.replaced && !i.error);
        // A folder that cannot be written is a reported failure, not silence.
        files->savePath = QStringLiteral("/proc/ondrel-cannot-write/out.json");
        const FileResult failed = await<FileResult>([&](auto done) { w.p->exportToJsonFile(done); });
        QVERIFY(!failed.path && failed.error);
    }
};

// Runs the tests with a non-GUI application object, whose event loop the asynchronous saves and
// `QTRY_*` checks need.
QTEST_GUILESS_MAIN(TestOperations)
#include "test_operations.moc"
