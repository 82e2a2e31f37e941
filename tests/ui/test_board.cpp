#include "board/board_column.h"
#include "board/board_content_widget.h"
#include "board/board_geometry.h"
#include "board/card_modal.h"
#include "common/icon_picker.h"
#include "common/ime_line_edit.h"
#include "core/operations/block_operations.h"
#include "core/operations/board_operations.h"
#include "core/operations/page_operations.h"
#include "note/block_editor_widget.h"
#include "note/block_text_edit.h"
#include "note/block_views.h"
#include "note/slash_menu_widget.h"
#include "overlay/overlay_host.h"
#include "screens/editor_screen.h"
#include "screens/main_screen.h"
#include "theme/app_theme.h"
#include "ui_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace ondrel;

namespace {

void compose(QWidget* w, const QString& preedit, const QString& commit = QString())
{
    QInputMethodEvent e(preedit, {});
    if (!commit.isNull())
        e.setCommitString(commit);
    QApplication::sendEvent(w, &e);
}

struct BoardFixture : UiFixture
{
    QString boardId;

    BoardContentWidget* board() const
    {
        return qobject_cast<BoardContentWidget*>(window->mainScreen()->editor()->pageView());
    }
    BoardColumn* column(int index) const { return board()->column(board()->columnIds().value(index)); }
    QStringList cardTitles(int index) const
    {
        QStringList out;
        for (const BlockModel& c : getColumnCards(provider->store(), board()->columnIds().value(index)))
            out << c.text;
        return out;
    }
    // A board page, open, with the given cards in its first column.
    void openBoard(const QStringList& cards = {})
    {
        start();
        boardId = createPage(*provider, PageType::board).id;
        for (const QString& title : cards)
            createBoardCard(*provider, boardId, getBoardColumns(provider->store(), boardId).first().id, title);
        QTRY_VERIFY(board());
        QTRY_COMPARE(column(0)->cardIds().size(), cards.size());
    }
    CardItem* cardAt(int columnIndex, int row) const
    {
        return column(columnIndex)->card(column(columnIndex)->cardIds().value(row));
    }
    // Presses on the card, moves with the button held to `to` (in the board's row), lets go there.
    void drag(CardItem* card, QPoint to, bool keepCopy = false) const
    {
        const QPoint grab(40, 20);
        QTest::mousePress(card, Qt::LeftButton, Qt::NoModifier, grab);
        QTest::mouseMove(card, grab + QPoint(3, 2));
        const QPoint target = card->mapFromGlobal(board()->findChild<QWidget*>("boardRow")->mapToGlobal(to));
        QTest::mouseMove(card, target);
        if (keepCopy)
            return;
        QTest::mouseRelease(card, Qt::LeftButton, Qt::NoModifier, target);
        flush();
    }
    QPoint inColumn(int index) const { return board()->geometry().column(index).center(); }
    // Whether the whole of `w` is on screen in the board's scroll area.
    bool inView(QWidget* w) const
    {
        QWidget* viewport = board()->scrollArea()->viewport();
        return w && w->isVisible() && viewport->rect().contains(QRect(w->mapTo(viewport, QPoint(0, 0)), w->size()));
    }
    // A board whose first column holds `count` cards, all made and laid out.
    void openLongBoard(int count)
    {
        start();
        boardId = createPage(*provider, PageType::board).id;
        const QString first = getBoardColumns(provider->store(), boardId).first().id;
        for (int i = 0; i < count; ++i)
            createBoardCard(*provider, boardId, first, QStringLiteral("카드 %1").arg(i));
        QTRY_VERIFY(board());
        QTRY_COMPARE(column(0)->cardIds().size(), count);
        QTRY_VERIFY(cardAt(0, count - 1));
        flush();
    }
    CardModal* modal() const
    {
        OverlayHost* host = OverlayHost::of(window.get());
        return host ? qobject_cast<CardModal*>(host->topModal()) : nullptr;
    }
};

} // namespace

