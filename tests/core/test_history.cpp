/*
 * Checks the workspace's undo and redo history against one shared workspace that holds a record of
 * every kind. fixture builds that workspace and returns its encoding. Each test decodes that
 * encoding into its own Workspace, so every test starts from the same records and with nothing to
 * undo. A table of named operations, each with the undo label it must leave, drives two
 * data-driven tests: one checks that undo and redo give back byte-identical encodings, the other
 * checks exactly which signals each change emits. The other tests move a clock to test how typing
 * merges into steps, and also cover a field's own undo, what is shown after an undo, the step and
 * weight caps, and that the history ends with the session.
 */
#include "core/models/calendar_schedule.h"
#include "core/operations/block_operations.h"
#include "core/operations/board_operations.h"
#include "core/operations/calendar_operations.h"
#include "core/operations/canvas_operations.h"
#include "core/operations/page_operations.h"
#include "core/providers/workspace_provider.h"
#include "core/search/canvas_search_text.h"
#include "workspace_fixture.h"

#include <QtTest>

#include <functional>
#include <map>

using namespace ondrel;
using namespace ondrel::testing;

namespace {

// The ids of a workspace with something of every kind in it.
struct Ids
{
    // Filled in by fixture. The tests use these ids against a workspace decoded from the fixture's
    // encoding, so they rely on ids staying the same through an encode and decode.
    QString note, child, grandchild, trashed, board, design, erd, bareDesign;
    QStringList blocks;  // of the note: "하나", "둘" (a to-do), "셋"
    QStringList columns; // of the board
    QStringList cards;   // "카드1", "카드2" in the first column, "카드3" in the second
    QString cardPage;    // the content page of "카드1", with a block of its own
    // The key of the day that gets the three schedules s0, s1 and s2; scheduleId names the middle
    // one, which is the one deleted.
    QString day = dateKey(2026, 3, 5);
    QString scheduleId = QStringLiteral("s1");
};

// Stamps `p`'s records with the time `clock` holds, which the test moves on.
void followClock(WorkspaceProvider& p, const QDateTime& clock)
{
    // The lambda captures clock by reference, so each stamp reads the test's variable when the
    // change is made, not when followClock is called; clock must outlive every change p makes. The
    // millisecond part is scaled by 1000 for the last field, so 400 ms becomes 400000.
    p.setClock([&clock] {
        const QDate d = clock.date();
        const QTime t = clock.time();
        return LocalDateTime{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec() * 1000};
    });
}

// Builds the workspace step by step and fills ids as each record is made; the returned encoding is
// what every test decodes. The order matters, because later steps look up records made earlier.
std::string fixture(Ids& ids)
{
    Workspace w;
    WorkspaceProvider& p = *w.p;
    ids.note = w.named(PageType::note, "노트");
    // Each block goes after the one added before it, so the note holds them in order; the first
    // passes an empty id because no block precedes it.
    for (const char* text : {"하나", "둘", "셋"})
        ids.blocks
            << w.addText(ids.note, QString::fromUtf8(text), ids.blocks.isEmpty() ? QString() : ids.blocks.last()).id;
    // The second block becomes a to-do so that "check" has something to toggle.
    convertBlockType(p, ids.blocks[1], BlockType::todo);
    ids.child = w.named(PageType::note, "하위", ids.note);
    ids.grandchild = w.named(PageType::note, "손자", ids.child);
    ids.board = w.named(PageType::board, "보드");
    // The new board's own columns are used as they come; the operation table indexes up to
    // columns[2], so the board must start with at least three.
    for (const BlockModel& c : getBoardColumns(p.store(), ids.board))
        ids.columns << c.id;
    for (const char* title : {"카드1", "카드2"})
        ids.cards << createBoardCard(p, ids.board, ids.columns[0], QString::fromUtf8(title)).id;
    ids.cards << createBoardCard(p, ids.board, ids.columns[1], QStringLiteral("카드3")).id;
    // Making a card also makes a page linked to it; the dereference relies on that link being set.
    ids.cardPage = *findBlock(p.store(), ids.cards[0])->linkedPageId;
    // The card's page gets a block of its own so that "type in a card's page" can take
    // blockIds[0].
    w.addText(ids.cardPage, QStringLiteral("카드 내용"));
    ids.design = w.named(PageType::design, "그림");
    updateDesignCanvasData(p, ids.design, QStringLiteral(R"({"elements":[]})"));
    ids.erd = w.named(PageType::erd, "ERD");
    updateErdCanvasData(p, ids.erd, QStringLiteral(R"({"entities":[],"relations":[]})"));
    // A design page whose canvas block is deleted straight away, for the "first drawing on a page
    // without its block" operation.
    ids.bareDesign = w.named(PageType::design, "블록 없는 그림");
    deleteBlock(p, getDesignCanvasBlock(p.store(), ids.bareDesign)->id);
    // A board with a card, sent to the trash. "restore" and "delete permanently" act on it, and
    // its card's page shows up as "page:other" in the expected signals, because it has no name in
    // the map.
    ids.trashed = w.named(PageType::board, "버린 보드");
    createBoardCard(p, ids.trashed, getBoardColumns(p.store(), ids.trashed)[0].id, QStringLiteral("버린 카드"));
    archivePage(p, ids.trashed);
    // The board starts as a favourite so that "unfavourite" has something to undo.
    toggleFavorite(p, ids.board);
    // Three schedules on one day, so deleting s1 leaves others on that day and the day's entry
    // does not vanish.
    for (const char* id : {"s0", "s1", "s2"})
        addCalendarSchedule(p, ids.day, CalendarSchedule{id, id, std::nullopt, std::nullopt, 1, {}}.toJson());
    // Shows the note, so archiving it must move the current page away and undoing the archive can
    // show it again.
    p.navigateToPage(ids.note);
    return encodeWorkspace(p.store());
}

// name is both the test-row tag and the key into the expected-signal map. label is the undo label
// the change must leave; it is empty for the operations in announced() that are meant to leave no
// step.
struct Operation
{
    const char* name;
    const char* label;
    std::function<void(WorkspaceProvider&, const Ids&)> run;
};

const std::vector<Operation>& operations()
{
    using P = WorkspaceProvider;
    // Built on the first call and shared by both data functions and their tests, so a row index
    // always picks the same operation.
    static const std::vector<Operation> table = {
        {"create root page", "페이지 만들기", [](P& p, const Ids&) { createPage(p, PageType::board); }},
        {"create child page", "페이지 만들기", [](P& p, const Ids& i) { createPage(p, PageType::erd, i.child); }},
        {"archive a subtree", "휴지통으로 이동", [](P& p, const Ids& i) { archivePage(p, i.note); }},
        {"restore", "페이지 복원", [](P& p, const Ids& i) { restorePage(p, i.trashed); }},
        {"restore a child", "페이지 복원",
         [](P& p, const Ids& i) {
             // Archiving the note takes the grandchild with it; restoring only the grandchild then
             // leaves two steps, which the undo test handles separately.
             archivePage(p, i.note);
             restorePage(p, i.grandchild);
         }},
        {"delete permanently", "영구 삭제", [](P& p, const Ids& i) { deletePermanently(p, i.trashed); }},
        {"delete a parent", "영구 삭제", [](P& p, const Ids& i) { deletePermanently(p, i.child); }},
        {"move into another page", "페이지 이동", [](P& p, const Ids& i) { movePage(p, i.board, i.note, 0); }},
        {"move to the top level", "페이지 이동", [](P& p, const Ids& i) { movePage(p, i.grandchild, QString(), 1); }},
        {"favourite", "즐겨찾기 추가", [](P& p, const Ids& i) { toggleFavorite(p, i.note); }},
        {"unfavourite", "즐겨찾기 해제", [](P& p, const Ids& i) { toggleFavorite(p, i.board); }},
        {"icon", "아이콘 변경", [](P& p, const Ids& i) { updatePageIcon(p, i.note, QStringLiteral("🌱")); }},
        {"title", "제목 입력", [](P& p, const Ids& i) { updatePageTitle(p, i.note, QStringLiteral("노트들")); }},
        {"create block", "블록 추가", [](P& p, const Ids& i) { createBlock(p, i.note, i.blocks[0]); }},
        {"type", "입력", [](P& p, const Ids& i) { updateBlockText(p, i.blocks[2], QStringLiteral("셋넷")); }},
        {"delete block", "블록 삭제", [](P& p, const Ids& i) { deleteBlock(p, i.blocks[1]); }},
        {"reorder blocks", "블록 이동", [](P& p, const Ids& i) { reorderBlocks(p, i.note, 2, 0); }},
        {"convert block", "블록 변환",
         [](P& p, const Ids& i) { convertBlockType(p, i.blocks[0], BlockType::heading1); }},
        {"check", "할 일 체크", [](P& p, const Ids& i) { toggleTodo(p, i.blocks[1]); }},
        {"add column", "컬럼 추가", [](P& p, const Ids& i) { createBoardColumn(p, i.board); }},
        {"rename column", "컬럼 이름 변경",
         [](P& p, const Ids& i) { updateBlockText(p, i.columns[2], QStringLiteral("끝")); }},
        {"delete column", "컬럼 삭제", [](P& p, const Ids& i) { deleteBoardColumn(p, i.columns[0]); }},
        {"add card", "카드 추가",
         [](P& p, const Ids& i) { createBoardCard(p, i.board, i.columns[1], QStringLiteral("새 카드")); }},
        {"move card across", "카드 이동", [](P& p, const Ids& i) { moveCard(p, i.cards[0], i.columns[1], 0); }},
        {"move card within", "카드 이동", [](P& p, const Ids& i) { moveCard(p, i.cards[1], i.columns[0], 0); }},
        {"delete card", "카드 삭제", [](P& p, const Ids& i) { deleteBoardCard(p, i.cards[0]); }},
        {"card title", "카드 제목 변경",
         [](P& p, const Ids& i) { updateBoardCardTitle(p, i.cards[0], QStringLiteral("첫 카드")); }},
        {"card emoji", "카드 아이콘 변경",
         [](P& p, const Ids& i) { updateBoardCardEmoji(p, i.cards[2], QStringLiteral("🔥")); }},
        {"type in a card's page", "입력",
         [](P& p, const Ids& i) {
             // The card page's first block is the one fixture added to it.
             updateBlockText(p, p.store().pages.find(i.cardPage)->blockIds[0], QStringLiteral("바뀐 내용"));
         }},
        {"add schedule", "일정 추가",
         [](P& p, const Ids& i) {
             // The schedule goes on the day that already holds s0 to s2; the new-day variant below
             // puts the same schedule where no day exists yet.
             addCalendarSchedule(p, i.day,
                                 CalendarSchedule{"n", "새 일정", std::nullopt, std::nullopt, 2, {}}.toJson());
         }},
        {"add schedule on a new day", "일정 추가",
         [](P& p, const Ids&) {
             addCalendarSchedule(p, dateKey(2026, 4, 1),
                                 CalendarSchedule{"n", "새 일정", std::nullopt, std::nullopt, 2, {}}.toJson());
         }},
        {"delete schedule", "일정 삭제", [](P& p, const Ids& i) { deleteCalendarSchedule(p, i.day, i.scheduleId); }},
        {"draw", "도형 추가",
         [](P& p, const Ids& i) {
             // An explicit description is passed here, and its text is the label the table expects
             // back from undoLabel.
             updateDesignCanvasData(p, i.design, QStringLiteral(R"({"elements":[{"id":"e1"}]})"),
                                    {QStringLiteral("도형 추가")});
         }},
        {"first drawing on a page without its block", "그림 편집",
         [](P& p, const Ids& i) { updateDesignCanvasData(p, i.bareDesign, QStringLiteral(R"({"elements":[]})")); }},
        {"diagram", "다이어그램 편집",
         [](P& p, const Ids& i) {
             updateErdCanvasData(p, i.erd, QStringLiteral(R"({"entities":[{}],"relations":[]})"));
         }},
    };
    return table;
}

// The operations above, and those that change no step: navigation, settings, and edits that leave
// the document as it was.
const std::vector<Operation>& announced()
{
    using P = WorkspaceProvider;
    // Starts with a copy of operations(), so the rows shared with that table keep the same
    // indices. The rest are appended with empty labels, because they must leave no step.
    static const std::vector<Operation> table = [] {
        std::vector<Operation> all = operations();
        const std::vector<Operation> more = {
            {"navigate", "", [](P& p, const Ids& i) { p.navigateToPage(i.board); }},
            {"calendar", "", [](P& p, const Ids&) { p.navigateToCalendar(); }},
            {"theme", "", [](P& p, const Ids&) { p.setTheme(QStringLiteral("dark")); }},
            {"workspace name", "", [](P& p, const Ids&) { p.updateWorkspaceName(QStringLiteral("일터")); }},
            {"same title", "", [](P& p, const Ids& i) { updatePageTitle(p, i.note, QStringLiteral("노트")); }},
            {"card dropped where it stands", "", [](P& p, const Ids& i) { moveCard(p, i.cards[0], i.columns[0], 0); }},
            {"archive a missing page", "", [](P& p, const Ids&) { archivePage(p, QStringLiteral("none")); }},
            {"page moved where it stands", "", [](P& p, const Ids& i) { movePage(p, i.child, i.note, 0); }},
            {"refused move", "", [](P& p, const Ids& i) { movePage(p, i.note, i.grandchild, 0); }},
            {"same drawing", "",
             [](P& p, const Ids& i) {
                 // Writes back the canvas's current text unchanged.
                 updateDesignCanvasData(p, i.design, getDesignCanvasBlock(p.store(), i.design)->text);
             }},
            {"delete a board with cards", "", [](P& p, const Ids& i) { deletePermanently(p, i.board); }},
            {"delete an empty day's schedule", "",
             [](P& p, const Ids&) { deleteCalendarSchedule(p, dateKey(2026, 5, 1), QStringLiteral("x")); }},
        };
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }();
    return table;
}

} // namespace

