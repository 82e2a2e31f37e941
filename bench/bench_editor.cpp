// Opens note pages of 10, 1,000 and 10,000 blocks in the real editor and times opening, scrolling and
// typing, the long pages against the short one and the keystroke against a bare QTextEdit.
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
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

using namespace ondrel;
using ondrel::bench::settle;

namespace {

// The UI thread's CPU time in milliseconds: on a loaded machine a step's wall time also holds the
// time the thread waited for a core.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    WorkspaceStore s = StorageService::createDefault();
    const BlockType kinds[] = {BlockType::text, BlockType::heading2, BlockType::todo, BlockType::bullet,
                               BlockType::quote};
    // Note pages of 10, 1,000 and 10,000 blocks: the short one is what the long ones are held against.
    auto notePage = [&](int blockCount) {
        PageModel page = PageModel::create(QStringLiteral("블록 %1개").arg(blockCount));
        for (int i = 0; i < blockCount; ++i) {
            BlockModel b = BlockModel::create(page.id, kinds[i % 5]);
            b.text =
                QStringLiteral("블록 %1 — 회의 내용과 다음 일정을 정리합니다. Meeting notes and next steps.").arg(i);
            if (i % 7 == 3)
                b.text = b.text.repeated(4); // a paragraph of a few lines
            page.blockIds << b.id;
            s.blocks.insertOrAssign(b.id, b.toJson());
        }
        s.rootPageIds << page.id;
        const QString id = page.id;
        s.pages.insertOrAssign(id, std::move(page));
        return id;
    };
    const QString bigId = notePage(1000);
    const QString shortId = notePage(10);
    const QString hugeId = notePage(10000);
    // Two thousand more pages in the tree, as a large workspace has.
    for (int i = 0; i < 2000; ++i) {
        PageModel p = PageModel::create(QStringLiteral("페이지 %1").arg(i));
        p.icon = PageIcon::emoji(QStringLiteral("📄"));
        s.rootPageIds << p.id;
        const QString id = p.id;
        s.pages.insertOrAssign(id, std::move(p));
    }
    // A page 2,000 levels down, for its breadcrumb.
    QString deepId;
    for (int i = 0; i < 2000; ++i) {
        PageModel p = PageModel::create(QStringLiteral("깊이 %1").arg(i + 1));
        if (deepId.isEmpty()) {
            s.rootPageIds << p.id;
        } else {
            p.parentId = deepId;
            s.pages.find(deepId)->children << p.id;
        }
        deepId = p.id;
        s.pages.insertOrAssign(deepId, std::move(p));
    }
    const std::string text = encodeWorkspace(s);

    bench::LoadedApp loaded(text, QSize(1200, 800));
    WorkspaceProvider& provider = loaded.provider;
    AppWindow& window = loaded.window;

    EditorScreen* editor = window.mainScreen()->editor();
    // ONDREL_BENCH_ONLY=board times the board alone, =scroll the long page's scrolling alone (for a
    // profiler).
    const QString only = qEnvironmentVariable("ONDREL_BENCH_ONLY");
    const bool editorToo = only != QLatin1String("board");
    const bool scrollOnly = only == QLatin1String("scroll");
    if (editorToo) {
        std::printf("\n== editor: note pages of 10, 1,000 and 10,000 blocks ==\n");
        BlockEditorWidget* blocks = editor->blockEditor();
        const auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };

        // Opening from another page: to the first screen painted, and to the editor having nothing
        // more to build (it makes no rows later on its own).
        struct Open
        {
            double firstScreen;
            double built;
        };
        const auto open = [&](const QString& pageId, int runs) {
            std::vector<double> firsts;
            std::vector<double> builts;
            for (int i = 0; i < runs; ++i) {
                provider.navigateToPage(provider.store().rootPageIds[0]);
                settle();
                QElapsedTimer t;
                t.start();
                provider.navigateToPage(pageId);
                settle();
                window.grab();
                firsts.push_back(t.nsecsElapsed() / 1e6);
                while (blocks->isBuilding())
                    QApplication::processEvents();
                settle();
                builts.push_back(t.nsecsElapsed() / 1e6);
            }
            return Open{median(firsts), median(builts)};
        };
        const Open small = scrollOnly ? Open{1, 1} : open(shortId, 7);
        const Open thousand = scrollOnly ? Open{1, 1} : open(bigId, 5);
        const Open tenThousand = scrollOnly ? Open{1, 1} : open(hugeId, 3);
        std::printf(
            "open, first screen painted:  10: %7.2f ms   1,000: %7.2f ms (%5.2fx)   10,000: %7.2f ms (%5.2fx)\n",
            small.firstScreen, thousand.firstScreen, thousand.firstScreen / small.firstScreen, tenThousand.firstScreen,
            tenThousand.firstScreen / small.firstScreen);
        std::printf(
            "open, nothing left to build: 10: %7.2f ms   1,000: %7.2f ms (%5.2fx)   10,000: %7.2f ms (%5.2fx)\n",
            small.built, thousand.built, thousand.built / small.built, tenThousand.built,
            tenThousand.built / small.built);
        if (!scrollOnly) {
            const Open deep = open(deepId, 5);
            std::printf("open a page 2,000 levels deep (its breadcrumb), first screen painted: %7.2f ms (%5.2fx the "
                        "10-block page)\n",
                        deep.firstScreen, deep.firstScreen / small.firstScreen);
        }