class TestBoard : public QObject
{
    Q_OBJECT

private slots:
    void geometryFindsTheColumnUnderThePointer_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("column");
        QTest::newRow("first column's left edge") << QPoint(24, 100) << 0;
        QTest::newRow("first column's right edge") << QPoint(24 + 259, 100) << 0;
        QTest::newRow("in the gap") << QPoint(24 + 265, 100) << -1;
        QTest::newRow("second column") << QPoint(24 + 272 + 10, 40) << 1;
        QTest::newRow("below the cards, still the column") << QPoint(24 + 2 * 272 + 100, 560) << 2;
        QTest::newRow("left margin") << QPoint(10, 100) << -1;
        QTest::newRow("above the columns") << QPoint(100, 4) << -1;
        QTest::newRow("bottom margin") << QPoint(100, 590) << -1;
        QTest::newRow("the add-column button") << QPoint(24 + 3 * 272 + 20, 30) << -1;
    }
    void geometryFindsTheColumnUnderThePointer()
    {
        QFETCH(QPoint, point);
        QFETCH(int, column);
        const BoardGeometry g{3, 600};
        QCOMPARE(g.columnAt(point), column);
        QCOMPARE(g.width(), 24 + 3 * 272 + 200 + 24);
    }

    void newBoardAndNewCards()
    {
        BoardFixture f;
        f.openBoard();
        QCOMPARE(f.board()->columnIds().size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(f.column(i)->nameField()->text(), (QStringList{"할 일", "진행 중", "완료"}[i]));
            QCOMPARE(f.column(i)->countLabel()->text(), QStringLiteral("0"));
            QVERIFY(f.column(i)->addCardButton()->isVisible());
        }
        // A geometry that matches the widgets: each column's box is where the value type says.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(f.column(i)->geometry().topLeft(), f.board()->geometry().column(i).topLeft());

        // A padded title and Enter: one trimmed card at the bottom, the input closed.
        createBoardCard(*f.provider, f.boardId, f.board()->columnIds()[0], QStringLiteral("먼저"));
        f.column(0)->addCardButton()->click();
        ImeLineEdit* input = f.column(0)->newCardField();
        QTRY_VERIFY(input->isVisible());
        QTRY_VERIFY(input->hasFocus());
        typeText(input, QStringLiteral("  new card  "));
        QTest::keyClick(input, Qt::Key_Return);
        QTRY_COMPARE(f.cardTitles(0), (QStringList{"먼저", "new card"}));
        QTRY_COMPARE(f.column(0)->countLabel()->text(), QStringLiteral("2"));
        QVERIFY(!input->isVisible());
        QVERIFY(f.column(0)->addCardButton()->isVisible());

        // Blank titles create nothing; the input still closes.
        f.column(0)->addCardButton()->click();
        typeText(input, QStringLiteral("   "));
        QTest::keyClick(input, Qt::Key_Return);
        f.flush();
        QCOMPARE(f.cardTitles(0).size(), 2);
        QVERIFY(!input->isVisible());

        // One input for the board: opening it in another column takes what was typed there.
        f.column(0)->addCardButton()->click();
        typeText(input, QStringLiteral("moving"));
        f.column(1)->addCardButton()->click();
        QVERIFY(!input->isVisible());
        QTRY_VERIFY(f.column(1)->newCardField()->isVisible());
        QCOMPARE(f.column(1)->newCardField()->text(), QStringLiteral("moving"));
        f.column(1)->findChild<QPushButton*>("newCardAdd")->click();
        QTRY_COMPARE(f.cardTitles(1), QStringList{"moving"});

        // "취소" closes and forgets.
        f.column(2)->addCardButton()->click();
        typeText(f.column(2)->newCardField(), QStringLiteral("never"));
        f.column(2)->findChild<QPushButton*>("newCardCancel")->click();
        f.flush();
        QVERIFY(f.cardTitles(2).isEmpty());
        QVERIFY(!f.column(2)->newCardField()->isVisible());
        f.column(2)->addCardButton()->click();
        QCOMPARE(f.column(2)->newCardField()->text(), QString());

        // "컬럼 추가" appends a column.
        f.board()->addColumnButton()->click();
        QTRY_COMPARE(f.board()->columnIds().size(), 4);
        QCOMPARE(f.column(3)->nameField()->text(), QStringLiteral("새 컬럼"));
    }

    // At the bottom of a long column, "카드 추가" and Enter leave the board where it is: the input and
    // then the new card stay on screen, with the pointer and the keys alone.
    void addingACardKeepsItInView()
    {
        BoardFixture f;
        f.openLongBoard(40);
        QScrollBar* bar = f.board()->scrollArea()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        f.board()->scrollArea()->ensureWidgetVisible(f.column(0)->addCardButton());
        f.flush();
        const int scrolled = bar->value();
        QVERIFY(scrolled > 0);
        f.moveAndClick(f.column(0)->addCardButton());
        ImeLineEdit* input = f.column(0)->newCardField();
        QTRY_VERIFY(input->hasFocus());
        QVERIFY(bar->value() >= scrolled);
        QVERIFY(f.inView(input));
        QTest::keyClicks(input, "fresh");
        QTest::keyClick(input, Qt::Key_Return);
        QTRY_COMPARE(f.cardTitles(0).last(), QStringLiteral("fresh"));
        QTRY_VERIFY(f.cardAt(0, 40));
        f.flush();
        QVERIFY(bar->value() >= scrolled);
        QVERIFY(f.inView(f.cardAt(0, 40)));
    }

    // "컬럼 추가" scrolls the new column fully into view with its name focused and chosen, so typing
    // names it; on a long board the column headers stay at the top of the view.
    void newColumnsAndHeadersStayInView()
    {
        BoardFixture f;
        f.openLongBoard(60);
        QScrollArea* area = f.board()->scrollArea();
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() / 2);
        f.flush();
        // The long column's header; the short ones are scrolled away with their few cards.
        QVERIFY(f.inView(f.column(0)->nameField()));
        QVERIFY(f.column(0)->header()->isFloating());
        // Above the cards that pass under it.
        const QPoint nameAt = f.column(0)->nameField()->mapTo(f.window.get(), QPoint(5, 5));
        QWidget* under = f.window->childAt(nameAt);
        QVERIFY(under == f.column(0)->nameField() || f.column(0)->nameField()->isAncestorOf(under));
        area->verticalScrollBar()->setValue(0);
        f.flush();
        QVERIFY(!f.column(0)->header()->isFloating());

        f.moveAndClick(f.board()->addColumnButton());
        QTRY_COMPARE(f.board()->columnIds().size(), 4);
        QTRY_VERIFY(f.column(3) && f.column(3)->nameField()->hasFocus());
        QTRY_VERIFY(f.inView(f.column(3)));
        QTest::keyClicks(f.column(3)->nameField(), "Later");
        QTRY_COMPARE(findBlock(f.provider->store(), f.board()->columnIds()[3])->text, QStringLiteral("Later"));
    }

    // A card goes where the pointer lets it go: between two cards of another column or of its own, at
    // the end below the last card; a line shows the place first. Esc while dragging puts it back.
    void dropWhereThePointerIs()
    {
        BoardFixture f;
        f.openLongBoard(100);
        QWidget* row = f.board()->findChild<QWidget*>("boardRow");
        auto rowPos = [&](CardItem* card, int y) { return card->mapTo(row, QPoint(card->width() / 2, y)); };
        auto titles = [&](int index, int count) { return f.cardTitles(index).mid(0, count); };

        // Within its column: over the top of the sixth card, the line stands in the gap above it.
        CardItem* sixth = f.cardAt(0, 5);
        f.drag(f.cardAt(0, 0), rowPos(sixth, 8), true);
        QWidget* line = f.board()->dropLine();
        QVERIFY(line->isVisible());
        const int lineMiddle = row->mapFromGlobal(line->mapToGlobal(line->rect().center())).y();
        QVERIFY(qAbs(lineMiddle - rowPos(sixth, 2).y()) <= 2);
        QVERIFY(lineMiddle > rowPos(f.cardAt(0, 4), 0).y());
        QTest::mouseRelease(f.cardAt(0, 0), Qt::LeftButton, Qt::NoModifier,
                            f.cardAt(0, 0)->mapFromGlobal(row->mapToGlobal(rowPos(sixth, 8))));
        f.flush();
        QTRY_COMPARE(titles(0, 7), (QStringList{"카드 1", "카드 2", "카드 3", "카드 4", "카드 0", "카드 5", "카드 6"}));
        QVERIFY(!line->isVisible());

        // Into a column with cards: above its first card, and between its two.
        const QString target = f.board()->columnIds()[1];
        createBoardCard(*f.provider, f.boardId, target, QStringLiteral("가"));
        createBoardCard(*f.provider, f.boardId, target, QStringLiteral("나"));
        QTRY_VERIFY(f.cardAt(1, 1));
        f.flush();
        f.drag(f.cardAt(0, 0), rowPos(f.cardAt(1, 0), 6));
        QTRY_COMPARE(f.cardTitles(1), (QStringList{"카드 1", "가", "나"}));
        f.drag(f.cardAt(0, 0), rowPos(f.cardAt(1, 2), 6));
        QTRY_COMPARE(f.cardTitles(1), (QStringList{"카드 1", "가", "카드 2", "나"}));
        // Below the last card: at the end.
        f.drag(f.cardAt(0, 0), rowPos(f.cardAt(1, 3), f.cardAt(1, 3)->height() + 30));
        QTRY_COMPARE(f.cardTitles(1).last(), QStringLiteral("카드 3"));

        // Esc while dragging: the copy and the line go, the card is back, and letting go moves nothing.
        const QStringList before = f.cardTitles(0);
        CardItem* held = f.cardAt(0, 0);
        f.drag(held, rowPos(f.cardAt(1, 1), 6), true);
        QVERIFY(f.board()->isDragging() && line->isVisible());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.window.get(), Qt::Key_Escape);
        QVERIFY(!f.board()->isDragging());
        QVERIFY(!f.board()->dragCopy() && !line->isVisible() && !held->isPlaceholder());
        QVERIFY(!f.column(1)->isDropTarget());
        QTest::mouseRelease(held, Qt::LeftButton, Qt::NoModifier,
                            held->mapFromGlobal(row->mapToGlobal(rowPos(f.cardAt(1, 1), 6))));
        f.flush();
        QCOMPARE(f.cardTitles(0), before);
        QCOMPARE(f.cardTitles(1).size(), 5);
    }

    // The copy is held where the card was grabbed, right over the gap the line marks: the line is
    // drawn over it, and shows where the card would go.
    void theLineShowsOverTheHeldCard()
    {
        BoardFixture f;
        f.openLongBoard(100);
        QWidget* row = f.board()->findChild<QWidget*>("boardRow");
        CardItem* held = f.cardAt(0, 2);
        const QPoint grab(held->width() / 2, held->height() / 2);
        QTest::mousePress(held, Qt::LeftButton, Qt::NoModifier, grab);
        QTest::mouseMove(held, grab + QPoint(3, 2));
        // Over the top of the eighth card, grabbed in the middle: the copy lies across the gap.
        CardItem* eighth = f.cardAt(0, 7);
        const QPoint over = eighth->mapTo(row, QPoint(eighth->width() / 2, 6));
        QTest::mouseMove(held, held->mapFromGlobal(row->mapToGlobal(over)));
        f.flush();
        QWidget* line = f.board()->dropLine();
        QVERIFY(line->isVisible() && f.board()->dragCopy());
        const QPoint middle = f.window->mapFromGlobal(line->mapToGlobal(line->rect().center()));
        QVERIFY(f.board()->dragCopy()->geometry().contains(middle));
        QCOMPARE(f.window->grab().toImage().pixelColor(middle).rgb(), AppTheme::of(line).accent.rgb());
        f.board()->cancelDrag();
        QVERIFY(!line->isVisible());

        // Scrolled out of the board's view, the line hides with the cards.
        QScrollBar* bar = f.board()->scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
        f.flush();
        f.drag(f.cardAt(0, 99), f.cardAt(0, 0)->mapTo(row, QPoint(40, 6)), true);
        QVERIFY(!line->isVisible());
        f.board()->cancelDrag();
    }

    // Held near the bottom of the board, a dragged card scrolls a long column down to its far cards.
    void dragScrollsALongColumn()
    {
        BoardFixture f;
        f.openLongBoard(100);
        QScrollBar* bar = f.board()->scrollArea()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
        QWidget* viewport = f.board()->scrollArea()->viewport();
        QWidget* row = f.board()->findChild<QWidget*>("boardRow");
        const QPoint nearBottom(f.board()->geometry().column(0).center().x(), viewport->height() - 10);
        f.drag(f.cardAt(0, 0), row->mapFrom(viewport, nearBottom), true);
        QTRY_VERIFY(bar->value() > 200);
        QTest::keyClick(f.window.get(), Qt::Key_Escape);
        QVERIFY(!f.board()->isDragging());
        const int stopped = bar->value();
        f.flush();
        QCOMPARE(bar->value(), stopped);

        // Scrolled down, the column's header is pinned over the top of the view: a pointer resting
        // just under it is at the top edge of what the user sees, and scrolls up.
        const QPoint underHeader(nearBottom.x(), 48);
        f.drag(f.cardAt(0, 1), row->mapFrom(viewport, underHeader), true);
        QTRY_VERIFY(bar->value() < stopped - 100);
        QTest::keyClick(f.window.get(), Qt::Key_Escape);
    }

    // Alt with the arrow keys moves the focused card, and the card keeps the keyboard.
    void cardsMoveWithTheKeys()
    {
        BoardFixture f;
        f.openBoard({"하나", "둘", "셋"});
        CardItem* first = f.cardAt(0, 0);
        const QString id = first->cardId();
        first->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(first->hasFocus());
        f.key(Qt::Key_Down, Qt::AltModifier);
        QTRY_COMPARE(f.cardTitles(0), (QStringList{"둘", "하나", "셋"}));
        QTRY_COMPARE(QApplication::focusWidget(), f.board()->card(id));
        f.key(Qt::Key_Right, Qt::AltModifier);
        QTRY_COMPARE(f.cardTitles(1), QStringList{"하나"});
        QTRY_COMPARE(QApplication::focusWidget(), f.board()->card(id));
        f.key(Qt::Key_Up, Qt::AltModifier);   // already the top: nothing moves
        f.key(Qt::Key_Left, Qt::AltModifier); // to the same place: the top
        QTRY_COMPARE(f.cardTitles(0), (QStringList{"하나", "둘", "셋"}));
        QTRY_COMPARE(QApplication::focusWidget(), f.board()->card(id));
        f.key(Qt::Key_Left, Qt::AltModifier); // no column to the left
        QCOMPARE(f.cardTitles(0), (QStringList{"하나", "둘", "셋"}));
    }

    // Hangul still being composed is finished, once, before Enter or leaving a field acts.
    void koreanCompositionIsNeverLost()
    {
        BoardFixture f;
        f.openBoard();
        f.column(0)->addCardButton()->click();
        ImeLineEdit* input = f.column(0)->newCardField();
        QTRY_VERIFY(input->hasFocus());
        compose(input, QString(), QStringLiteral("할"));
        compose(input, QStringLiteral("일"));
        QTest::keyClick(input, Qt::Key_Return);
        QTRY_COMPARE(f.cardTitles(0), QStringList{"할일"});

        // A half-typed syllable alone is a title too, not an empty card.
        f.column(0)->addCardButton()->click();
        QTRY_VERIFY(input->hasFocus());
        compose(input, QStringLiteral("ㄱ"));
        QTest::keyClick(input, Qt::Key_Return);
        QTRY_COMPARE(f.cardTitles(0), (QStringList{"할일", "ㄱ"}));

        // A column name left mid-syllable keeps the syllable, stored once.
        ImeLineEdit* name = f.column(1)->nameField();
        name->setFocus();
        name->selectAll();
        compose(name, QString(), QStringLiteral("완"));
        compose(name, QStringLiteral("료"));
        f.column(2)->nameField()->setFocus();
        QTRY_COMPARE(name->text(), QStringLiteral("완료"));
        QCOMPARE(findBlock(f.provider->store(), f.board()->columnIds()[1])->text, QStringLiteral("완료"));
    }

    void columnNamesAreTheDocuments()
    {
        BoardFixture f;
        f.openBoard();
        BoardColumn* first = f.column(0);
        ImeLineEdit* name = first->nameField();
        name->setFocus();
        name->end(false);
        typeText(name, QStringLiteral("!!"));
        // Every edit is stored, and nothing is made again: same widgets, the caret where it was.
        QCOMPARE(findBlock(f.provider->store(), first->columnId())->text, QStringLiteral("할 일!!"));
        f.flush();
        QCOMPARE(f.column(0), first);
        QCOMPARE(first->nameField(), name);
        QCOMPARE(name->cursorPosition(), name->text().size());
        QVERIFY(name->hasFocus());

        // An edit from elsewhere shows, and typing afterwards never writes the older name back.
        f.column(1)->nameField()->setFocus();
        updateBlockText(*f.provider, first->columnId(), QStringLiteral("바뀐 이름"));
        createBoardCard(*f.provider, f.boardId, first->columnId(), QStringLiteral("카드"));
        QTRY_COMPARE(name->text(), QStringLiteral("바뀐 이름"));
        name->setFocus();
        name->end(false);
        typeText(name, QStringLiteral("X"));
        QCOMPARE(findBlock(f.provider->store(), first->columnId())->text, QStringLiteral("바뀐 이름X"));

        // An import replaces the document: the board shows the imported names.
        WorkspaceStore incoming = f.provider->store();
        BlockModel renamed = *findBlock(f.provider->store(), first->columnId());
        renamed.text = QStringLiteral("가져온 이름");
        incoming.blocks.insertOrAssign(renamed.id, renamed.toJson());
        f.import(incoming);
        f.provider->navigateToPage(f.boardId);
        QTRY_VERIFY(f.board() && f.board()->column(first->columnId()));
        QTRY_COMPARE(f.board()->column(first->columnId())->nameField()->text(), QStringLiteral("가져온 이름"));

        // Another board reuses the view and shows its own columns.
        BoardContentWidget* view = f.board();
        const QString other = createPage(*f.provider, PageType::board).id;
        createBoardCard(*f.provider, other, getBoardColumns(f.provider->store(), other)[1].id,
                        QStringLiteral("다른 보드"));
        QTRY_COMPARE(f.board()->pageId(), other);
        QCOMPARE(f.board(), view);
        QTRY_COMPARE(f.cardTitles(1), QStringList{"다른 보드"});
        QTRY_COMPARE(f.column(1)->cardIds().size(), 1);
        QVERIFY(f.cardTitles(0).isEmpty());
    }

    void dragCardsBetweenColumns()
    {
        BoardFixture f;
        f.openBoard({"하나", "둘", "셋"});
        // The top card dropped on its own column goes to the bottom.
        CardItem* top = f.cardAt(0, 0);
        f.drag(top, f.inColumn(0));
        QTRY_COMPARE(f.cardTitles(0), (QStringList{"둘", "셋", "하나"}));

        // Onto another column: appended there, both counts follow.
        f.drag(f.cardAt(0, 0), f.inColumn(1));
        QTRY_COMPARE(f.cardTitles(1), QStringList{"둘"});
        QTRY_COMPARE(f.column(0)->countLabel()->text(), QStringLiteral("2"));
        QCOMPARE(f.column(1)->countLabel()->text(), QStringLiteral("1"));

        // Outside every column (the gap, the margin below): nothing changes, the card is back.
        const QRect second = f.board()->geometry().column(1);
        for (const QPoint outside : {QPoint(second.right() + 6, second.center().y()), QPoint(10, 10)}) {
            f.drag(f.cardAt(0, 0), outside);
            QCOMPARE(f.cardTitles(0), (QStringList{"셋", "하나"}));
            QCOMPARE(f.cardTitles(1), QStringList{"둘"});
            QVERIFY(!f.cardAt(0, 0)->isPlaceholder());
        }
        QVERIFY(!f.board()->dragCopy());

        // While dragging: the card's place is the empty box, the copy is 244 px wide, the column under
        // the pointer is marked.
        CardItem* dragged = f.cardAt(0, 0);
        f.drag(dragged, f.inColumn(2), true);
        QVERIFY(dragged->isPlaceholder());
        QTRY_COMPARE(dragged->height(), 4 + 44);
        QVERIFY(f.board()->dragCopy());
        QCOMPARE(f.board()->dragCopy()->width(), 244 + 16);
        QVERIFY(f.column(2)->isDropTarget());
        QVERIFY(!f.column(0)->isDropTarget());
        keepScreenshot(*f.window, QStringLiteral("board-drag-light"));
        QTest::mouseRelease(
            dragged, Qt::LeftButton, Qt::NoModifier,
            dragged->mapFromGlobal(f.board()->findChild<QWidget*>("boardRow")->mapToGlobal(f.inColumn(2))));
        QTRY_COMPARE(f.cardTitles(2), QStringList{"셋"});
        QVERIFY(!f.column(2)->isDropTarget());
    }

    // A card dropped on a column that already holds cards goes after them, on screen and in what is
    // written, and leaves its own column.
    void dropOnAColumnWithCards()
    {
        BoardFixture f;
        f.openBoard({"하나", "둘"});
        const QString target = f.board()->columnIds()[1];
        createBoardCard(*f.provider, f.boardId, target, QStringLiteral("가"));
        createBoardCard(*f.provider, f.boardId, target, QStringLiteral("나"));
        QTRY_COMPARE(f.column(1)->cardIds().size(), 2);
        f.flush();

        const QString moved = f.column(0)->cardIds()[0];
        f.drag(f.cardAt(0, 0), f.inColumn(1));
        QTRY_COMPARE(f.cardTitles(1), (QStringList{"가", "나", "하나"}));
        QCOMPARE(f.cardTitles(0), QStringList{"둘"});
        QTRY_COMPARE(f.column(1)->cardIds().size(), 3);
        QCOMPARE(f.column(1)->cardIds().last(), moved);
        QCOMPARE(f.column(1)->countLabel()->text(), QStringLiteral("3"));
        QCOMPARE(f.column(0)->countLabel()->text(), QStringLiteral("1"));

        QTRY_VERIFY_WITH_TIMEOUT(!f.provider->hasPendingAutoSave() && !f.provider->isSaving(), 3000);
        const WorkspaceStore written = decodeWorkspace(f.state->value(kWorkspaceKey).value_or(""));
        const StoredBlock* column = written.blocks.find(target);
        const StoredBlock* card = written.blocks.find(moved);
        const StoredBlock* source = written.blocks.find(f.board()->columnIds()[0]);
        QVERIFY(column && card && source);
        QCOMPARE(column->model().children.size(), 3);
        QCOMPARE(column->model().children.last(), moved);
        QCOMPARE(card->model().parentBlockId, std::optional<QString>(target));
        QVERIFY(!source->model().children.contains(moved));
    }

    // Tab reads the board as it is laid out, whatever order its parts were made in.
    void tabFollowsTheBoard()
    {
        BoardFixture f;
        f.openBoard();
        const QStringList columns = f.board()->columnIds();
        for (const int c : {2, 0, 1, 0})
            createBoardCard(*f.provider, f.boardId, columns[c], QStringLiteral("카드 %1").arg(c));
        QTRY_COMPARE(f.column(0)->cardIds().size(), 2);
        f.flush();
        QStringList visited;
        f.column(0)->nameField()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(f.column(0)->nameField()->hasFocus());
        for (int i = 0; i < 40 && QApplication::focusWidget() != f.board()->addColumnButton(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (auto* card = qobject_cast<CardItem*>(QApplication::focusWidget()))
                visited << card->title();
        }
        QCOMPARE(QApplication::focusWidget(), f.board()->addColumnButton());
        // A column's cards are one stop (the arrows walk them): the first column's two are one.
        QCOMPARE(visited, (QStringList{"카드 0", "카드 1", "카드 2"}));
        // And back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), f.column(2)->addCardButton());

        // Tab from the page's title enters the board at its first column's name, which shows a ring
        // in the accent colour while it has the keyboard.
        ImeLineEdit* name = f.column(0)->nameField();
        const QPoint edge(name->width() / 2, 0);
        const QColor before = name->grab().toImage().pixelColor(edge);
        BlockTextEdit* title = f.window->mainScreen()->editor()->titleField();
        title->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(title->hasFocus());
        for (int i = 0; i < 10 && !f.board()->isAncestorOf(QApplication::focusWidget()); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), name);
        f.flush();
        const QColor ring = name->grab().toImage().pixelColor(edge);
        QVERIFY(ring != before);
        QCOMPARE(ring.rgb(), AppTheme::of(name).accent.rgb());
    }

    // In a 100-card column the arrows walk the cards (Home and End to its ends, the far ones made and
    // scrolled to), left and right go to the next column's cards, and Tab leaves the column at once;
    // back in it, Shift+Tab returns to the card last given the keyboard.
    void arrowsWalkTheCardsAndTabTheColumns()
    {
        BoardFixture f;
        f.openLongBoard(100);
        const QString second = f.board()->columnIds()[1];
        for (int i = 0; i < 3; ++i)
            createBoardCard(*f.provider, f.boardId, second, QStringLiteral("둘째 %1").arg(i));
        QTRY_COMPARE(f.column(1)->cardIds().size(), 3);
        f.flush();
        auto focused = [] { return qobject_cast<CardItem*>(QApplication::focusWidget()); };
        f.cardAt(0, 0)->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(f.cardAt(0, 0)->hasFocus());
        f.key(Qt::Key_Down);
        QCOMPARE(focused(), f.cardAt(0, 1));
        f.key(Qt::Key_End);
        QTRY_COMPARE(focused(), f.cardAt(0, 99));
        QTRY_VERIFY(f.inView(f.cardAt(0, 99)));
        f.key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.column(0)->addCardButton());
        f.key(Qt::Key_Backtab);
        QCOMPARE(focused(), f.cardAt(0, 99));
        f.key(Qt::Key_Right);
        QCOMPARE(focused(), f.cardAt(1, 2));
        f.key(Qt::Key_Up);
        QCOMPARE(focused(), f.cardAt(1, 1));
        f.key(Qt::Key_Left);
        QCOMPARE(focused(), f.cardAt(0, 1));
        f.key(Qt::Key_Home);
        QCOMPARE(focused(), f.cardAt(0, 0));
        f.key(Qt::Key_Up); // nothing above the first
        QCOMPARE(focused(), f.cardAt(0, 0));
        QTRY_VERIFY(f.inView(f.cardAt(0, 0)));

        // From the first column's name, four Tabs reach the next column's name.
        f.column(0)->nameField()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(f.column(0)->nameField()->hasFocus());
        for (int i = 0; i < 4; ++i)
            f.key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.column(1)->nameField());

        // The keys that move and open a card still do.
        f.cardAt(0, 0)->setFocus(Qt::TabFocusReason);
        const QString top = f.cardAt(0, 0)->cardId();
        f.key(Qt::Key_Down, Qt::AltModifier);
        QTRY_COMPARE(f.column(0)->cardIds()[1], top);
        QTRY_VERIFY(f.board()->card(top)->hasFocus());
        f.key(Qt::Key_Return);
        QTRY_VERIFY(f.modal());
    }

    void deletingCardsAndColumns()
    {
        BoardFixture f;
        f.openBoard({"하나", "둘"});
        // × deletes at once.
        CardItem* first = f.cardAt(0, 0);
        QTest::mouseMove(first, first->rect().center());
        QTRY_VERIFY(first->closeButton()->isVisible());
        const QString contentPage = *findBlock(f.provider->store(), first->cardId())->linkedPageId;
        first->closeButton()->click();
        QTRY_COMPARE(f.cardTitles(0), QStringList{"둘"});
        QVERIFY(!f.provider->store().pages.contains(contentPage));

        // The bin asks first; "취소" keeps the column, "삭제" (in red) removes it and its cards.
        for (const auto& [button, kept] : {std::pair{"confirmCancel", true}, std::pair{"confirmAccept", false}}) {
            f.column(0)->deleteButton()->click();
            QPushButton* answer = nullptr;
            QTRY_VERIFY((answer = f.window->findChild<QPushButton*>(QLatin1String(button))) && answer->isVisible());
            QCOMPARE(f.window->findChild<QPushButton*>("confirmAccept")->text(), QStringLiteral("삭제"));
            answer->click();
            QTRY_COMPARE(f.board()->columnIds().size(), kept ? 3 : 2);
            f.flush();
        }
        QCOMPARE(f.column(0)->nameField()->text(), QStringLiteral("진행 중"));
    }

    // Ctrl+Z brings back what × and the bin took, in its place and with its page; Ctrl+Shift+Z takes
    // it again. In a text field the keys are the field's own.
    void undoBringsBackWhatWasDeleted()
    {
        BoardFixture f;
        f.openBoard({"하나", "둘", "셋"});
        const QString contentPage = *findBlock(f.provider->store(), f.cardAt(0, 1)->cardId())->linkedPageId;
        updateBlockText(*f.provider, createBlock(*f.provider, contentPage).id, QStringLiteral("둘의 내용"));
        const std::string before = encodeWorkspace(f.provider->store());
        CardItem* second = f.cardAt(0, 1);
        const QString cardId = second->cardId();
        QTest::mouseMove(second, second->rect().center());
        QTRY_VERIFY(second->closeButton()->isVisible());
        second->closeButton()->click();
        QTRY_COMPARE(f.cardTitles(0), QStringList({"하나", "셋"}));
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(f.cardTitles(0), QStringList({"하나", "둘", "셋"}));
        QTRY_COMPARE(f.column(0)->cardIds().value(1), cardId);
        QCOMPARE(encodeWorkspace(f.provider->store()), before);
        QCOMPARE(f.toast(), QStringLiteral("카드 삭제를 취소했습니다"));
        f.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(f.cardTitles(0), QStringList({"하나", "셋"}));
        QCOMPARE(f.toast(), QStringLiteral("카드 삭제를 다시 실행했습니다"));
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(f.cardTitles(0), QStringList({"하나", "둘", "셋"}));

        // On a long board scrolled away, the card that comes back is scrolled into view.
        for (int i = 0; i < 60; ++i)
            createBoardCard(*f.provider, f.boardId, f.board()->columnIds()[0], QStringLiteral("더 %1").arg(i));
        QTRY_COMPARE(f.column(0)->cardIds().size(), 63);
        const QString last = f.column(0)->cardIds().last();
        deleteBoardCard(*f.provider, last);
        f.flush();
        QScrollArea* page = f.board()->scrollArea();
        page->verticalScrollBar()->setValue(0);
        f.flush();
        f.window->mainScreen()->setFocus();
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(f.board()->card(last));
        QTRY_VERIFY(page->verticalScrollBar()->value() > 0);
        const QRect shown(f.board()->card(last)->mapTo(page->viewport(), QPoint(0, 0)), f.board()->card(last)->size());
        QVERIFY(page->viewport()->rect().contains(shown));
        for (int i = 0; i < 60; ++i)
            f.key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(f.cardTitles(0), QStringList({"하나", "둘", "셋"}));

        // A column deleted with its cards comes back whole.
        f.column(0)->deleteButton()->click();
        QPushButton* accept = nullptr;
        QTRY_VERIFY((accept = f.find<QPushButton>("confirmAccept")) && accept->isVisible());
        accept->click();
        QTRY_COMPARE(f.board()->columnIds().size(), 2);
        f.flush();
        f.key(Qt::Key_Y, Qt::ControlModifier); // nothing to redo: nothing happens
        QCOMPARE(f.board()->columnIds().size(), 2);
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(f.board()->columnIds().size(), 3);
        QTRY_COMPARE(f.cardTitles(0), QStringList({"하나", "둘", "셋"}));
        QCOMPARE(encodeWorkspace(f.provider->store()), before);

        // Typing in a column's name: Ctrl+Z takes back the field's keystrokes, not the board's change.
        ImeLineEdit* name = f.column(1)->nameField();
        name->setFocus();
        name->end(false);
        QTest::keyClicks(name, "!!");
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(name->text(), QStringLiteral("진행 중"));
        QCOMPARE(f.board()->columnIds().size(), 3);
        QCOMPARE(f.cardTitles(0), QStringList({"하나", "둘", "셋"}));
    }

    // An undo after a switch to another page comes back to the board with what it restored on screen:
    // a card near the bottom of a long column, or a deleted column's header.
    void undoAfterAPageSwitchShowsWhatCameBack()
    {
        BoardFixture f;
        f.openLongBoard(60);
        const QString note = f.provider->store().rootPageIds[0];
        QScrollArea* area = f.board()->scrollArea();
        auto undoFromElsewhere = [&] {
            f.provider->navigateToPage(note);
            f.flush();
            QVERIFY(!f.board());
            f.window->mainScreen()->setFocus();
            f.key(Qt::Key_Z, Qt::ControlModifier);
            QTRY_VERIFY(f.board());
        };
        const QString last = f.column(0)->cardIds()[57];
        deleteBoardCard(*f.provider, last);
        f.flush();
        area->verticalScrollBar()->setValue(0);
        undoFromElsewhere();
        QTRY_VERIFY(f.board()->card(last));
        QTRY_VERIFY(f.inView(f.board()->card(last)));

        // On a wide board whose cards are made a few per column per turn, a card near the bottom of
        // a later column comes back in view too.
        for (int c = 0; c < 5; ++c) {
            const QString column = createBoardColumn(*f.provider, f.boardId).id;
            for (int i = 0; i < 100; ++i)
                createBoardCard(*f.provider, f.boardId, column, QStringLiteral("열 %1 카드 %2").arg(c).arg(i));
        }
        QTRY_VERIFY(f.board()->columnIds().size() >= 6);
        const int wide = static_cast<int>(f.board()->columnIds().size()) - 1;
        QTRY_VERIFY(f.cardAt(wide, 99));
        const QString deep = f.column(wide)->cardIds()[97];
        deleteBoardCard(*f.provider, deep);
        f.flush();
        f.board()->scrollArea()->verticalScrollBar()->setValue(0);
        undoFromElsewhere();
        QTRY_VERIFY(f.board()->card(deep));
        QTRY_VERIFY(f.inView(f.board()->card(deep)));

        const QString columnId = f.board()->columnIds()[0];
        deleteBoardColumn(*f.provider, columnId);
        f.flush();
        undoFromElsewhere();
        QTRY_VERIFY(f.board()->column(columnId));
        QTRY_COMPARE(f.column(0)->cardIds().size(), 60);
        f.flush();
        QVERIFY(f.inView(f.column(0)->nameField()));

        // With the caret in a text field that has no keystrokes of its own to take back, Ctrl+Z is
        // the workspace's: the card comes back rather than the key doing nothing.
        const QString again = f.column(0)->cardIds()[55];
        deleteBoardCard(*f.provider, again);
        f.flush();
        f.provider->navigateToPage(note);
        f.flush();
        BlockTextEdit* title = f.window->mainScreen()->editor()->titleField();
        QTRY_VERIFY(title->isVisible());
        title->setFocus();
        QTRY_VERIFY(title->hasFocus());
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(f.board());
        QTRY_VERIFY(f.board()->card(again));
        QTRY_VERIFY(f.inView(f.board()->card(again)));
    }

    // On a 10×100 board, a card deleted deep in a far column and brought back by an undo from another
    // page is made, and in view, by the time the board is first painted; it is marked with a ring
    // that fades. A column brought back is marked the same way.
    void aRestoredCardIsInTheFirstFrameAndMarked()
    {
        BoardFixture f;
        f.openBoard();
        f.provider->setRecordingHistory(false);
        while (getBoardColumns(f.provider->store(), f.boardId).size() < 10)
            createBoardColumn(*f.provider, f.boardId);
        for (const BlockModel& column : getBoardColumns(f.provider->store(), f.boardId))
            for (int i = 0; i < 100; ++i)
                createBoardCard(*f.provider, f.boardId, column.id, QStringLiteral("카드 %1").arg(i));
        const QString note = createPage(*f.provider, PageType::note).id;
        f.provider->setRecordingHistory(true);
        f.provider->navigateToPage(f.boardId);
        QTRY_VERIFY(f.board());
        QTRY_COMPARE(f.board()->columnIds().size(), 10);
        // Opened anew, the board makes the columns in view whole before the far ones.
        QVERIFY(!f.board()->geometry().column(9).intersects(
            QRect(QPoint(0, 0), f.board()->scrollArea()->viewport()->size())));
        for (int turn = 0; turn < 1000 && !f.cardAt(0, 99); ++turn)
            QCoreApplication::processEvents();
        QVERIFY(f.cardAt(0, 99));
        QVERIFY(!f.cardAt(9, 99));
        QTRY_VERIFY(f.cardAt(8, 99));
        const QString deep = f.column(8)->cardIds()[95];
        deleteBoardCard(*f.provider, deep);
        f.provider->navigateToPage(note);
        QTRY_VERIFY(!f.board());

        // What the board's first paint shows.
        struct FirstPaint : QObject
        {
            const BoardFixture* f;
            QString card;
            bool painted = false;
            bool cardInView = false;
            bool marked = false;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Paint && !painted && watched->parent() &&
                    watched->parent()->objectName() == QLatin1String("boardScroll")) {
                    painted = true;
                    CardItem* item = f->board()->card(card);
                    cardInView = f->inView(item);
                    marked = item && item->flashStrength() > 0.5;
                }
                return false;
            }
        } firstPaint;
        firstPaint.f = &f;
        firstPaint.card = deep;
        qApp->installEventFilter(&firstPaint);
        f.window->mainScreen()->setFocus();
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(firstPaint.painted);
        qApp->removeEventFilter(&firstPaint);
        QVERIFY(firstPaint.cardInView);
        QVERIFY(firstPaint.marked);
        CardItem* back = f.board()->card(deep);
        QTRY_COMPARE_WITH_TIMEOUT(back->flashStrength(), 0.0, 5000);
        QTRY_VERIFY(f.cardAt(0, 99));
        QVERIFY(f.cardAt(0, 0)->flashStrength() == 0.0);

        const QString columnId = f.board()->columnIds()[3];
        deleteBoardColumn(*f.provider, columnId);
        f.flush();
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(f.board()->column(columnId));
        QVERIFY(f.board()->column(columnId)->flashStrength() > 0);
        QCOMPARE(f.column(2)->flashStrength(), 0.0);
    }

    // A hand-edited board: a column listing a text block, another column and itself among its cards,
    // a card listed by two columns, cards linked to their own board and to a page of the tree.
    void oddBoardsFromFiles()
    {
        BoardFixture f;
        f.openBoard({"정상", "둘째"});
        const QStringList columnIds = f.board()->columnIds();
        const QString text = createBlock(*f.provider, rootPages(f.provider->store()).first().id).id;
        WorkspaceStore s = f.provider->store();
        const BlockModel first = *findBlock(f.provider->store(), columnIds[0]);
        const QString normal = first.children[0];
        const QString selfLinked = first.children[1];
        auto edit = [&](const QString& id, auto change) {
            BlockModel b = *findBlock(f.provider->store(), id);
            change(b);
            s.blocks.insertOrAssign(id, b.toJson());
        };
        edit(columnIds[0], [&](BlockModel& b) { b.children = {normal, text, columnIds[1], columnIds[0]}; });
        edit(columnIds[1], [&](BlockModel& b) { b.children = {normal, selfLinked}; });
        edit(selfLinked, [&](BlockModel& b) {
            b.parentBlockId = columnIds[1];
            b.linkedPageId = f.boardId;
        });
        f.import(s);
        f.provider->navigateToPage(f.boardId);
        QTRY_VERIFY(f.board() && f.board()->columnIds() == columnIds);
        QTRY_COMPARE(f.column(0)->cardIds(), QStringList{normal});
        QCOMPARE(f.column(0)->countLabel()->text(), QStringLiteral("1"));
        QCOMPARE(f.column(1)->cardIds(), QStringList{selfLinked});

        // The one card of two columns drags and drops like any other; nothing is left as a gap.
        f.drag(f.cardAt(0, 0), QPoint(5, 5));
        QVERIFY(!f.cardAt(0, 0)->isPlaceholder());
        // Deleting a column through the card path deletes nothing.
        deleteBoardCard(*f.provider, columnIds[1]);
        QVERIFY(findBlock(f.provider->store(), columnIds[1]));

        // A card linked to its board: the modal edits the card's title only, and shows no notes.
        const QString boardTitle = f.provider->store().pages.find(f.boardId)->title;
        CardModal* modal = showCardModal(f.board(), *f.provider, selfLinked);
        QTRY_VERIFY(modal->isVisible());
        QVERIFY(!modal->blocks());
        typeText(modal->titleField(), QStringLiteral("!"));
        QCOMPARE(findBlock(f.provider->store(), selfLinked)->text, QStringLiteral("둘째!"));
        QCOMPARE(f.provider->store().pages.find(f.boardId)->title, boardTitle);
    }

    // A large board fills in over several turns; every card painted on the way is as tall as its
    // contents (emoji, wrapped title, notes mark) ask.
    void cardsAreNeverDrawnShort()
    {
        BoardFixture f;
        f.openBoard();
        f.provider->navigateToPage(rootPages(f.provider->store()).first().id);
        for (int c = 0; c < 5; ++c)
            createBoardColumn(*f.provider, f.boardId);
        for (const BlockModel& column : getBoardColumns(f.provider->store(), f.boardId))
            for (int i = 0; i < 30; ++i) {
                const BlockModel card =
                    createBoardCard(*f.provider, f.boardId, column.id,
                                    QStringLiteral("카드 %1 — 아주 긴 제목이 두 줄로 넘어가는 경우를 봅니다").arg(i));
                updateBoardCardEmoji(*f.provider, card.id, QStringLiteral("🚀"));
            }
        f.flush();
        f.provider->navigateToPage(f.boardId);
        int short_ = 0;
        for (int turn = 0; turn < 30; ++turn) {
            QCoreApplication::processEvents();
            if (!f.board())
                continue;
            for (CardItem* card : f.board()->findChildren<CardItem*>())
                if (card->isVisible() && card->height() < card->heightForWidth(card->width())) {
                    ++short_;
                }
        }
        QCOMPARE(short_, 0);
    }

    void cardModal()
    {
        BoardFixture f;
        f.openBoard({"카드"});
        CardItem* card = f.cardAt(0, 0);
        QVERIFY(!card->hasNotes());
        QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
        QTRY_VERIFY(f.modal());
        CardModal* modal = f.modal();
        QTRY_VERIFY(modal->isVisible());
        QCOMPARE(modal->width(), 720);
        QCOMPARE(modal->geometry().top(), 40);
        QCOMPARE(modal->titleField()->toPlainText(), QStringLiteral("카드"));
        QVERIFY(modal->findChild<QPushButton*>("cardAddIcon")->isVisible());
        QVERIFY(modal->blocks()->shownIds().isEmpty());
        QVERIFY(modal->findChild<QWidget*>("continueWriting")->isVisible());
        keepScreenshot(*f.window, QStringLiteral("card-modal-light"));

        // Esc closes it; Enter on a focused card opens it again.
        QTest::keyClick(modal->titleField(), Qt::Key_Escape);
        QTRY_VERIFY(!f.modal());
        card->setFocus(Qt::TabFocusReason);
        QTest::keyClick(card, Qt::Key_Return);
        QTRY_VERIFY(f.modal() && f.modal()->isVisible());
        modal = f.modal();

        // An emoji from the picker shows in the modal and on the card.
        modal->findChild<QPushButton*>("cardAddIcon")->click();
        QPushButton* tile = nullptr;
        QTRY_VERIFY((tile = f.window->findChild<QPushButton*>("iconTile")) && tile->isVisible());
        const QString emoji = tile->text();
        tile->click();
        QTRY_COMPARE(f.cardAt(0, 0)->emoji(), emoji);
        QTRY_VERIFY(modal->findChild<QToolButton*>("cardIcon")->isVisible());
        QCOMPARE(f.modal(), modal);

        // The title renames the card and its page as it is typed.
        modal->titleField()->setFocus();
        modal->titleField()->moveCursor(QTextCursor::End);
        typeText(modal->titleField(), QStringLiteral(" 이름"));
        const BlockModel stored = *findBlock(f.provider->store(), card->cardId());
        QCOMPARE(stored.text, QStringLiteral("카드 이름"));
        QCOMPARE(f.provider->store().pages.find(*stored.linkedPageId)->title, QStringLiteral("카드 이름"));
        QTRY_COMPARE(f.cardAt(0, 0)->title(), QStringLiteral("카드 이름"));

        // A block added in the modal gives the card its notes mark; "/" there opens the menu above.
        modal->findChild<QAbstractButton*>("continueWriting")->click();
        QTRY_COMPARE(modal->blocks()->shownIds().size(), 1);
        QTRY_VERIFY(f.cardAt(0, 0)->hasNotes());
        auto* view = qobject_cast<BlockView*>(modal->blocks()->item(modal->blocks()->shownIds()[0])->view());
        // The new block has the keyboard: keys typed after the click land in it.
        QTRY_COMPARE(QApplication::focusWidget(), view->field());
        typeText(QApplication::focusWidget(), QStringLiteral("/"));
        QTRY_VERIFY(modal->blocks()->slashMenu() && modal->blocks()->slashMenu()->isVisible());
        SlashMenuWidget* menu = modal->blocks()->slashMenu();
        const QObjectList stack = f.window->children();
        QVERIFY(stack.indexOf(menu) > stack.indexOf(modal->parentWidget()));
        QTest::keyClick(view->field(), Qt::Key_Escape);
        f.flush();

        // Deleted from elsewhere: the modal closes itself.
        deleteBoardCard(*f.provider, card->cardId());
        QTRY_VERIFY(!f.modal());
    }

    // In the card modal Ctrl+Z takes back the field's typing, then the workspace's steps, as on the
    // page behind: the block the click added, then a change on the board; redo brings it back.
    void undoAndRedoInTheCardModal()
    {
        BoardFixture f;
        f.openBoard({"카드", "둘"});
        QTest::mouseClick(f.cardAt(0, 0), Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
        QTRY_VERIFY(f.modal() && f.modal()->isVisible());
        CardModal* modal = f.modal();
        const QString contentPage = *findBlock(f.provider->store(), f.cardAt(0, 0)->cardId())->linkedPageId;
        modal->findChild<QAbstractButton*>("continueWriting")->click();
        QTRY_COMPARE(modal->blocks()->shownIds().size(), 1);
        QWidget* field = QApplication::focusWidget();
        QVERIFY(field && modal->isAncestorOf(field));
        typeText(field, QStringLiteral("abc"));
        QCOMPARE(f.provider->store().pages.find(contentPage)->blockIds.size(), 1);

        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(qobject_cast<QTextEdit*>(field)->toPlainText(), QString());
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(f.provider->store().pages.find(contentPage)->blockIds.isEmpty());
        QTRY_VERIFY(modal->blocks()->shownIds().isEmpty());
        QCOMPARE(f.modal(), modal);
        // The keyboard stays in the modal, where the next undo reaches the board behind it.
        QVERIFY(modal->isAncestorOf(QApplication::focusWidget()));
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(f.cardTitles(0), QStringList{"카드"});
        QCOMPARE(f.modal(), modal);
        f.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(f.cardTitles(0), (QStringList{"카드", "둘"}));
        f.key(Qt::Key_Y, Qt::ControlModifier);
        QTRY_COMPARE(f.provider->store().pages.find(contentPage)->blockIds.size(), 1);
        QTRY_COMPARE(modal->blocks()->shownIds().size(), 1);

        // An undo that shows another page, where what it brought back is, closes the modal.
        const QString other = createPage(*f.provider, PageType::note).id;
        f.provider->navigateToPage(f.boardId);
        updatePageTitle(*f.provider, other, QStringLiteral("다른 페이지"));
        QTest::mouseClick(f.cardAt(0, 0), Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
        QTRY_VERIFY(f.modal() && f.modal()->isVisible());
        f.modal()->titleField()->setFocus();
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(f.provider->currentPageId(), other);
        QTRY_VERIFY(!f.modal());
    }

    // The modal scrolls with the caret: typing at the end of a long card, in a block or in the title,
    // is seen as it is typed.
    void theCardModalKeepsTheCaretInView()
    {
        BoardFixture f;
        f.openBoard({"카드"});
        f.window->resize(1000, 600);
        const BlockModel card = *findBlock(f.provider->store(), f.cardAt(0, 0)->cardId());
        updateBoardCardTitle(*f.provider, card.id, QString(1500, QChar(u'가')));
        QString after;
        for (int i = 0; i < 60; ++i) {
            after = createBlock(*f.provider, *card.linkedPageId, after).id;
            updateBlockText(*f.provider, after, QStringLiteral("줄 %1").arg(i));
        }
        QTest::mouseClick(f.cardAt(0, 0), Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
        QTRY_VERIFY(f.modal() && f.modal()->isVisible());
        CardModal* modal = f.modal();
        QTRY_COMPARE(modal->blocks()->shownIds().size(), 60);
        f.flush();
        auto* scroll = modal->findChild<QScrollArea*>(QStringLiteral("cardModalScroll"));
        const auto caretVisible = [&](QWidget* w) {
            const QRect caret = w->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            return scroll->viewport()->rect().contains(w->mapTo(scroll->viewport(), caret.center()));
        };
        BlockItem* lastRow = modal->blocks()->revealBlock(modal->blocks()->shownIds().last());
        QVERIFY(lastRow);
        auto* last = qobject_cast<BlockView*>(lastRow->view())->field();
        scroll->verticalScrollBar()->setValue(0);
        f.flush();
        QVERIFY(!caretVisible(last));
        last->setFocus();
        last->moveCursor(QTextCursor::End);
        typeText(last, QStringLiteral("!"));
        QTRY_VERIFY(caretVisible(last));

        // Back at the end of the long title: it is shown as it is typed.
        BlockTextEdit* title = modal->titleField();
        title->setFocus();
        title->moveCursor(QTextCursor::End);
        typeText(title, QStringLiteral("끝"));
        QTRY_VERIFY(caretVisible(title));
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
    }

    // Every dialog of the board dims the whole window the same way, the sidebar included, also where
    // a wide dialog overlaps it.
    void oneDimmingForEveryDialog_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("card modal") << QStringLiteral("card");
        QTest::newRow("column deletion") << QStringLiteral("confirm");
        QTest::newRow("icon picker") << QStringLiteral("icons");
    }
    void oneDimmingForEveryDialog()
    {
        QFETCH(QString, dialog);
        BoardFixture f;
        f.openBoard({"하나"});
        f.window->resize(1000, 700);
        f.flush();
        QWidget* sidebar = f.find(QStringLiteral("sidebar"));
        QVERIFY(sidebar);
        const QPoint inSidebar = sidebar->mapTo(f.window.get(), QPoint(sidebar->width() / 2, sidebar->height() - 30));
        const QPoint inContent = f.column(2)->mapTo(f.window.get(), QPoint(130, f.column(2)->height() + 40));
        const QImage before = f.window->grab().toImage();
        if (dialog == QLatin1String("card"))
            showCardModal(f.board(), *f.provider, f.column(0)->cardIds()[0]);
        else if (dialog == QLatin1String("confirm"))
            f.column(0)->deleteButton()->click();
        else
            showIconPicker(f.board(), [](const QString&) {});
        f.flush();
        QTRY_VERIFY(f.find(QStringLiteral("modalBarrier")));
        QCOMPARE(f.find(QStringLiteral("modalBarrier"))->geometry(), f.window->rect());
        const QImage after = f.window->grab().toImage();
        // What is left of each place's lightness under the barrier.
        const auto kept = [&](QPoint at) {
            return after.pixelColor(at).lightnessF() / std::max(0.01f, before.pixelColor(at).lightnessF());
        };
        QVERIFY(kept(inContent) < 0.9);
        QVERIFY2(qAbs(kept(inSidebar) - kept(inContent)) < 0.05,
                 qPrintable(QStringLiteral("%1 %2").arg(kept(inSidebar)).arg(kept(inContent))));
    }

    void dropLineScreenshots_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("light") << QStringLiteral("light");
        QTest::newRow("dark") << QStringLiteral("dark");
    }
    // A drag in the middle of a 100-card column at 1440×900, with its line.
    void dropLineScreenshots()
    {
        if (qEnvironmentVariableIsEmpty("ONDREL_SCREENSHOTS"))
            QSKIP("screenshots are kept only when ONDREL_SCREENSHOTS names a folder");
        QFETCH(QString, theme);
        BoardFixture f;
        f.start(theme);
        f.window->resize(1440, 900);
        f.boardId = createPage(*f.provider, PageType::board).id;
        const QString first = getBoardColumns(f.provider->store(), f.boardId).first().id;
        for (int i = 0; i < 100; ++i)
            createBoardCard(*f.provider, f.boardId, first, QStringLiteral("카드 %1 — 회의 준비와 자료 정리").arg(i));
        QTRY_VERIFY(f.board());
        QTRY_VERIFY(f.cardAt(0, 99));
        f.flush();
        f.board()->scrollArea()->ensureWidgetVisible(f.cardAt(0, 50), 0, 300);
        f.flush();
        QWidget* row = f.board()->findChild<QWidget*>("boardRow");
        f.drag(f.cardAt(0, 45), f.cardAt(0, 50)->mapTo(row, QPoint(120, 6)), true);
        f.flush();
        keepScreenshot(*f.window, QStringLiteral("board-drop-line-") + theme);
        f.board()->cancelDrag();
    }

    void screenshotsInBothThemes()
    {
        if (qEnvironmentVariableIsEmpty("ONDREL_SCREENSHOTS"))
            QSKIP("screenshots are kept only when ONDREL_SCREENSHOTS names a folder");
        BoardFixture f;
        f.start(QStringLiteral("dark"));
        f.window->resize(1200, 780);
        f.boardId = createPage(*f.provider, PageType::board).id;
        const auto columns = getBoardColumns(f.provider->store(), f.boardId);
        for (int i = 0; i < 12; ++i) {
            const BlockModel c = createBoardCard(*f.provider, f.boardId, columns[i % 3].id,
                                                 QStringLiteral("카드 %1 — 회의 준비와 자료 정리").arg(i));
            if (i % 4 == 0)
                updateBoardCardEmoji(*f.provider, c.id, QStringLiteral("🚀"));
            if (i % 3 == 1)
                createBlock(*f.provider, *c.linkedPageId);
        }
        QTRY_VERIFY(f.board());
        QTRY_COMPARE(f.column(0)->cardIds().size(), 4);
        f.flush();
        f.drag(f.cardAt(1, 1), f.inColumn(2), true);
        QTRY_COMPARE(f.cardAt(1, 1)->height(), 4 + 44);
        keepScreenshot(*f.window, QStringLiteral("board-drag-dark"));
        QTest::mouseRelease(f.cardAt(1, 1), Qt::LeftButton);
        f.flush();
        showCardModal(f.board(), *f.provider, f.column(0)->cardIds()[1]);
        QTRY_VERIFY(f.modal() && f.modal()->isVisible());
        keepScreenshot(*f.window, QStringLiteral("card-modal-dark"));
    }
};

QTEST_MAIN(TestBoard)
#include "test_board.moc"
