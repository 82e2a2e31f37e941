// Moving pages in the tree: where they go, what is refused, and that each move is one step that undo
// and redo take back and forth byte for byte.
#include "core/operations/board_operations.h"
#include "core/operations/page_operations.h"
#include "workspace_fixture.h"

#include <QtTest>

using namespace ondrel;
using namespace ondrel::testing;

namespace {

// Roots 가, 나, 다, 보드; 가 holds 가1 (which holds 가1a) and 가2; 휴지 is in the trash; 보드 has a card.
struct Tree
{
    QHash<QString, QString> ids; // title → id
    QString cardPage;
    std::string text;
};

Tree makeTree()
{
    Workspace w(WorkspaceStore::create());
    Tree t;
    for (const char* title : {"가", "나", "다"})
        t.ids.insert(QString::fromUtf8(title), w.named(PageType::note, QString::fromUtf8(title)));
    t.ids.insert("가1", w.named(PageType::note, "가1", t.ids["가"]));
    t.ids.insert("가2", w.named(PageType::note, "가2", t.ids["가"]));
    t.ids.insert("가1a", w.named(PageType::note, "가1a", t.ids["가1"]));
    t.ids.insert("보드", w.named(PageType::board, "보드"));
    const QString column = getBoardColumns(w.p->store(), t.ids["보드"]).first().id;
    t.cardPage = *createBoardCard(*w.p, t.ids["보드"], column, "카드").linkedPageId;
    t.ids.insert("카드", t.cardPage);
    t.ids.insert("휴지", w.named(PageType::note, "휴지"));
    archivePage(*w.p, t.ids["휴지"]);
    t.text = encodeWorkspace(w.p->store());
    return t;
}

// The tree as "가(가1(가1a),가2),나": children lists from the roots, with each page's parentId checked
// against the list it stands in (a mismatch shows as "!").
QString outline(const WorkspaceStore& s, const QStringList& ids, const std::optional<QString>& parent)
{
    QStringList parts;
    for (const QString& id : ids) {
        const PageModel* p = s.pages.find(id);
        if (!p || p->isArchived)
            continue;
        QString part = p->title + (p->parentId == parent ? QString() : QStringLiteral("!"));
        if (!p->children.isEmpty())
            part += QLatin1Char('(') + outline(s, p->children, id) + QLatin1Char(')');
        parts << part;
    }
    return parts.join(QLatin1Char(','));
}

QString outline(const WorkspaceStore& s)
{
    return outline(s, s.rootPageIds, std::nullopt);
}

} // namespace

