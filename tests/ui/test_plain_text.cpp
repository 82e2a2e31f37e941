// Text from a document is shown as plain text on every surface, and a long text is laid out only as
// far as it is shown while the stored text stays whole.
#include "board/board_column.h"
#include "board/board_content_widget.h"
#include "board/card_modal.h"
#include "common/ime_line_edit.h"
#include "core/design/design_element.h"
#include "core/erd/erd_model.h"
#include "core/models/calendar_schedule.h"
#include "core/models/local_date_time.h"
#include "core/operations/block_operations.h"
#include "core/operations/board_operations.h"
#include "core/operations/calendar_operations.h"
#include "core/operations/canvas_operations.h"
#include "core/operations/page_operations.h"
#include "design/design_canvas.h"
#include "design/design_content_widget.h"
#include "note/block_text_edit.h"
#include "screens/editor_screen.h"
#include "screens/main_screen.h"
#include "shell/search_widget.h"
#include "shell/sidebar_delegate.h"
#include "shell/sidebar_tree_view.h"
#include "ui_fixture.h"
#include "utils/shown_text.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTextBoundaryFinder>

using namespace ondrel;

namespace {

// Markup that a rich text label would act on: an image it would try to load and bold text.
const QString kPayload = QStringLiteral("<img src=\"no-such-picture.png\"><b>bold</b>");

// A text of `size` UTF-16 units made of `unit` repeated.
QString repeated(const QString& unit, qsizetype size)
{
    QString s;
    s.reserve(size + unit.size());
    while (s.size() < size)
        s += unit;
    s.truncate(size);
    if (!s.isEmpty() && s.back().isHighSurrogate())
        s.chop(1); // a lone surrogate would be replaced when the document is read
    return s;
}

BlockModel block(const QString& pageId, BlockType type, const QString& text)
{
    BlockModel b = BlockModel::create(pageId, type);
    b.text = text;
    return b;
}

void addPage(WorkspaceStore& s, PageModel page, const QList<BlockModel>& blocks, bool root = true)
{
    for (const BlockModel& b : blocks) {
        page.blockIds << b.id;
        s.blocks.insertOrAssign(b.id, b.toJson());
    }
    if (root)
        s.rootPageIds.prepend(page.id);
    const QString id = page.id;
    s.pages.insertOrAssign(id, std::move(page));
}

// Every label under `root` that shows the payload shows it as plain text (or escaped inside rich
// text), and every tooltip holding it is escaped. Returns what was checked, for the failure message.
void checkPlain(QWidget* root, const QString& surface, int* seen)
{
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->text().contains(QStringLiteral("bold")))
            continue;
        ++*seen;
        const bool plain = label->textFormat() == Qt::PlainText;
        const bool escaped = label->textFormat() == Qt::RichText &&
                             label->text().contains(QStringLiteral("&lt;b&gt;")) &&
                             !label->text().contains(QStringLiteral("<b>"));
        QVERIFY2(plain || escaped, qPrintable(surface + QStringLiteral(": label ") + label->objectName() +
                                              QStringLiteral(" shows ") + label->text().left(80)));
    }
    // Painted lists: a row shows its text as it is, the markup's characters taking room on the line.
    for (SidebarTreeView* view : root->findChildren<SidebarTreeView*>()) {
        for (QModelIndex i = view->model()->index(0, 0); i.isValid(); i = view->indexBelow(i)) {
            if (!i.data().toString().contains(QStringLiteral("bold")))
                continue;
            ++*seen;
            QVERIFY2(SidebarDelegate::shownTitle(i, 4000).contains(QStringLiteral("<b>bold")),
                     qPrintable(surface + QStringLiteral(": sidebar row ") + i.data().toString().left(80)));
        }
    }
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets << root;
    for (QWidget* w : widgets) {
        const QString tip = w->toolTip();
        if (!tip.contains(QStringLiteral("bold")))
            continue;
        ++*seen;
        QVERIFY2(!tip.contains(QStringLiteral("<b>")) && !tip.contains(QStringLiteral("<img")) &&
                     tip.contains(QStringLiteral("&lt;b&gt;")),
                 qPrintable(surface + QStringLiteral(": tooltip of ") + w->objectName() + QStringLiteral(" is ") +
                            tip.left(80)));
    }
}

