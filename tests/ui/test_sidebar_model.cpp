// The sidebar's list as a model, and where the parts of its rows are, without a widget.
#include "core/operations/page_operations.h"
#include "core/workspace_fixture.h"
#include "shell/sidebar_model.h"
#include "shell/sidebar_row_geometry.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>

using namespace ondrel;
using ondrel::testing::Workspace;

namespace {

// The rows under `parent` as "title" lines, children indented by two spaces, expanded or not.
QStringList rows(const SidebarModel& m, const QModelIndex& parent = {}, int depth = 0)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(parent); ++r) {
        const QModelIndex i = m.index(r, 0, parent);
        out << QString(depth * 2, QLatin1Char(' ')) + i.data().toString();
        out << rows(m, i, depth + 1);
    }
    return out;
}

QModelIndex rowOf(const SidebarModel& m, const QString& pageId, bool inFavorites = false)
{
    for (const QModelIndex& i : m.indexesOf(pageId)) {
        QModelIndex top = i;
        while (top.parent().isValid())
            top = top.parent();
        const bool underFavorites = top.row() < m.headerIndex(SidebarRowKind::pagesHeader).row();
        if (m.kind(i) == SidebarRowKind::page && underFavorites == inFavorites)
            return i;
    }
    return {};
}

// Top-level pages titled 0, 1, 2 and on.
QStringList numberedPages(Workspace& w, int count)
{
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids << w.named(PageType::note, QString::number(i));
    return ids;
}

// Counts what the model tells its views, so a test can say a change was not a reset.
struct Changes
{
    QSignalSpy resets, inserted, removed, changed;
    explicit Changes(const SidebarModel& m)
        : resets(&m, &QAbstractItemModel::modelReset), inserted(&m, &QAbstractItemModel::rowsInserted),
          removed(&m, &QAbstractItemModel::rowsRemoved), changed(&m, &QAbstractItemModel::dataChanged)
    {
    }
    void clear()
    {
        for (QSignalSpy* s : {&resets, &inserted, &removed, &changed})
            s->clear();
    }
};

} // namespace

class TestSidebarModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Expanding, collapsing, adding, renaming and removing pages change rows in place: no reset.
    void treeRowsFollowTheDocument()
    {
        Workspace w;
        const QString a = w.named(PageType::note, QStringLiteral("가"));
        const QString b = w.named(PageType::note, QStringLiteral("나"));
        const QString child = w.named(PageType::note, QStringLiteral("가-1"), a);
        SidebarModel m(*w.p);
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Changes changes(m);
        QCOMPARE(rows(m), (QStringList{"페이지", "가", "나", "새 페이지"}));
        QVERIFY(rowOf(m, a).data(SidebarModel::HasChildrenRole).toBool());
        QVERIFY(!rowOf(m, b).data(SidebarModel::HasChildrenRole).toBool());
        QVERIFY(m.hasChildren(rowOf(m, a))); // a view may expand it though it holds no rows yet
        QCOMPARE(m.rowCount(rowOf(m, a)), 0);

        m.setExpanded(a, true);
        QCOMPARE(rows(m), (QStringList{"페이지", "가", "  가-1", "나", "새 페이지"}));
        QCOMPARE(rowOf(m, child).data(SidebarModel::LevelRole).toInt(), 1);
        QCOMPARE(changes.inserted.size(), 1);

        // A new child of an expanded page: one row inserted where it goes.
        changes.clear();
        const QString second = w.named(PageType::note, QStringLiteral("가-2"), a);
        QTRY_COMPARE(rows(m), (QStringList{"페이지", "가", "  가-1", "  가-2", "나", "새 페이지"}));
        QCOMPARE(changes.inserted.size(), 1);
        QCOMPARE(changes.removed.size(), 0);

        // A title as it is typed: the row's data only, in place.
        changes.clear();
        const QPersistentModelIndex row = rowOf(m, second);
        for (const QString& t : {QStringLiteral("회"), QStringLiteral("회의"), QStringLiteral("회의록")})
            updatePageTitle(*w.p, second, t);
        QCoreApplication::processEvents();
        QCOMPARE(row.data().toString(), QStringLiteral("회의록"));
        QVERIFY(changes.changed.size() >= 3);
        QCOMPARE(changes.inserted.size() + changes.removed.size(), 0);

        // An empty title reads "제목 없음"; archiving takes the row out and brings the trash.
        updatePageTitle(*w.p, b, QString());
        QCOMPARE(rowOf(m, b).data().toString(), QStringLiteral("제목 없음"));
        changes.clear();
        archivePage(*w.p, child);
        QTRY_COMPARE(rows(m), (QStringList{"페이지", "가", "  회의록", "제목 없음", "새 페이지", "휴지통 (1)"}));
        QCOMPARE(row.row(), 0); // the kept row moved up
        QVERIFY(!m.isOpen(SidebarRowKind::trashHeader));
        m.setOpen(SidebarRowKind::trashHeader, true);
        QCOMPARE(rows(m).last(), QStringLiteral("가-1"));

        // Collapsing drops the rows under the page; removing the page removes its row.
        m.setExpanded(a, false);
        QCOMPARE(m.rowCount(rowOf(m, a)), 0);
        deletePermanently(*w.p, child);
        archivePage(*w.p, b);
        deletePermanently(*w.p, b);
        QTRY_COMPARE(rows(m), (QStringList{"페이지", "가", "새 페이지"}));
        QCOMPARE(changes.resets.size(), 0);
    }

    // A page moved among many siblings, down or up, is one row moved, and a page moved under another
    // expanded page leaves one row and arrives as one; the rows stay in the document's order.
    void movedPagesAreOneRowMove()
    {
        Workspace w;
        QStringList ids = numberedPages(w, 30);
        SidebarModel m(*w.p);
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy moved(&m, &QAbstractItemModel::rowsMoved);
        Changes changes(m);
        const auto shownOrder = [&] {
            QStringList out;
            for (const QString& r : rows(m))
                if (r != QStringLiteral("페이지") && r != QStringLiteral("새 페이지"))
                    out << r.trimmed();
            return out;
        };
        const auto storedOrder = [&] {
            QStringList out;
            for (const QString& id : w.p->store().rootPageIds)
                out << w.page(id).title;
            return out;
        };
        for (const auto& [page, index] : {std::pair{0, -1}, std::pair{29, 0}, std::pair{5, 20}, std::pair{20, 3}}) {
            moved.clear();
            QVERIFY(!movePage(*w.p, ids[page], QString(), index));
            m.sync();
            QCOMPARE(moved.size(), 1);
            QCOMPARE(shownOrder(), storedOrder());
        }
        m.setExpanded(ids[1], true);
        changes.clear();
        moved.clear();
        QVERIFY(!movePage(*w.p, ids[2], ids[1], 0));
        m.sync();
        QCOMPARE(changes.removed.size() + changes.inserted.size(), 2);
        QCOMPARE(moved.size(), 0);
        QCOMPARE(rowOf(m, ids[2]).parent(), QModelIndex(rowOf(m, ids[1])));
        QCOMPARE(changes.resets.size(), 0);
    }

    // One change between syncs is brought in with one signal, several with the full comparison: either
    // way the rows end as the document stands, under the model's own checks. Random moves, new pages
    // and pages sent to the trash, one to three between syncs, under two unfolded parents and the top.
    void rowsFollowChangesBetweenSyncs()
    {
        Workspace w;
        QStringList ids = numberedPages(w, 12);
        SidebarModel m(*w.p);
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.setExpanded(ids[0], true);
        m.setExpanded(ids[1], true);
        const QStringList parents{QString(), ids[0], ids[1]};
        // The tree as stored, indented as the model shows it (the two parents unfolded).
        const std::function<QStringList(const QStringList&, int)> stored = [&](const QStringList& list, int depth) {
            QStringList out;
            for (const QString& id : list) {
                const PageModel& page = w.page(id);
                if (page.isArchived)
                    continue;
                out << QString(depth * 2, QLatin1Char(' ')) + page.title;
                if (id == ids[0] || id == ids[1])
                    out << stored(page.children, depth + 1);
            }
            return out;
        };
        const auto shown = [&] {
            QStringList out;
            for (const QString& r : rows(m))
                if (r != QStringLiteral("페이지") && r != QStringLiteral("새 페이지") && !r.startsWith(u"휴지통"))
                    out << r;
            return out;
        };
        QRandomGenerator random(31);
        int made = 0;
        for (int round = 0; round < 120; ++round) {
            const int changes = 1 + int(random.bounded(3));
            for (int c = 0; c < changes; ++c) {
                QStringList movable;
                for (const QString& id : ids)
                    if (id != ids[0] && id != ids[1] && !w.page(id).isArchived)
                        movable << id;
                const QString page = movable[int(random.bounded(qsizetype(movable.size())))];
                switch (random.bounded(6)) {
                case 0:
                    ids << w.named(PageType::note, QStringLiteral("n%1").arg(made++), parents[random.bounded(3)]);
                    break;
                case 1:
                    if (movable.size() > 4)
                        archivePage(*w.p, page);
                    break;
                default: QVERIFY(!movePage(*w.p, page, parents[random.bounded(3)], int(random.bounded(14)) - 1));
                }
            }
            m.sync();
            QCOMPARE(shown(), stored(w.p->store().rootPageIds, 0));
        }
    }

    // The page shown is current on each of its rows; a change of page touches two pages' rows.
    void currentPageRows()
    {
        Workspace w;
        const QString a = w.named(PageType::note, QStringLiteral("가"));
        const QString b = w.named(PageType::note, QStringLiteral("나"));
        SidebarModel m(*w.p);
        w.p->navigateToPage(a);
        QVERIFY(rowOf(m, a).data(SidebarModel::CurrentRole).toBool());
        Changes changes(m);
        w.p->navigateToPage(b);
        QVERIFY(!rowOf(m, a).data(SidebarModel::CurrentRole).toBool());
        QVERIFY(rowOf(m, b).data(SidebarModel::CurrentRole).toBool());
        QCOMPARE(m.currentPageIndex(), rowOf(m, b));
        QCOMPARE(changes.inserted.size() + changes.removed.size() + changes.resets.size(), 0);
    }

    // A favourite shows at the top and in the tree; expanding a page opens it in both places, and
    // the sections fold.
    void favouritesAndSections()
    {
        Workspace w;
        const QString a = w.named(PageType::note, QStringLiteral("가"));
        w.named(PageType::note, QStringLiteral("가-1"), a);
        SidebarModel m(*w.p);
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        toggleFavorite(*w.p, a);
        QTRY_COMPARE(rows(m), (QStringList{"즐겨찾기", "가", "페이지", "가", "새 페이지"}));
        QVERIFY(m.headerIndex(SidebarRowKind::pagesHeader).data(SidebarModel::TopGapRole).toBool());
        m.setExpanded(a, true);
        QCOMPARE(rows(m), (QStringList{"즐겨찾기", "가", "  가-1", "페이지", "가", "  가-1", "새 페이지"}));
        QCOMPARE(m.expandedIndexes().size(), 2);
        m.setOpen(SidebarRowKind::favoritesHeader, false);
        QCOMPARE(rows(m), (QStringList{"즐겨찾기", "페이지", "가", "  가-1", "새 페이지"}));
        QVERIFY(!m.headerIndex(SidebarRowKind::favoritesHeader).data(SidebarModel::OpenRole).toBool());
        m.setOpen(SidebarRowKind::pagesHeader, false);
        QCOMPARE(rows(m), (QStringList{"즐겨찾기", "페이지"}));
        toggleFavorite(*w.p, a);
        QTRY_COMPARE(rows(m), QStringList{"페이지"});
        QVERIFY(!m.headerIndex(SidebarRowKind::pagesHeader).data(SidebarModel::TopGapRole).toBool());
    }

    // A file whose pages list each other: every page shows once in the tree, and a favourite's pages
    // end where they would loop.
    void loopedPagesEnd()
    {
        WorkspaceStore s = WorkspaceStore::create();
        PageModel a = PageModel::create(QStringLiteral("가")), b = PageModel::create(QStringLiteral("나"));
        a.children = {b.id, b.id};
        b.children = {a.id};
        b.parentId = a.id;
        a.isFavorite = true;
        s.rootPageIds = {a.id, a.id};
        const QString aId = a.id, bId = b.id;
        s.pages.insertOrAssign(aId, a);
        s.pages.insertOrAssign(bId, b);
        Workspace w(s);
        SidebarModel m(*w.p);
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.setExpanded(aId, true);
        m.setExpanded(bId, true);
        QCOMPARE(rows(m), (QStringList{"즐겨찾기", "가", "  나", "페이지", "가", "  나", "새 페이지"}));
        QVERIFY(!rowOf(m, bId).data(SidebarModel::HasChildrenRole).toBool());
    }

    // HTML in a title or an icon is the text the row shows, tags and all.
    void markupIsText()
    {
        Workspace w;
        const QString a = w.named(PageType::note, QStringLiteral("<b>굵게</b> & <img src=x>"));
        updatePageIcon(*w.p, a, QStringLiteral("<i>i</i>"));
        SidebarModel m(*w.p);
        QCOMPARE(rowOf(m, a).data().toString(), QStringLiteral("<b>굵게</b> & <img src=x>"));
        QCOMPARE(rowOf(m, a).data(SidebarModel::IconRole).toString().left(3), QStringLiteral("<i>"));
    }

    void rowParts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("level");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("buttonsShown");
        QTest::addColumn<int>("part");
        const int page = int(SidebarRowKind::page), trash = int(SidebarRowKind::trashPage);
        // A 240 px row at y 100: the expander from x 12 (+14 a level), the buttons 10 px from the right.
        QTest::newRow("title") << page << 0 << QPoint(100, 115) << true << int(SidebarRowPart::row);
        QTest::newRow("expander") << page << 0 << QPoint(20, 115) << true << int(SidebarRowPart::expander);
        QTest::newRow("beside the expander box")
            << page << 0 << QPoint(20, 101) << true << int(SidebarRowPart::expander);
        QTest::newRow("level 2 expander") << page << 2 << QPoint(48, 115) << false << int(SidebarRowPart::expander);
        QTest::newRow("level 2 left of expander") << page << 2 << QPoint(20, 115) << false << int(SidebarRowPart::row);
        QTest::newRow("more") << page << 0 << QPoint(220, 115) << true << int(SidebarRowPart::more);
        QTest::newRow("more hidden") << page << 0 << QPoint(220, 115) << false << int(SidebarRowPart::row);
        QTest::newRow("add child") << page << 3 << QPoint(196, 115) << true << int(SidebarRowPart::addChild);
        QTest::newRow("between the buttons") << page << 0 << QPoint(207, 115) << true << int(SidebarRowPart::row);
        QTest::newRow("trash delete") << trash << 0 << QPoint(220, 115) << false << int(SidebarRowPart::deleteForever);
        QTest::newRow("trash restore") << trash << 0 << QPoint(194, 115) << false << int(SidebarRowPart::restore);
        QTest::newRow("trash title") << trash << 0 << QPoint(100, 115) << false << int(SidebarRowPart::none);
        QTest::newRow("below the row") << page << 0 << QPoint(100, 131) << true << int(SidebarRowPart::none);
        QTest::newRow("header") << int(SidebarRowKind::pagesHeader) << 0 << QPoint(220, 110) << true
                                << int(SidebarRowPart::row);
    }
    void rowParts()
    {
        QFETCH(int, kind);
        QFETCH(int, level);
        QFETCH(QPoint, at);
        QFETCH(bool, buttonsShown);
        QFETCH(int, part);
        SidebarRowGeometry g;
        g.kind = SidebarRowKind(kind);
        g.level = level;
        g.row = QRect(0, 100, 240, SidebarRowGeometry::kRowHeight);
        QCOMPARE(int(g.hit(at, buttonsShown)), part);
    }

    // A page held over a 30 px row at y 100 goes before it over its top 7 px, after it over its bottom
    // 7, into it between; the line starts just left of the icons of its level (28 px, +14 a level).
    void dropZones_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("zone");
        QTest::newRow("top edge") << 100 << int(SidebarDropZone::before);
        QTest::newRow("last of the top quarter") << 106 << int(SidebarDropZone::before);
        QTest::newRow("first of the middle") << 107 << int(SidebarDropZone::into);
        QTest::newRow("last of the middle") << 122 << int(SidebarDropZone::into);
        QTest::newRow("first of the bottom quarter") << 123 << int(SidebarDropZone::after);
        QTest::newRow("the spacing below") << 130 << int(SidebarDropZone::after);
    }
    void dropZones()
    {
        QFETCH(int, y);
        QFETCH(int, zone);
        SidebarRowGeometry g;
        g.level = 1;
        g.row = QRect(0, 100, 240, SidebarRowGeometry::kRowHeight);
        QCOMPARE(int(g.dropZone(y)), zone);
        QCOMPARE(g.insertionLine(false, 1), QRect(42, 99, 188, 2));
        QCOMPARE(g.insertionLine(true, 2), QRect(56, 129, 174, 2));
    }

    // A dragged page held at an edge scrolls the list faster the deeper it is in the edge zone and the
    // longer it rests there, up to a cap; outside the zone, not at all.
    void edgeScrollSpeeds_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("restedMs");
        QTest::addColumn<int>("speed");
        QTest::newRow("outside the zone") << 0 << 5000 << 0;
        QTest::newRow("just inside, at once") << 1 << 0 << 3;
        QTest::newRow("at the edge, at once") << 28 << 0 << 24;
        QTest::newRow("past the edge, at once") << 400 << 0 << 24;
        QTest::newRow("half way in, after a second") << 14 << 1000 << 117;
        QTest::newRow("at the edge, after a second") << 28 << 1000 << 216;
        QTest::newRow("at the edge, after long") << 28 << 3875 << 768;
        QTest::newRow("at the edge, capped") << 28 << 60'000 << 768;
        QTest::newRow("a clock gone back") << 28 << -500 << 24;
    }
    void edgeScrollSpeeds()
    {
        QFETCH(int, depth);
        QFETCH(int, restedMs);
        QFETCH(int, speed);
        QCOMPARE(edgeScrollSpeed(depth, 28, restedMs), speed);
    }

    // A row deep in the tree (a long chain of pages, or pages moved deep) is indented only as far as
    // its title keeps room: its expander, title and insertion line stay in the row, and rows deeper
    // than that stand at the deepest indent.
    void deepRowsKeepTheirTitle_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("level");
        QTest::newRow("narrow, level 3") << 240 << 3;
        QTest::newRow("narrow, level 40") << 240 << 40;
        QTest::newRow("narrow, level 300") << 240 << 300;
        QTest::newRow("wide, level 300") << 600 << 300;
    }
    void deepRowsKeepTheirTitle()
    {
        QFETCH(int, width);
        QFETCH(int, level);
        SidebarRowGeometry g;
        g.row = QRect(0, 100, width, SidebarRowGeometry::kRowHeight);
        g.level = level;
        QVERIFY2(g.title().width() >= 64, qPrintable(QString::number(g.title().width())));
        QVERIFY(g.row.contains(g.expander()));
        QVERIFY(g.title().left() > g.icon().right());
        const QRect line = g.insertionLine(true, level);
        QVERIFY(line.width() >= 64 && g.row.contains(line.topLeft()));
        // One level deeper is never further left, and the shallow levels keep their steps.
        SidebarRowGeometry deeper = g;
        deeper.level = level + 1;
        QVERIFY(deeper.expander().left() >= g.expander().left());
        SidebarRowGeometry second = g;
        second.level = 2;
        QCOMPARE(second.expander().left(), 12 + 28);
    }
};

QTEST_MAIN(TestSidebarModel)
#include "test_sidebar_model.moc"