        // Scrolling the 10,000-block page: wheel steps (120 px) from the top for 400 steps and from the
        // middle, then jumps of the scroll bar across the page. A step is timed to its frame painted
        // (what the pointer waits for); the rows the editor then makes around the screen on idle turns
        // are timed apart, as is the longest such turn. The same frame of the 10-block page is what a
        // step is held against.
        {
            struct Step
            {
                double frame;
                double idle;
                double frameCpu;
            };
            const auto stepOn = [&](QScrollArea* scroll, int to) {
                QScrollBar* bar = scroll->verticalScrollBar();
                QElapsedTimer t;
                t.start();
                const double cpu = threadCpuMs();
                bar->setValue(to);
                scroll->viewport()->repaint();
                const double frame = t.nsecsElapsed() / 1e6;
                const double frameCpu = threadCpuMs() - cpu;
                t.restart();
                settle();
                while (blocks->isBuilding())
                    QApplication::processEvents();
                return Step{frame, t.nsecsElapsed() / 1e6, frameCpu};
            };
            auto* scroll = editor->findChild<QScrollArea*>(QStringLiteral("noteScroll"));
            QScrollBar* bar = scroll->verticalScrollBar();
            provider.navigateToPage(shortId);
            settle();
            std::vector<double> shortFrames;
            for (int i = 0; i < 50; ++i)
                shortFrames.push_back(stepOn(scroll, i % 2 ? 0 : 120).frame);
            const double shortFrame = median(shortFrames);

            provider.navigateToPage(hugeId);
            settle();
            while (blocks->isBuilding())
                QApplication::processEvents();
            // The longest single idle turn, over all the steps.
            double longestTurn = 0;
            const auto step = [&](int to) {
                const Step s = stepOn(scroll, to);
                return s;
            };
            std::vector<double> wheel;
            std::vector<double> wheelCpu;
            std::vector<double> wheelIdle;
            for (int start : {0, bar->maximum() / 2}) {
                step(start);
                for (int i = 0; i < 400 && bar->value() < bar->maximum(); ++i) {
                    const Step s = step(bar->value() + 120);
                    wheel.push_back(s.frame);
                    wheelCpu.push_back(s.frameCpu);
                    wheelIdle.push_back(s.idle);
                }
            }
            std::vector<double> jumps;
            std::vector<double> jumpCpu;
            std::vector<double> jumpPlaceCpu; // of it, the rows made and placed before the paint
            std::vector<double> jumpIdle;
            // Twice over the same twenty places: the second time the texts there were laid out before.
            const int jumpCount = scrollOnly ? 200 : 40;
            for (int i = 1; i <= jumpCount; ++i) {
                const int to = static_cast<int>(qint64(bar->maximum()) * ((i * 7) % 20) / 19);
                QElapsedTimer t;
                t.start();
                const double cpu = threadCpuMs();
                bar->setValue(to);
                const double placed = threadCpuMs();
                scroll->viewport()->repaint();
                jumps.push_back(t.nsecsElapsed() / 1e6);
                jumpCpu.push_back(threadCpuMs() - cpu);
                jumpPlaceCpu.push_back(placed - cpu);
                t.restart();
                double idleTotal = 0;
                do {
                    QElapsedTimer turn;
                    turn.start();
                    QApplication::processEvents();
                    longestTurn = std::max(longestTurn, turn.nsecsElapsed() / 1e6);
                    idleTotal = t.nsecsElapsed() / 1e6;
                } while (blocks->isBuilding());
                settle();
                jumpIdle.push_back(idleTotal);
            }
            std::printf("scroll, 10,000 blocks, page %d px; a frame of the 10-block page %6.3f ms:\n",
                        scroll->widget()->height(), shortFrame);
            std::printf("  wheel step, painted:      %7.3f ms median (%5.2fx the short page, %4.2f of 16 ms), "
                        "%7.3f ms max (%zu steps), CPU %6.3f ms median; then idle rows %6.3f ms median\n",
                        median(wheel), median(wheel) / shortFrame, median(wheel) / 16,
                        *std::max_element(wheel.begin(), wheel.end()), wheel.size(), median(wheelCpu),
                        median(wheelIdle));
            // The first twenty jumps land on texts never laid out; the rest on texts laid out before.
            const std::vector<double> fresh(jumps.begin(), jumps.begin() + 20);
            const std::vector<double> freshCpu(jumpCpu.begin(), jumpCpu.begin() + 20);
            const std::vector<double> freshPlaceCpu(jumpPlaceCpu.begin(), jumpPlaceCpu.begin() + 20);
            const std::vector<double> again(jumps.begin() + 20, jumps.end());
            const std::vector<double> againCpu(jumpCpu.begin() + 20, jumpCpu.end());
            std::printf("  scroll bar jump, painted: %7.3f ms median (%5.2fx the short page, %4.2f of 16 ms), "
                        "%7.3f ms max (20 jumps), CPU %6.3f ms median (making rows %6.3f); then idle rows "
                        "%6.3f ms median, longest idle turn %6.3f ms\n",
                        median(fresh), median(fresh) / shortFrame, median(fresh) / 16,
                        *std::max_element(fresh.begin(), fresh.end()), median(freshCpu), median(freshPlaceCpu),
                        median(jumpIdle), longestTurn);
            std::printf("  jump back to places seen: %7.3f ms median (%4.2f of 16 ms), %7.3f ms max (%zu jumps), "
                        "CPU %6.3f ms median\n",
                        median(again), median(again) / 16, *std::max_element(again.begin(), again.end()), again.size(),
                        median(againCpu));
            step(0);
        }
        if (scrollOnly) {
            provider.dispose();
            return 0;
        }

        // A keystroke in a block against one in a bare QTextEdit of the same text, font and width: the
        // key, the document write and one repaint.
        const auto typeInto = [&](QWidget* field) {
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
            return median(keys);
        };
        provider.navigateToPage(bigId);
        settle();
        while (blocks->isBuilding())
            QApplication::processEvents();
        const QString middle = blocks->shownIds()[500];
        blocks->revealBlock(middle);
        settle();
        auto* view = qobject_cast<BlockView*>(blocks->item(middle)->view());
        BlockTextEdit* field = view->field();
        QTextEdit bare;
        bare.setFont(field->font());
        bare.setPlainText(field->toPlainText());
        bare.resize(field->width(), 200);
        bare.show();
        settle();
        const double bareKey = typeInto(&bare);
        bare.hide();
        window.activateWindow();
        const double blockKey = typeInto(field);
        std::printf("keystroke: in a block of the 1,000-block page %6.3f ms, bare QTextEdit %6.3f ms (%4.2fx)\n",
                    blockKey, bareKey, blockKey / bareKey);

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