struct TextFixture : UiFixture
{
    QString noteId;
    QString childId;

    EditorScreen* editor() const { return window->mainScreen()->editor(); }
    // A note page (and a child of it) named, iconed and filled with `text`, in a workspace named so.
    // Block texts are `blockText`, or `text` when none is given.
    void openNote(const QString& text, const QString& icon, QString blockText = QString())
    {
        if (blockText.isNull())
            blockText = text;
        WorkspaceStore s = StorageService::createDefault();
        s.workspaceName = text;
        PageModel note = PageModel::create(text);
        note.icon = PageIcon::emoji(icon);
        BlockModel callout = block(note.id, BlockType::callout, blockText);
        callout.emoji = icon;
        BlockModel code = block(note.id, BlockType::code, blockText);
        code.language = text;
        PageModel child = PageModel::create(text);
        child.parentId = note.id;
        note.children << child.id;
        noteId = note.id;
        childId = child.id;
        addPage(s, note, {block(note.id, BlockType::text, blockText), callout, code});
        addPage(s, child, {}, false);
        state->values[kWorkspaceKey] = encodeWorkspace(s);
        start();
        if (QTest::currentTestFailed())
            return;
        provider->navigateToPage(childId);
        QTRY_COMPARE(editor()->breadcrumb().size(), 2);
        flush();
    }
    BoardContentWidget* board() const { return qobject_cast<BoardContentWidget*>(editor()->pageView()); }
    QString columnId;
    // A new board page, open, whose first column and card are named so.
    void openBoard(const QString& columnName, const QString& cardTitle)
    {
        const QString boardId = createPage(*provider, PageType::board).id;
        columnId = getBoardColumns(provider->store(), boardId).first().id;
        updateBlockText(*provider, columnId, columnName);
        createBoardCard(*provider, boardId, columnId, cardTitle);
        provider->navigateToPage(QString());
        provider->navigateToPage(boardId);
        QTRY_VERIFY(board() && board()->column(columnId) && board()->column(columnId)->cardIds().size() == 1);
        flush();
    }
    CardItem* firstCard() const
    {
        BoardColumn* column = board()->column(columnId);
        return column->card(column->cardIds().first());
    }
};

} // namespace

class TestPlainText : public QObject
{
    Q_OBJECT

private slots:
    void init() { QStandardPaths::setTestModeEnabled(true); }