class TestPageMoves : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void moves_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("parent"); // a title, or empty for the top level
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected"); // the outline after, or "refused: " and the reason
        const QString start = "가(가1(가1a),가2),나,다,보드";
        QTest::newRow("reorder among the roots") << "다"
                                                 << "" << 0 << "다,가(가1(가1a),가2),나,보드";
        QTest::newRow("reorder among siblings") << "가2"
                                                << "가" << 0 << "가(가2,가1(가1a)),나,다,보드";
        QTest::newRow("into another parent") << "나"
                                             << "가" << 1 << "가(가1(가1a),나,가2),다,보드";
        QTest::newRow("last under a page, by a negative index") << "다"
                                                                << "가1" << -1 << "가(가1(가1a,다),가2),나,보드";
        QTest::newRow("past the end goes last") << "가"
                                                << "" << 99 << "나,다,보드,가(가1(가1a),가2)";
        QTest::newRow("with its subtree to the top level") << "가1"
                                                           << "" << 1 << "가(가2),가1(가1a),나,다,보드";
        QTest::newRow("under a page that had none") << "가"
                                                    << "나" << 0 << "나(가(가1(가1a),가2)),다,보드";
        QTest::newRow("into itself") << "가"
                                     << "가" << 0 << "refused: 페이지를 자기 자신 안으로 옮길 수 없습니다.";
        QTest::newRow("into a child") << "가"
                                      << "가1" << 0 << "refused: 페이지를 자신의 하위 페이지 안으로 옮길 수 없습니다.";
        QTest::newRow("into a grandchild")
            << "가"
            << "가1a" << 0 << "refused: 페이지를 자신의 하위 페이지 안으로 옮길 수 없습니다.";
        QTest::newRow("a card's content page") << "카드"
                                               << "" << 0 << "refused: 카드의 내용 페이지는 옮길 수 없습니다.";
        QTest::newRow("into a card's content page")
            << "나"
            << "카드" << 0 << "refused: 카드의 내용 페이지 안으로는 옮길 수 없습니다.";
        QTest::newRow("an archived page") << "휴지"
                                          << "가" << 0 << "refused: 휴지통에 있는 페이지는 옮길 수 없습니다.";
        QTest::newRow("into an archived page")
            << "나"
            << "휴지" << 0 << "refused: 휴지통에 있는 페이지 안으로는 옮길 수 없습니다.";
        QTest::newRow("a page that is not there") << "없음"
                                                  << "" << 0 << "refused: 옮길 페이지를 찾을 수 없습니다.";
        QTest::newRow("same place among the roots") << "나"
                                                    << "" << 1 << start;
        QTest::newRow("same place under a parent") << "가2"
                                                   << "가" << 1 << start;
        QTest::newRow("same place, last by a negative index") << "가2"
                                                              << "가" << -1 << start;
    }

    // Each move lands where asked and is one step "페이지 이동"; undo gives back the document byte for
    // byte and redo the moved one. A refused move or one to where the page stands changes nothing and
    // leaves no step.
    void moves()
    {
        QFETCH(QString, page);
        QFETCH(QString, parent);
        QFETCH(int, index);
        QFETCH(QString, expected);
        const Tree t = makeTree();
        Workspace w(decodeWorkspace(t.text));
        WorkspaceProvider& p = *w.p;
        const std::string before = encodeWorkspace(p.store());
        QCOMPARE(outline(p.store()), QStringLiteral("가(가1(가1a),가2),나,다,보드"));
        QSignalSpy tree(&p, &WorkspaceProvider::pageTreeChanged);

        const std::optional<QString> refusal =
            movePage(p, t.ids.value(page, page), parent.isEmpty() ? QString() : t.ids.value(parent), index);

        if (expected.startsWith("refused: ")) {
            QCOMPARE(refusal.value_or("moved"), expected.mid(9));
            QCOMPARE(encodeWorkspace(p.store()), before);
            QVERIFY(!p.canUndo());
            QCOMPARE(tree.size(), 0);
            return;
        }
        QCOMPARE(refusal, std::nullopt);
        QCOMPARE(outline(p.store()), expected);
        const std::string after = encodeWorkspace(p.store());
        if (after == before) {
            QVERIFY(!p.canUndo());
            QCOMPARE(tree.size(), 0);
            return;
        }
        QCOMPARE(tree.size(), 1);
        QCOMPARE(p.undoLabel(), QStringLiteral("페이지 이동"));
        // Each undo and redo says which page it moved, for the tree to show it there.
        QSignalSpy replayed(&p, &WorkspaceProvider::pageMoveReplayed);
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(p.undo(), std::optional(QStringLiteral("페이지 이동")));
            QCOMPARE(encodeWorkspace(p.store()), before);
            QCOMPARE(p.redo(), std::optional(QStringLiteral("페이지 이동")));
            QCOMPARE(encodeWorkspace(p.store()), after);
        }
        QCOMPARE(replayed.size(), 4);
        for (const QList<QVariant>& args : replayed)
            QCOMPARE(args.at(0).toString(), t.ids.value(page, page));
        QVERIFY(p.undo());
        QVERIFY(!p.canUndo());
    }

    // Steps that do not move a page leave the tree's folding alone: a page made under a parent, then
    // archived, undone and redone, says nothing of a move.
    void otherStepsMoveNothing()
    {
        const Tree t = makeTree();
        Workspace w(decodeWorkspace(t.text));
        QSignalSpy replayed(w.p.get(), &WorkspaceProvider::pageMoveReplayed);
        const QString id = createPage(*w.p, PageType::note, t.ids["가1"]).id;
        archivePage(*w.p, id);
        for (int i = 0; i < 2; ++i)
            QVERIFY(w.p->undo());
        for (int i = 0; i < 2; ++i)
            QVERIFY(w.p->redo());
        QCOMPARE(replayed.size(), 0);
    }

    // A file may list a child among the roots as well: a move takes it out of both places, and the
    // page shown stays shown.
    void aStrayRootEntryIsTidied()
    {
        const Tree t = makeTree();
        WorkspaceStore s = decodeWorkspace(t.text);
        s.rootPageIds.append(t.ids["가2"]);
        Workspace w(s);
        w.p->navigateToPage(t.ids["가2"]);
        QCOMPARE(movePage(*w.p, t.ids["가2"], t.ids["가"], 1), std::nullopt);
        QCOMPARE(outline(w.p->store()), QStringLiteral("가(가1(가1a),가2),나,다,보드"));
        QVERIFY(!w.p->store().rootPageIds.contains(t.ids["가2"]));
        QCOMPARE(w.p->currentPageId(), t.ids["가2"]);
    }

    // Pages whose parents name each other: among the roots they take pages; outside the tree they
    // are refused, and the check ends either way.
    void loopedParentsEnd()
    {
        const Tree t = makeTree();
        WorkspaceStore s = decodeWorkspace(t.text);
        s.pages.find(t.ids["나"])->parentId = t.ids["다"];
        s.pages.find(t.ids["다"])->parentId = t.ids["나"];
        Workspace roots(s);
        QCOMPARE(pageMoveRefusal(roots.p->store(), t.ids["가2"], t.ids["다"]), std::nullopt);
        s.rootPageIds.removeAll(t.ids["나"]);
        s.rootPageIds.removeAll(t.ids["다"]);
        Workspace outside(s);
        QCOMPARE(pageMoveRefusal(outside.p->store(), t.ids["가2"], t.ids["다"]),
                 std::optional(QStringLiteral("페이지 트리에 없는 페이지 안으로는 옮길 수 없습니다.")));
    }
};

QTEST_GUILESS_MAIN(TestPageMoves)
#include "test_page_moves.moc"
