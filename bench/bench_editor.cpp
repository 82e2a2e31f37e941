// Opens a note page of 1,000 blocks in the real editor and times opening it and typing into it.
#include "bench.h"

#include "app_bench.h"
#include "app_window.h"
#include "board/board_column.h"
#include "board/board_content_widget.h"
#include "board/card_modal.h"
#include "core/models/block_model.h"
#include "core/operations/block_operations.h"
#include "core/operations/board_operations.h"
#include "core/operations/page_operations.h"
#include "core/providers/workspace_provider.h"
#include "note/block_editor_widget.h"
#include "note/block_text_edit.h"
#include "note/block_views.h"
#include "screens/editor_screen.h"
#include "screens/main_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace ondrel;
using ondrel::bench::settle;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    WorkspaceStore s = StorageService::createDefault();
    PageModel big = PageModel::create(QStringLiteral("천 개의 블록"));
    const BlockType kinds[] = {BlockType::text, BlockType::heading2, BlockType::todo, BlockType::bullet,
                               BlockType::quote};
    for (int i = 0; i < 1000; ++i) {
        BlockModel b = BlockModel::create(big.id, kinds[i % 5]);
        b.text = QStringLiteral("블록 %1 — 회의 내용과 다음 일정을 정리합니다. Meeting notes and next steps.").arg(i);
        big.blockIds << b.id;
        s.blocks.insertOrAssign(b.id, b.toJson());
    }
    s.rootPageIds << big.id;
    // Two thousand more pages in the tree, as a large workspace has.
    for (int i = 0; i < 2000; ++i) {
        PageModel p = PageModel::create(QStringLiteral("페이지 %1").arg(i));
        p.icon = PageIcon::emoji(QStringLiteral("📄"));
        s.rootPageIds << p.id;
        const QString id = p.id;
        s.pages.insertOrAssign(id, std::move(p));
    }
    const QString bigId = big.id;
    s.pages.insertOrAssign(bigId, big);
    const std::string text = encodeWorkspace(s);

    bench::LoadedApp loaded(text, QSize(1200, 800));
    WorkspaceProvider& provider = loaded.provider;
    AppWindow& window = loaded.window;

    EditorScreen* editor = window.mainScreen()->editor();
    // ONDREL_BENCH_ONLY=board times the board alone (for a profiler).
    const bool editorToo = qEnvironmentVariable("ONDREL_BENCH_ONLY") != QLatin1String("board");
    if (editorToo) {
        std::printf("\n== editor: a note page of 1,000 blocks ==\n");

        // Opening: from the click to a laid-out, painted editor.
        BlockEditorWidget* blocks = editor->blockEditor();
        std::vector<double> opens;
        std::vector<double> completes;
        for (int i = 0; i < 5; ++i) {
            provider.navigateToPage(provider.store().rootPageIds[0]);
            settle();
            QElapsedTimer t;
            t.start();
            provider.navigateToPage(bigId);
            settle();
            window.grab();
            opens.push_back(t.nsecsElapsed() / 1e6); // the first screenful is on screen
            while (blocks->item(blocks->shownIds().last()) == nullptr)
                QApplication::processEvents();
            settle();
            completes.push_back(t.nsecsElapsed() / 1e6);
        }
        std::sort(opens.begin(), opens.end());
        std::sort(completes.begin(), completes.end());
        std::printf("open, first screenful painted:    %8.2f ms median, %8.2f ms worst\n", opens[opens.size() / 2],
                    opens.back());
        std::printf("open, all 1,000 rows made:        %8.2f ms median (the loop stays free between batches)\n",
                    completes[completes.size() / 2]);

        if (qEnvironmentVariableIsSet("ONDREL_BENCH_DETAIL")) {
            provider.navigateToPage(provider.store().rootPageIds[0]);
            settle();
            QElapsedTimer t;
            t.start();
            blocks->setPageId(bigId);
            const double build = t.nsecsElapsed() / 1e6;
            QApplication::processEvents();
            const double events = t.nsecsElapsed() / 1e6;
            window.grab();
            std::printf("  detail: 60 rows built %.1f ms, events %.1f ms, painted %.1f ms\n", build, events,
                        t.nsecsElapsed() / 1e6);
            provider.navigateToPage(bigId);
            while (blocks->item(blocks->shownIds().last()) == nullptr)
                QApplication::processEvents();
            settle();
        }

        // Scrolling the whole page from top to bottom, a wheel step (120 px) at a time, each step painted.
        {
            auto* scroll = editor->findChild<QScrollArea*>(QStringLiteral("noteScroll"));
            QScrollBar* bar = scroll->verticalScrollBar();
            bar->setValue(0);
            settle();
            std::vector<double> steps;
            QElapsedTimer whole;
            whole.start();
            while (bar->value() < bar->maximum()) {
                QElapsedTimer t;
                t.start();
                bar->setValue(bar->value() + 120);
                scroll->viewport()->repaint();
                settle();
                steps.push_back(t.nsecsElapsed() / 1e6);
            }
            const double total = whole.nsecsElapsed() / 1e6;
            std::sort(steps.begin(), steps.end());
            std::printf("scroll step (120 px, painted):    %8.3f ms median, %8.3f ms p95; %zu steps, page %d px, "
                        "top to bottom %.0f ms\n",
                        steps[steps.size() / 2], steps[steps.size() * 95 / 100], steps.size(),
                        scroll->widget()->height(), total);
            bar->setValue(0);
            settle();
        }

        // A keystroke in the middle of the page: the key, the document write and one repaint.
        auto* view = qobject_cast<BlockView*>(blocks->item(blocks->shownIds()[500])->view());
        BlockTextEdit* field = view->field();
        field->setFocus();
        settle();
        std::vector<double> keys;
        for (int i = 0; i < 200; ++i) {
            QElapsedTimer t;
            t.start();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(field, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(field, &release);
            field->repaint();
            settle();
            keys.push_back(t.nsecsElapsed() / 1e6);
        }
        std::sort(keys.begin(), keys.end());
        std::printf("keystroke:                        %8.3f ms median, %8.3f ms p95\n", keys[keys.size() / 2],
                    keys[keys.size() * 95 / 100]);

        // A notification while the page is open (as every save makes): one refresh of the whole editor.
        std::vector<double> refreshes;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer t;
            t.start();
            blocks->refresh();
            settle();
            refreshes.push_back(t.nsecsElapsed() / 1e6);
        }
        std::sort(refreshes.begin(), refreshes.end());
        std::printf("refresh after a notification:     %8.2f ms median\n", refreshes[refreshes.size() / 2]);
        // Typing a page title notifies on every key: the sidebar (2,000 rows) and the editor follow.
        std::vector<double> titles;
        BlockTextEdit* title = editor->titleField();
        title->setFocus();
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer t;
            t.start();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
            QApplication::sendEvent(title, &press);
            settle();
            titles.push_back(t.nsecsElapsed() / 1e6);
        }
        std::sort(titles.begin(), titles.end());
        std::printf("title keystroke, 2,000-page tree: %8.2f ms median\n", titles[titles.size() / 2]);

        // A save announces itself twice (started, finished); the views show the saving state.
        std::vector<double> saves;
        for (int i = 0; i < 10; ++i) {
            QElapsedTimer t;
            t.start();
            provider.saveNow();
            while (provider.isSaving())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            settle();
            saves.push_back(t.nsecsElapsed() / 1e6);
        }
        std::sort(saves.begin(), saves.end());
        std::printf("save (write and views), 3,000 pages: %6.2f ms median\n", saves[saves.size() / 2]);

        // A new page changes the tree's shape: the sidebar lays out its rows again.
        std::vector<double> creates;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            createPage(provider, PageType::note);
            settle();
            creates.push_back(t.nsecsElapsed() / 1e6);
        }
        std::sort(creates.begin(), creates.end());
        std::printf("new page, 2,000-page tree:        %8.2f ms median\n", creates[creates.size() / 2]);
    }

    // A board of 10 columns of 100 cards, half of them with notes, beside the 2,000-page tree.
    std::printf("\n== board: 10 columns x 100 cards ==\n");
    const QString boardId = createPage(provider, PageType::board).id;
    while (getBoardColumns(provider.store(), boardId).size() < 10)
        createBoardColumn(provider, boardId);
    const QList<BlockModel> columns = getBoardColumns(provider.store(), boardId);
    for (const BlockModel& column : columns)
        for (int i = 0; i < 100; ++i) {
            const BlockModel card =
                createBoardCard(provider, boardId, column.id, QStringLiteral("카드 %1 — 다음 주 회의 준비").arg(i));
            if (i % 2 == 0)
                updateBlockText(provider, createBlock(provider, *card.linkedPageId).id, QStringLiteral("메모"));
        }
    settle();
    // From a short page: what the board costs, not what closing a long page does.
    std::vector<double> boardOpens;
    for (int i = 0; i < 5; ++i) {
        provider.navigateToPage(provider.store().rootPageIds[1]);
        settle();
        QElapsedTimer t;
        t.start();
        provider.navigateToPage(boardId);
        settle();
        window.grab();
        boardOpens.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(boardOpens.begin(), boardOpens.end());
    std::printf("open, first screen painted:       %8.2f ms median, %8.2f ms worst\n",
                boardOpens[boardOpens.size() / 2], boardOpens.back());

    // From the 1,000-block page: the long page goes as the board comes.
    std::vector<double> boardOpensFromLong;
    for (int i = 0; i < 5; ++i) {
        provider.navigateToPage(bigId);
        settle();
        QElapsedTimer t;
        t.start();
        provider.navigateToPage(boardId);
        settle();
        window.grab();
        boardOpensFromLong.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(boardOpensFromLong.begin(), boardOpensFromLong.end());
    std::printf("open, from the 1,000-block page:  %8.2f ms median, %8.2f ms worst\n",
                boardOpensFromLong[boardOpensFromLong.size() / 2], boardOpensFromLong.back());

    auto* boardView = qobject_cast<BoardContentWidget*>(editor->pageView());
    const QString openCard = getColumnCards(provider.store(), columns[0].id)[0].id;
    CardModal* modal = showCardModal(boardView, provider, openCard);
    settle();
    modal->titleField()->setFocus();
    settle();
    std::vector<double> modalKeys;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
        QApplication::sendEvent(modal->titleField(), &press);
        settle(); // runs the refreshes and paints what they changed
        modalKeys.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(modalKeys.begin(), modalKeys.end());
    std::printf("card modal title keystroke:       %8.2f ms median (the board behind follows)\n",
                modalKeys[modalKeys.size() / 2]);
    modal->close();
    settle();

    if (qEnvironmentVariableIsSet("ONDREL_BENCH_DETAIL")) {
        QElapsedTimer t;
        t.start();
        boardView->refresh();
        const double r = t.nsecsElapsed() / 1e6;
        settle();
        const double s1 = t.nsecsElapsed() / 1e6;
        window.repaint();
        const double p1 = t.nsecsElapsed() / 1e6;
        updateBoardCardTitle(provider, openCard, QStringLiteral("x"));
        const double u = t.nsecsElapsed() / 1e6;
        std::printf("  detail: board refresh %.1f, events %.1f, whole repaint %.1f, title operation %.1f ms\n", r,
                    s1 - r, p1 - s1, u - p1);
    }
    std::vector<double> moves;
    for (int i = 0; i < 10; ++i) {
        const QString card = getColumnCards(provider.store(), columns[1].id)[0].id;
        QElapsedTimer t;
        t.start();
        moveCard(provider, card, columns[2].id, 0);
        settle();
        moves.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(moves.begin(), moves.end());
    std::printf("move a card between columns:      %8.2f ms median\n", moves[moves.size() / 2]);

    provider.dispose();
    return 0;
}