    void shownPrefixKeepsClusters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cap");
        QTest::addColumn<QString>("expected");
        const QString family = QString::fromUtf8("👨‍👩‍👧‍👦"); // 11 units, one cluster
        QTest::newRow("short text whole") << QStringLiteral("제목") << 10 << QStringLiteral("제목");
        QTest::newRow("ascii cut at the cap") << QStringLiteral("abcdef") << 4 << QStringLiteral("abcd");
        QTest::newRow("family kept whole before the cap") << family + family << 12 << family;
        QTest::newRow("family not split inside") << family + family << 15 << family;
        QTest::newRow("combining mark stays with its base")
            << QStringLiteral("ab") + QChar(0x0301) + QStringLiteral("c") << 2 << QStringLiteral("a");
        // One cluster longer than the cap: cut between code points, never inside a surrogate pair.
        QTest::newRow("surrogate pair not split")
            << QString::fromUtf8("😀") + QString(40, QChar(0x0301)) << 3 << QString::fromUtf8("😀") + QChar(0x0301);
        // A text cut anyway is also cut before the 65th picture; one within the cap is never.
        const QString smile = QString::fromUtf8("😀");
        QTest::newRow("emoji run cut by count") << smile.repeated(1000) << 1000 << smile.repeated(64);
        QTest::newRow("emoji families cut by count") << family.repeated(200) << 1000 << family.repeated(16);
        QTest::newRow("emoji within the cap whole") << smile.repeated(200) << 1000 << smile.repeated(200);
        QTest::newRow("no room for the pair") << QString::fromUtf8("😀") + QString(40, QChar(0x0301)) << 1 << QString();
    }
    void shownPrefixKeepsClusters()
    {
        QFETCH(QString, text);
        QFETCH(int, cap);
        QFETCH(QString, expected);
        QCOMPARE(shownPrefix(text, cap), expected);
    }

    void shownSuffixKeepsClusters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cap");
        QTest::addColumn<QString>("expected");
        const QString family = QString::fromUtf8("👨‍👩‍👧‍👦");
        const QString smile = QString::fromUtf8("😀");
        QTest::newRow("short text whole") << QStringLiteral("제목") << 10 << QStringLiteral("제목");
        QTest::newRow("ascii cut at the cap") << QStringLiteral("abcdef") << 4 << QStringLiteral("cdef");
        QTest::newRow("family kept whole after the cap") << family + family << 12 << family;
        QTest::newRow("family not split inside") << family + family << 15 << family;
        QTest::newRow("combining mark stays with its base")
            << QStringLiteral("ab") + QChar(0x0301) + QStringLiteral("c") << 2 << QStringLiteral("c");
        QTest::newRow("surrogate pair not split")
            << QString::fromUtf8("😀") + QString(40, QChar(0x0301)) << 3 << QString(3, QChar(0x0301));
        QTest::newRow("emoji run cut by count") << smile.repeated(1000) << 1000 << smile.repeated(64);
        QTest::newRow("emoji families cut by count") << family.repeated(200) << 1000 << family.repeated(16);
        QTest::newRow("emoji within the cap whole") << smile.repeated(200) << 1000 << smile.repeated(200);
    }
    void shownSuffixKeepsClusters()
    {
        QFETCH(QString, text);
        QFETCH(int, cap);
        QFETCH(QString, expected);
        QCOMPARE(shownSuffix(text, cap), expected);
    }

    // A path cut at its start keeps its end, and lays out only as much of it as the line shows.
    void elidedLineStartKeepsTheEnd()
    {
        const QFontMetrics metrics(appFont(13));
        const QString path = repeated(QStringLiteral("사슬 / "), 1'000'000) + QStringLiteral("가까운 부모");
        const QString shown = elidedLineStart(metrics, path, 200);
        QVERIFY(shown.size() < 400);
        QVERIFY2(shown.startsWith(QChar(0x2026)) && shown.endsWith(QStringLiteral("가까운 부모")), qPrintable(shown));
        QVERIFY(metrics.horizontalAdvance(shown) <= 200);
        QCOMPARE(elidedLineStart(metrics, QStringLiteral("짧은 길"), 200), QStringLiteral("짧은 길"));
        const QString tip = plainToolTipTail(path);
        QVERIFY(tip.size() < 2000 && tip.contains(QStringLiteral("가까운 부모")));
    }

    void elidedLineShowsOnlyAPrefix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one word of 1M") << repeated(QStringLiteral("a"), 1'000'000);
        QTest::newRow("emoji sequences 1M")
            << repeated(QString::fromUtf8("👨‍👩‍👧‍👦🏳️‍🌈"), 1'000'000);
        QTest::newRow("zero-width and bidi controls 1M")
            << repeated(QString(QChar(0x200B)) + QChar(0x202E) + QChar(0x05D0) + QChar(0x2066) + QChar(7), 1'000'000);
    }
    void elidedLineShowsOnlyAPrefix()
    {
        QFETCH(QString, text);
        const QFontMetrics metrics(appFont(13));
        const QString shown = elidedLine(metrics, text, 200);
        QVERIFY(shown.size() < 400);
        // The ellipsis says the line goes on (right to left text may put it elsewhere than last).
        QVERIFY(shown.contains(QChar(0x2026)));
        QVERIFY(text.startsWith(shown.left(shown.indexOf(QChar(0x2026)))));
    }

    void tooltipsAreEscapedAndCapped()
    {
        const QString tip = plainToolTip(kPayload + repeated(QStringLiteral("x"), 100'000));
        QVERIFY(tip.contains(QStringLiteral("&lt;img")));
        QVERIFY(!tip.contains(QStringLiteral("<img")));
        QVERIFY(tip.size() < 2000);
        QCOMPARE(plainToolTip(QString()), QString());
    }

    // The payload in every text a document holds, on every surface that shows it.
    void documentTextIsPlainEverywhere()
    {
        TextFixture f;
        f.openNote(kPayload, kPayload);
        int seen = 0;
        checkPlain(f.window.get(), QStringLiteral("sidebar and note page"), &seen);
        QVERIFY(seen > 0);
        // The breadcrumb and workspace name tooltips, by name.
        QLabel* name = f.find<QLabel>(QStringLiteral("workspaceName"));
        QVERIFY(name && name->toolTip().contains(QStringLiteral("&lt;b&gt;")));
        for (QWidget* crumb : f.findAll(QStringLiteral("crumb")))
            QVERIFY(crumb->toolTip().contains(QStringLiteral("&lt;b&gt;")));
        // An icon that is a long text leaves the row's title room to show.
        auto* tree = f.find<SidebarTreeView>(QStringLiteral("sidebarTree"));
        int icons = 0;
        for (QModelIndex i = tree->model()->index(0, 0); i.isValid(); i = tree->indexBelow(i))
            if (const SidebarRowGeometry g = tree->rowGeometry(i); g.kind == SidebarRowKind::page) {
                ++icons;
                QVERIFY(g.icon().width() < g.row.width() / 4);
                QVERIFY(g.title().width() > g.row.width() / 3);
            }
        QVERIFY(icons > 0);
        // The parent page: its blocks, the callout's emoji among them.
        f.provider->navigateToPage(f.noteId);
        f.flush();
        QLabel* emoji = f.find<QLabel>(QStringLiteral("calloutEmoji"));
        QVERIFY(emoji);
        QCOMPARE(emoji->textFormat(), Qt::PlainText);
        checkPlain(f.window.get(), QStringLiteral("note blocks"), &seen);

        f.openBoard(kPayload, kPayload);
        checkPlain(f.window.get(), QStringLiteral("board"), &seen);
        f.click(f.firstCard());
        QTRY_VERIFY(f.window->findChild<CardModal*>());
        f.flush();
        checkPlain(f.window.get(), QStringLiteral("card modal"), &seen);
        f.key(Qt::Key_Escape);

        // Search hits: titles and block texts.
        SearchWidget::open(*f.provider, f.window.get());
        auto* search = f.window->findChild<SearchWidget*>();
        QVERIFY(search);
        typeText(QApplication::focusWidget(), QStringLiteral("bold"));
        f.flush();
        QVERIFY(search->rows().size() > 0);
        checkPlain(search, QStringLiteral("search"), &seen);
        f.key(Qt::Key_Escape);

        // A schedule on the calendar, and a toast quoting the payload.
        CalendarSchedule schedule;
        schedule.id = QStringLiteral("1");
        schedule.title = kPayload;
        const QDate today = QDate::currentDate();
        addCalendarSchedule(*f.provider, dateKey(today.year(), today.month(), today.day()), schedule.toJson());
        f.provider->navigateToCalendar();
        f.flush();
        checkPlain(f.window.get(), QStringLiteral("calendar"), &seen);
        showTopRightToast(f.window.get(), kPayload, kPayload);
        showErrorToast(f.window.get(), kPayload, kPayload, kPayload);
        f.flush();
        checkPlain(f.window.get(), QStringLiteral("toast"), &seen);
        QLabel* toastTitle = f.find<QLabel>(QStringLiteral("toastTitle"));
        QVERIFY(toastTitle && toastTitle->textFormat() == Qt::PlainText);
    }

    // Canvases paint their texts; their lists and notices are checked as labels.
    void canvasTextIsPlain()
    {
        TextFixture f;
        WorkspaceStore s = StorageService::createDefault();
        PageModel design = PageModel::create(kPayload, PageType::design);
        DesignElement text = DesignElement::create(QStringLiteral("text"), 40, 40, 200, 40, 0xFF000000, 0, 0);
        text.text = kPayload;
        text.name = kPayload;
        addPage(s, design, {block(design.id, BlockType::designCanvas, DesignCanvasData{{text}}.toJsonString())});
        PageModel erd = PageModel::create(kPayload, PageType::erd);
        ErdCanvasData diagram;
        ErdEntity entity = ErdEntity::create(40, 40, 0);
        entity.name = kPayload;
        entity.fields << ErdField::create(kPayload, kPayload);
        diagram.entities << entity;
        addPage(s, erd, {block(erd.id, BlockType::erdCanvas, diagram.toJsonString())});
        f.state->values[kWorkspaceKey] = encodeWorkspace(s);
        f.start();
        int seen = 0;
        for (const QString& id : {design.id, erd.id}) {
            f.provider->navigateToPage(id);
            QTRY_VERIFY(f.editor()->pageView() && f.editor()->pageView()->pageId() == id);
            f.flush();
            checkPlain(f.window.get(), id, &seen);
        }
        QVERIFY(seen > 0); // the sidebar rows of both pages at least
    }

    // A long page title: the page opens with the head of it in the title field, the sidebar and the
    // breadcrumb show a cut line, and the stored title stays whole, also through an edit.
    void longTitleIsCutWhereShownAndKeptWhole_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("100k one word") << repeated(QStringLiteral("a"), 100'000);
        // The title, its child's and the workspace name hold it: three copies, small enough to load quickly
        // under the sanitizers.
        QTest::newRow("300k words") << repeated(QStringLiteral("제목 "), 300'000);
        QTest::newRow("emoji sequences 300k")
            << repeated(QString::fromUtf8("👨‍👩‍👧‍👦🏳️‍🌈"), 300'000);
        QTest::newRow("zero-width and bidi controls 100k") << repeated(
            QString(QChar(0x200B)) + QChar(0x202E) + QStringLiteral("a") + QChar(0x05D0) + QChar(0x2067), 100'000);
    }
    void longTitleIsCutWhereShownAndKeptWhole()
    {
        QFETCH(QString, title);
        TextFixture f;
        f.openNote(title, QStringLiteral("📄"), QStringLiteral("본문"));
        if (QTest::currentTestFailed())
            return;
        BlockTextEdit* field = f.editor()->titleField();
        QVERIFY(field->toPlainText().size() <= 1000);
        QVERIFY(title.startsWith(field->toPlainText()));
        QCOMPARE(f.provider->store().pages.find(f.childId)->title, title);
        auto* tree = f.find<SidebarTreeView>(QStringLiteral("sidebarTree"));
        for (QModelIndex i = tree->model()->index(0, 0); i.isValid(); i = tree->indexBelow(i))
            QVERIFY(SidebarDelegate::shownTitle(i, tree->rowGeometry(i).title().width()).size() < 2000);
        QLabel* name = f.find<QLabel>(QStringLiteral("workspaceName"));
        QVERIFY(name->text().size() < 2000 && name->toolTip().size() < 4000);
        for (QWidget* crumb : f.findAll(QStringLiteral("crumb")))
            QVERIFY(crumb->sizeHint().width() < 20'000 && crumb->toolTip().size() < 4000);

        // Typing at the start of the field edits the stored title there and keeps the rest.
        field->setFocus(Qt::MouseFocusReason);
        field->moveCursor(QTextCursor::Start);
        typeText(field, QStringLiteral("X"));
        f.flush();
        QCOMPARE(f.provider->store().pages.find(f.childId)->title, QStringLiteral("X") + title);
        // After the field lets go, what it shows is still the head of the stored title.
        field->clearFocus();
        f.provider->navigateToPage(f.noteId);
        f.flush();
        f.provider->navigateToPage(f.childId);
        f.flush();
        QVERIFY((QStringLiteral("X") + title).startsWith(f.editor()->titleField()->toPlainText()));
        QCOMPARE(f.provider->store().pages.find(f.childId)->title, QStringLiteral("X") + title);
    }

    // A long card title is laid out to the lines a card shows; a long column name is held in part by
    // its field and stored whole.
    void longBoardTextsAreCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("100k one word") << repeated(QStringLiteral("a"), 100'000);
        QTest::newRow("1M words") << repeated(QStringLiteral("카드 "), 1'000'000);
        QTest::newRow("emoji sequences 300k")
            << repeated(QString::fromUtf8("👨‍👩‍👧‍👦🏳️‍🌈"), 300'000);
    }
    void longBoardTextsAreCut()
    {
        QFETCH(QString, text);
        TextFixture f;
        f.start();
        f.openBoard(text, text);
        const QString columnId = f.columnId;
        CardItem* card = f.firstCard();
        QTRY_VERIFY(!card->laidOutTitle().isEmpty());
        QVERIFY(card->laidOutTitle().size() < 5000);
        QVERIFY(card->laidOutTitle().endsWith(QChar(0x2026)));
        QCOMPARE(card->title(), text);
        QVERIFY(card->height() < 600);
        ImeLineEdit* name = f.board()->column(columnId)->nameField();
        QVERIFY(name->text().size() <= 1000 && text.startsWith(name->text()));
        QCOMPARE(findBlock(f.provider->store(), columnId)->text, text);
        name->setFocus(Qt::MouseFocusReason);
        name->home(false);
        typeText(name, QStringLiteral("X"));
        f.flush();
        QCOMPARE(findBlock(f.provider->store(), columnId)->text, QStringLiteral("X") + text);
    }

    // A short card title is laid out whole.
    void shortCardTitleIsWhole()
    {
        TextFixture f;
        f.start();
        f.openBoard(QStringLiteral("할 일"), QStringLiteral("회의 준비"));
        QTRY_COMPARE(f.firstCard()->laidOutTitle(), QStringLiteral("회의 준비"));
    }

    // Opening a board wraps a card's title only at widths a card has in its column: a title of 300k
    // emoji costs what its shown lines cost, at the width they are shown at.
    void cardTitleIsWrappedOnlyAtItsColumnsWidth()
    {
        TextFixture f;
        f.start();
        f.openBoard(QStringLiteral("할 일"),
                    repeated(QString::fromUtf8("👨‍👩‍👧‍👦🏳️‍🌈"), 300'000));
        CardItem* card = f.firstCard();
        QTRY_VERIFY(!card->laidOutTitle().isEmpty());
        f.flush();
        QVERIFY(card->width() > 200);
        for (const int width : card->titleWidths())
            QVERIFY2(width > card->width() - 80, qPrintable(QString::number(width)));
    }

    // A 1 MB text box lays out what can reach the canvas; the stored text is untouched.
    void longDesignTextIsLaidOutInPart()
    {
        TextFixture f;
        const QString big = repeated(QStringLiteral("a"), 1'000'000);
        WorkspaceStore s = StorageService::createDefault();
        PageModel design = PageModel::create(QStringLiteral("디자인"), PageType::design);
        DesignElement text = DesignElement::create(QStringLiteral("text"), 40, 40, 200, 40, 0xFF000000, 0, 0);
        text.text = big;
        const QString canvas = DesignCanvasData{{text}}.toJsonString();
        addPage(s, design, {block(design.id, BlockType::designCanvas, canvas)});
        f.state->values[kWorkspaceKey] = encodeWorkspace(s);
        f.start();
        f.provider->navigateToPage(design.id);
        QTRY_VERIFY(qobject_cast<DesignContentWidget*>(f.editor()->pageView()));
        auto* view = qobject_cast<DesignContentWidget*>(f.editor()->pageView());
        view->canvas()->repaint();
        const QString laidOut = view->canvas()->painter().laidOutText(text.id);
        QVERIFY(!laidOut.isEmpty());
        QVERIFY(laidOut.size() < 100'000);
        QVERIFY(big.startsWith(laidOut));
        QCOMPARE(getDesignCanvasBlock(f.provider->store(), design.id)->text, canvas);
    }
};

QTEST_MAIN(TestPlainText)
#include "test_plain_text.moc"