class TestHistory : public QObject
{
    Q_OBJECT

private slots:
    // Each row carries an index into operations(), and the operation's name becomes the row tag.
    void everyOperationUndoesAndRedoes_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < static_cast<int>(operations().size()); ++i)
            QTest::newRow(operations()[static_cast<size_t>(i)].name) << i;
    }

    // Undo gives back the document as it was, byte for byte, and redo the one after; again and again.
    void everyOperationUndoesAndRedoes()
    {
        QFETCH(int, row);
        const Operation& op = operations()[static_cast<size_t>(row)];
        Ids ids;
        const std::string initial = fixture(ids);
        Workspace w(decodeWorkspace(initial));
        WorkspaceProvider& p = *w.p;
        QVERIFY(!p.canUndo());
        op.run(p, ids);
        // before re-encodes the decoded fixture rather than using initial as it is, so both sides
        // of the comparison go through the same encode of a decoded store.
        const std::string before = encodeWorkspace(decodeWorkspace(initial));
        const std::string after = encodeWorkspace(p.store());
        // Every operation in the table must change the document; otherwise the undo checks below
        // would pass without doing anything.
        QVERIFY(after != before);
        QCOMPARE(p.undoLabel(), QString::fromUtf8(op.label));

        // "restore a child" is two operations: the archive is undone last.
        const bool twoSteps = QByteArray(op.name) == "restore a child";
        std::string beforeLast = before;
        if (twoSteps) {
            const QString last = p.undo().value_or(QString());
            QCOMPARE(last, QString::fromUtf8(op.label));
            beforeLast = encodeWorkspace(p.store());
            QVERIFY(p.redo());
        }
        // Two rounds show that undo and redo can be repeated and each lands on the same bytes.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(p.undo(), std::optional(QString::fromUtf8(op.label)));
            QCOMPARE(encodeWorkspace(p.store()), beforeLast);
            QVERIFY(p.canRedo());
            QCOMPARE(p.redo(), std::optional(QString::fromUtf8(op.label)));
            QCOMPARE(encodeWorkspace(p.store()), after);
        }
        // The archive step still lies under the restore step, so it needs one more undo before the
        // fixture state is reached.
        if (twoSteps)
            QVERIFY(p.undo());
        QVERIFY(p.undo());
        QCOMPARE(encodeWorkspace(p.store()), before);
        QVERIFY(!p.canUndo());
        QVERIFY(!p.undo());
        // Undo saves like any change.
        QVERIFY(p.hasPendingAutoSave());
    }

    // What leaves the document as it was is no step; navigating is none either.
    void nothingChangedIsNoStep()
    {
        Ids ids;
        Workspace w(decodeWorkspace(fixture(ids)));
        WorkspaceProvider& p = *w.p;
        // Each of these leaves the document as it was: the same title, a card dropped in place,
        // the same text, the same drawing, navigation, and archiving an id that does not exist.
        updatePageTitle(p, ids.note, QStringLiteral("노트"));
        moveCard(p, ids.cards[0], ids.columns[0], 0);
        updateBlockText(p, ids.blocks[0], QStringLiteral("하나"));
        updateDesignCanvasData(p, ids.design, getDesignCanvasBlock(p.store(), ids.design)->text);
        p.navigateToPage(ids.board);
        archivePage(p, QStringLiteral("no such page"));
        // Typing that the field's own undo took back: nothing is left to undo, though the stamps moved.
        updateBlockText(p, ids.blocks[2], QStringLiteral("셋넷"));
        updateBlockText(p, ids.blocks[2], QStringLiteral("셋"));
        updatePageTitle(p, ids.note, QStringLiteral("노트들"));
        updatePageTitle(p, ids.note, QStringLiteral("노트"));
        // The typing and retitling were each taken back, but canUndo still reports the steps that
        // are held. undo finds they change nothing, returns no label and leaves none behind.
        QVERIFY(p.canUndo());
        QVERIFY(!p.undo());
        QVERIFY2(!p.canUndo(), qPrintable(p.undoLabel()));
    }

    // Keystrokes in one field close together are one step; a pause, another field or an undo
    // starts the next.
    void typingIsOneStepPerBurst()
    {
        Ids ids;
        Workspace w(decodeWorkspace(fixture(ids)));
        WorkspaceProvider& p = *w.p;
        // Only the gaps between changes matter here; the starting time is arbitrary.
        QDateTime clock = QDateTime(QDate(2026, 12, 15), QTime(9, 0));
        followClock(p, clock);
        const QString block = ids.blocks[0];
        // The clock is moved before the change, so each change is stamped with its gap from the
        // previous one.
        auto type = [&](const char* text, int afterMs) {
            clock = clock.addMSecs(afterMs);
            updateBlockText(p, block, QString::fromUtf8(text));
        };
        // Gaps of 0, 400 and 1000 ms keep the first three keystrokes in one step; the 2000 ms gap
        // starts a second step, and the 300 ms keystroke joins it.
        type("하나 ", 0);
        type("하나 둘", 400);
        type("하나 둘 셋", 1400);
        type("하나 둘 셋 넷", 2000); // after a pause
        type("하나 둘 셋 넷 다섯", 300);
        // The title changes form a third step. The "!" keystroke, only 100 ms later, is a fourth
        // step, because a different field came between.
        updatePageTitle(p, ids.note, QStringLiteral("제목"));
        clock = clock.addMSecs(100);
        updatePageTitle(p, ids.note, QStringLiteral("제목이"));
        type("하나 둘 셋 넷 다섯!", 100); // another field came between

        // The four steps are the first burst, the second burst, the title, and "!".
        QCOMPARE(p.history().undoCount(), 4);
        QVERIFY(p.undo());
        QCOMPARE(findBlock(p.store(), block)->text, QStringLiteral("하나 둘 셋 넷 다섯"));
        QVERIFY(p.undo());
        QCOMPARE(p.store().pages.find(ids.note)->title, QStringLiteral("노트"));
        // Typing right after an undo does not reach into the step before it.
        type("하나 둘 셋 넷 다섯?", 100);
        QVERIFY(p.undo());
        QCOMPARE(findBlock(p.store(), block)->text, QStringLiteral("하나 둘 셋 넷 다섯"));
        QVERIFY(p.undo());
        QCOMPARE(findBlock(p.store(), block)->text, QStringLiteral("하나 둘 셋"));
        QVERIFY(p.undo());
        QCOMPARE(findBlock(p.store(), block)->text, QStringLiteral("하나"));
        QVERIFY(!p.canUndo());
    }

    // A text field's own undo is part of that field's typing: long after the typing it joins the
    // typing's step, and typing it has taken all back (over several bursts too) leaves no step, so
    // the workspace's next undo takes back the change before it. A partial undo leaves the rest of
    // the typing to undo; the field's redo is a step again.
    void aFieldsOwnUndoTakesItsTypingWithIt_data()
    {
        // typed is the sequence of texts put into the block, one apartMs after another; the
        // field's own undo then sets the block to takenBackTo.
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("apartMs");
        QTest::addColumn<QString>("takenBackTo"); // what the field's undo leaves
        QTest::addColumn<int>("stepsLeft");       // of typing, after the undo
        QTest::addColumn<QString>("undoneTo");    // the block after the workspace's next undo
        const QString start = QStringLiteral("하나");
        const QStringList typed{"하나a", "하나ab", "하나abc"};
        // 200 ms apart merges the three texts into one step; 2000 ms apart gives three steps. In
        // the partial row, two texts make two steps, and undoing back to the first text leaves
        // one.
        QTest::newRow("one burst") << typed << 200 << start << 0 << start;
        QTest::newRow("three bursts") << typed << 2000 << start << 0 << start;
        QTest::newRow("part of it") << typed.mid(0, 2) << 2000 << QStringLiteral("하나a") << 1 << start;
    }

    void aFieldsOwnUndoTakesItsTypingWithIt()
    {
        QFETCH(QStringList, typed);
        QFETCH(int, apartMs);
        QFETCH(QString, takenBackTo);
        QFETCH(int, stepsLeft);
        QFETCH(QString, undoneTo);
        Ids ids;
        Workspace w(decodeWorkspace(fixture(ids)));
        WorkspaceProvider& p = *w.p;
        QDateTime clock = QDateTime(QDate(2026, 12, 15), QTime(9, 0));
        followClock(p, clock);
        // The title change is the step just before the typing, so the test can tell whether the
        // workspace's next undo reaches it.
        updatePageTitle(p, ids.note, QStringLiteral("바뀐 제목"));
        const qsizetype before = p.history().undoCount();
        const QString block = ids.blocks[0];
        for (const QString& text : typed) {
            clock = clock.addMSecs(apartMs);
            updateBlockText(p, block, text);
        }
        // The expected count follows the gaps: 200 ms gives before + 1, and 2000 ms gives before +
        // the number of texts, which is 3 or 2.
        QCOMPARE(p.history().undoCount(), before + (apartMs < 1500 ? 1 : typed.size()));
        QSignalSpy history(&p, &WorkspaceProvider::historyChanged);
        // Thirty seconds on, a change could not merge with the typing by time alone, so any merge
        // comes from it being the field's own undo.
        clock = clock.addSecs(30);
        // replayInField runs the change as the field's own undo, and the history counts it against
        // the typing rather than as a new step.
        p.replayInField([&] { updateBlockText(p, block, takenBackTo); });
        QCOMPARE(p.history().undoCount(), before + stepsLeft);
        QVERIFY(!history.isEmpty());
        // With all the typing taken back, the title step is on top again.
        if (stepsLeft == 0)
            QCOMPARE(p.undoLabel(), QStringLiteral("제목 입력"));

        // With nothing left of the typing, this undo takes back the title and the block stays at
        // the start text. With one step left, it undoes that typing instead and the title keeps
        // its change.
        QVERIFY(p.undo());
        QCOMPARE(findBlock(p.store(), block)->text, undoneTo);
        if (stepsLeft == 0)
            QCOMPARE(p.store().pages.find(ids.note)->title, QStringLiteral("노트"));
        else
            QCOMPARE(p.store().pages.find(ids.note)->title, QStringLiteral("바뀐 제목"));
        // Redo brings the block back to what the field's undo left, whichever step was undone.
        QVERIFY(p.redo());
        QCOMPARE(findBlock(p.store(), block)->text, takenBackTo);

        // The field's redo after its undo: the typing is a step again.
        Ids others;
        // A second workspace with no clock set, so its changes use the provider's own clock.
        Workspace v(decodeWorkspace(fixture(others)));
        WorkspaceProvider& q = *v.p;
        const QString first = others.blocks[0];
        updateBlockText(q, first, QStringLiteral("하나!"));
        q.replayInField([&] { updateBlockText(q, first, QStringLiteral("하나")); });
        // Typing that the field's undo has fully taken back leaves nothing to undo.
        QVERIFY(!q.canUndo());
        // Replaying the typing as the field's redo makes it a step again, labelled like ordinary
        // typing.
        q.replayInField([&] { updateBlockText(q, first, QStringLiteral("하나!")); });
        QCOMPARE(q.undoLabel(), QStringLiteral("입력"));
        QVERIFY(q.undo());
        QCOMPARE(findBlock(q.store(), first)->text, QStringLiteral("하나"));
    }

    // After an undo the page it was about is shown, or what was shown when the change was made.
    void undoShowsWhatCameBack()
    {
        Ids ids;
        Workspace w(decodeWorkspace(fixture(ids)));
        WorkspaceProvider& p = *w.p;
        // Announcements is the fixture's recorder of what p emits. take() is called before each
        // undo, so the later checks see what the undo said.
        Announcements heard(p);

        // Archiving the shown note moves the view off it, and navigating to the board moves it
        // further away; undo must still come back to the note.
        archivePage(p, ids.note);
        QVERIFY(p.currentPageId() != ids.note);
        p.navigateToPage(ids.board);
        heard.take();
        p.undo();
        QCOMPARE(p.currentPageId(), ids.note);
        const QStringList said = heard.take();
        QVERIFY(said.contains("tree") && said.contains("current"));

        // The new page is shown when it is created. Undoing it goes back to the note, which was
        // shown when the change was made.
        createPage(p, PageType::note);
        p.undo();
        QCOMPARE(p.currentPageId(), ids.note);

        // A card deleted from the board comes back on the board, with its page announced.
        p.navigateToCalendar();
        deleteBoardCard(p, ids.cards[0]);
        heard.take();
        p.undo();
        QCOMPARE(p.currentPageId(), ids.board);
        QVERIFY(heard.said.contains("blocks:" + ids.board));
        QVERIFY(heard.said.contains("page:" + ids.cardPage));
        // The restored card is back in its old place at the top of the first column, not just
        // somewhere on the board.
        QCOMPARE(getColumnCards(p.store(), ids.columns[0]).first().id, ids.cards[0]);

        // A schedule deleted on the calendar brings the calendar back.
        p.navigateToCalendar();
        deleteCalendarSchedule(p, ids.day, ids.scheduleId);
        p.navigateToPage(ids.note);
        heard.take();
        p.undo();
        // The schedule was deleted while the calendar was shown, so undo shows the calendar again
        // even though the note is shown now.
        QVERIFY(p.showCalendar());
        QVERIFY(heard.said.contains("days:" + ids.day + ".." + ids.day));

        // A drawing changed under its view is announced, so the view loads it again.
        updateDesignCanvasData(p, ids.design, QStringLiteral(R"({"elements":[{"id":"x"}]})"));
        heard.take();
        p.undo();
        QVERIFY(heard.said.contains("blocks:" + ids.design));
    }

    void eachOperationAnnouncesWhatItChanged_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("expected");
        // Each list is sorted and holds no repeats, because the test sorts and de-duplicates what
        // it heard before comparing.
        const std::map<QByteArray, QStringList> expected = {
            {"create root page", {"changed", "current", "save", "step", "tree"}},
            {"create child page", {"changed", "current", "save", "step", "tree"}},
            {"archive a subtree", {"changed", "current", "save", "step", "tree"}},
            {"restore", {"changed", "save", "step", "tree"}},
            {"restore a child", {"changed", "current", "save", "step", "tree"}},
            // A trashed board's card's page goes with it.
            {"delete permanently", {"changed", "page:other", "save", "step", "tree"}},
            {"delete a parent", {"changed", "save", "step", "tree"}},
            {"move into another page", {"changed", "save", "step", "tree"}},
            {"move to the top level", {"changed", "save", "step", "tree"}},
            {"favourite", {"changed", "page:note", "save", "step", "tree"}},
            {"unfavourite", {"changed", "page:board", "save", "step", "tree"}},
            {"icon", {"changed", "page:note", "save", "step"}},
            {"title", {"changed", "page:note", "save", "step"}},
            {"create block", {"blocks:note", "changed", "save", "step"}},
            {"type", {"save", "step"}},
            {"delete block", {"blocks:note", "changed", "save", "step"}},
            {"reorder blocks", {"blocks:note", "changed", "save", "step"}},
            {"convert block", {"blocks:note", "changed", "save", "step"}},
            {"check", {"blocks:note", "changed", "save", "step"}},
            {"add column", {"blocks:board", "changed", "save", "step"}},
            {"rename column", {"save", "step"}},
            // Every card's page that goes is announced, as when one card goes.
            {"delete column", {"blocks:board", "changed", "page:cardPage", "page:other", "save", "step"}},
            {"add card", {"blocks:board", "changed", "save", "step"}},
            {"move card across", {"blocks:board", "changed", "save", "step"}},
            {"move card within", {"blocks:board", "changed", "save", "step"}},
            {"delete card", {"blocks:board", "changed", "page:cardPage", "save", "step"}},
            {"card title", {"blocks:board", "changed", "page:cardPage", "save", "step"}},
            {"card emoji", {"blocks:board", "changed", "save", "step"}},
            {"type in a card's page", {"save", "step"}},
            {"add schedule", {"changed", "days:2026-03-05..2026-03-05", "save", "step"}},
            {"add schedule on a new day", {"changed", "days:2026-04-01..2026-04-01", "save", "step"}},
            {"delete schedule", {"changed", "days:2026-03-05..2026-03-05", "save", "step"}},
            {"draw", {"save", "step"}},
            {"first drawing on a page without its block", {"save", "step"}},
            {"diagram", {"save", "step"}},
            {"navigate", {"changed", "current", "page:board", "save"}},
            {"calendar", {"changed", "current"}},
            {"theme", {"changed", "save", "settings"}},
            {"workspace name", {"changed", "save", "settings"}},
            {"same title", {}},
            {"card dropped where it stands", {}},
            {"archive a missing page", {}},
            {"page moved where it stands", {}},
            {"refused move", {}},
            {"same drawing", {}},
            {"delete a board with cards", {"changed", "page:cardPage", "page:other", "save", "step", "tree"}},
            {"delete an empty day's schedule", {"changed", "days:2026-05-01..2026-05-01", "save", "step"}},
        };
        for (int i = 0; i < static_cast<int>(announced().size()); ++i) {
            const char* name = announced()[static_cast<size_t>(i)].name;
            const auto it = expected.find(QByteArray(name));
            // An operation missing from the map gets "?", which no run can produce, so adding an
            // operation without its expected signals fails the test.
            QTest::newRow(name) << i << (it == expected.end() ? QStringList{"?"} : it->second);
        }
    }

    // What an operation announces follows from what it changed: the narrow signals name the tree, the
    // page records, the pages whose blocks and the days whose schedules changed; typed text and canvas
    // data only save. "step" when the history gained a step, "save" when a save is due.
    void eachOperationAnnouncesWhatItChanged()
    {
        QFETCH(int, row);
        QFETCH(QStringList, expected);
        const Operation& op = announced()[static_cast<size_t>(row)];
        Ids ids;
        Workspace w(decodeWorkspace(fixture(ids)));
        WorkspaceProvider& p = *w.p;
        // Gives ids readable names in the heard list; any id not listed, such as a new page or the
        // trashed board's card page, becomes "other".
        const std::map<QString, QString> names = {
            {ids.note, "note"},       {ids.child, "child"},           {ids.grandchild, "grandchild"},
            {ids.trashed, "trashed"}, {ids.board, "board"},           {ids.design, "design"},
            {ids.erd, "erd"},         {ids.bareDesign, "bareDesign"}, {ids.cardPage, "cardPage"}};
        auto name = [&](const QString& id) {
            const auto it = names.find(id);
            return it == names.end() ? QStringLiteral("other") : it->second;
        };
        // Every spy is attached before the operation runs, so it sees only what the operation
        // emits.
        QSignalSpy tree(&p, &WorkspaceProvider::pageTreeChanged);
        QSignalSpy pages(&p, &WorkspaceProvider::pageChanged);
        QSignalSpy blocks(&p, &WorkspaceProvider::blocksChanged);
        QSignalSpy days(&p, &WorkspaceProvider::schedulesChanged);
        QSignalSpy settings(&p, &WorkspaceProvider::settingsChanged);
        QSignalSpy current(&p, &WorkspaceProvider::currentPageChanged);
        QSignalSpy changed(&p, &WorkspaceProvider::changed);
        // The step count before the run tells whether the history gained a step, independent of
        // whether the operation's label is empty.
        const qsizetype steps = p.history().undoCount();
        op.run(p, ids);

        QStringList heard;
        if (!tree.isEmpty())
            heard << "tree";
        for (const QList<QVariant>& args : pages)
            heard << "page:" + name(args[0].toString());
        for (const QList<QVariant>& args : blocks)
            heard << "blocks:" + name(args[0].toString());
        for (const QList<QVariant>& args : days)
            heard << "days:" + args[0].toString() + ".." + args[1].toString();
        if (!settings.isEmpty())
            heard << "settings";
        if (!current.isEmpty())
            heard << "current";
        if (!changed.isEmpty())
            heard << "changed";
        if (p.history().undoCount() > steps)
            heard << "step";
        if (p.hasPendingAutoSave())
            heard << "save";
        // Sorting and removing repeats make the comparison ignore the order and the number of
        // emissions.
        heard.sort();
        heard.removeDuplicates();
        QCOMPARE(heard, expected);
    }

    // An edit that changes nothing leaves no step and announces nothing; one that puts a record back
    // as it was leaves no step and names nothing narrower than changed().
    void anEditThatChangesNothingIsNoStep()
    {
        Ids ids;
        Workspace w(decodeWorkspace(fixture(ids)));
        WorkspaceProvider& p = *w.p;
        QSignalSpy history(&p, &WorkspaceProvider::historyChanged);
        QSignalSpy changed(&p, &WorkspaceProvider::changed);
        QSignalSpy tree(&p, &WorkspaceProvider::pageTreeChanged);
        QSignalSpy pages(&p, &WorkspaceProvider::pageChanged);
        QSignalSpy blocks(&p, &WorkspaceProvider::blocksChanged);
        {
            // An edit that describes itself but touches nothing must not emit changed() or
            // schedule a save.
            WorkspaceEdit edit(p);
            edit.describe({QStringLiteral("아무것도")}, ids.note);
            edit.finish();
        }
        QCOMPARE(changed.size(), 0);
        QVERIFY(!p.hasPendingAutoSave());
        {
            WorkspaceEdit edit(p);
            edit.describe({QStringLiteral("제자리")}, ids.note);
            // The title is changed and then put back within the same edit, and rootPageIds() is
            // called without any change. Taking a record or list for editing must not count as a
            // change by itself.
            PageModel* page = edit.editPage(ids.note);
            const QString title = page->title;
            page->title = title + QStringLiteral("!");
            page->title = title;
            edit.rootPageIds();
            edit.finish();
        }
        QVERIFY(!p.canUndo());
        QCOMPARE(history.size(), 0);
        QCOMPARE(pages.size(), 0);
        QCOMPARE(blocks.size(), 0);
        QCOMPARE(tree.size(), 0);
    }

    // A new change drops what could be redone.
    void aNewChangeEndsRedo()
    {
        Ids ids;
        Workspace w(decodeWorkspace(fixture(ids)));
        WorkspaceProvider& p = *w.p;
        QSignalSpy history(&p, &WorkspaceProvider::historyChanged);
        // Emissions so far: one for the toggle, one for the undo, one for the icon change that
        // drops the redo. Three in all.
        toggleTodo(p, ids.blocks[1]);
        QCOMPARE(history.size(), 1);
        p.undo();
        QVERIFY(p.canRedo());
        updatePageIcon(p, ids.note, QStringLiteral("🌱"));
        QVERIFY(!p.canRedo());
        QVERIFY(!p.redo());
        QCOMPARE(history.size(), 3);
    }

    // At least 200 steps are kept; however big the records, the bytes kept stay bounded.
    void historyIsBounded()
    {
        Ids ids;
        Workspace w(decodeWorkspace(fixture(ids)));
        WorkspaceProvider& p = *w.p;
        const std::string start = encodeWorkspace(p.store());
        // An even number of toggles, so after undoing all 200, the encoding must match the start
        // byte for byte.
        for (int i = 0; i < 200; ++i)
            toggleTodo(p, ids.blocks[1]);
        QCOMPARE(p.history().undoCount(), 200);
        for (int i = 0; i < 200; ++i)
            QVERIFY(p.undo());
        QCOMPARE(encodeWorkspace(p.store()), start);
        // 600 more toggles go past the cap, so the oldest steps are dropped until kMaxSteps
        // remain.
        for (int i = 0; i < 600; ++i)
            toggleTodo(p, ids.blocks[1]);
        QCOMPARE(p.history().undoCount(), WorkspaceHistory::kMaxSteps);

        // Sixty canvases of about 4 Mi characters each would far exceed kMaxWeight if all were
        // kept. The cap must drop old steps, yet leave at least ten.
        const QString big(4 * 1024 * 1024, QLatin1Char('x'));
        for (int i = 0; i < 60; ++i)
            updateDesignCanvasData(p, ids.design, big + QString::number(i));
        QVERIFY(p.history().weight() <= WorkspaceHistory::kMaxWeight);
        QVERIFY(p.history().undoCount() >= 10);
        // The last write used index 59, so one undo gives back the text written with index 58.
        QVERIFY(p.undo());
        QCOMPARE(getDesignCanvasBlock(p.store(), ids.design)->text, big + QStringLiteral("58"));
    }

    // What the history counts is what it holds: a replaced canvas keeps its stored object, not the
    // caches made from it (its decoded record and its search texts, larger than the object), so a
    // cap of so many bytes is that many bytes.
    void keptRecordsHoldTheirObjectAlone()
    {
        Ids ids;
        Workspace w(decodeWorkspace(fixture(ids)));
        WorkspaceProvider& p = *w.p;
        // A canvas of 1 Mi characters, so the cached forms of it clearly outweigh the text.
        const QString big(1024 * 1024, QLatin1Char('x'));
        updateDesignCanvasData(p, ids.design, big + QStringLiteral("0"));
        const QString canvasId = getDesignCanvasBlock(p.store(), ids.design)->id;
        const qsizetype before = p.history().weight();
        for (int i = 1; i <= 3; ++i) {
            // What a save, a search and the view make of the live block.
            const StoredBlock& live = *p.store().blocks.find(canvasId);
            // Building the encoded form, the search initials and the model fills the live block's
            // caches. Each check requires them to exceed twice the text, so a history that kept
            // them would grow far past the bound below.
            live.encoded();
            live.searchInitials(canvasSearchText);
            live.model();
            QVERIFY(live.cachedBytes() > 2 * big.size());
            updateDesignCanvasData(p, ids.design, big + QString::number(i));
        }
        const qsizetype grown = p.history().weight() - before;
        // Three replaced canvases must add at least their three texts and less than 64 KiB more,
        // so no cache was kept with them.
        QVERIFY2(grown >= 3 * big.size() && grown < 3 * big.size() + 64 * 1024, QByteArray::number(grown));
        for (int i = 2; i >= 0; --i) {
            QVERIFY(p.undo());
            // A block put back by undo carries no caches; they are built again only when used.
            QCOMPARE(p.store().blocks.find(canvasId)->cachedBytes(), 0);
            QCOMPARE(getDesignCanvasBlock(p.store(), ids.design)->text, big + QString::number(i));
        }
    }

    // The history belongs to the session: a restart or an import starts without one.
    void historyIsPerSession()
    {
        Ids ids;
        Workspace w(decodeWorkspace(fixture(ids)));
        deleteBoardCard(*w.p, ids.cards[0]);
        QVERIFY(w.p->canUndo());
        // The provider is disposed, and a new one is built on the same stored state. The deleted
        // card stays deleted, because that change was saved, but the new provider has nothing to
        // undo.
        w.p->dispose();
        auto again = std::make_unique<WorkspaceProvider>(fakeStorage(w.state));
        QSignalSpy loaded(again.get(), &WorkspaceProvider::loaded);
        again->initialize();
        QVERIFY(loaded.wait(5000));
        QVERIFY(!again->store().blocks.contains(ids.cards[0]));
        QVERIFY(!again->canUndo());

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.json"));
        // The import file holds an encoded new store, and the scripted file access is given its
        // path to open.
        QVERIFY(!writeWholeFile(path, encodeWorkspace(WorkspaceStore::create())));
        auto files = std::make_shared<ScriptedFiles>();
        files->openPath = path;
        again->setFileAccess(files);
        toggleFavorite(*again, ids.note);
        QVERIFY(again->canUndo());
        QSignalSpy history(again.get(), &WorkspaceProvider::historyChanged);
        // A replacing import clears the history and emits historyChanged so views can update their
        // undo state.
        const ImportResult r = await<ImportResult>([&](auto done) { again->importFromJsonFile(done); });
        QVERIFY(r.replaced);
        QVERIFY(!again->canUndo());
        QVERIFY(!history.isEmpty());
    }
};

// Runs the tests without a GUI application object; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestHistory)
#include "test_history.moc"
