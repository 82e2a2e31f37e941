// What the undo history costs: a keystroke and the common operations on a 100,000-block workspace,
// with the history recording and without, and the memory the history holds after many steps.

#include "app_bench.h"
#include "app_window.h"
#include "core/design/design_element.h"
#include "core/operations/block_operations.h"
#include "core/operations/canvas_operations.h"
#include "core/operations/page_operations.h"
#include "core/providers/workspace_provider.h"
#include "core/search/canvas_search_text.h"
#include "memory_store.h"
#include "note/block_editor_widget.h"
#include "note/block_text_edit.h"
#include "note/block_views.h"
#include "screens/editor_screen.h"
#include "screens/main_screen.h"
#include "workspace_generator.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <memory>
#include <vector>

using namespace ondrel;

namespace {

// Builds a provider whose storage holds the given encoded workspace and waits until it has loaded.
// Each case and each memory run calls this for a fresh 100,000-block state, so no step or history
// left by an earlier case weighs on the next.
std::unique_ptr<WorkspaceProvider> loaded(const std::string& text)
{
    auto provider = std::make_unique<WorkspaceProvider>(bench::storageHolding(text));
    bench::loadAndWait(*provider);
    return provider;
}

// Resident set size of this process in KiB: the second field of /proc/self/statm counts resident
// pages, and each is taken as 4 KiB. Returns -1 when the file cannot be opened or has fewer than
// two fields. Only differences of two readings are printed.
long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> parts = statm.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : -1;
}

// One timed operation: its label, its count, and the step itself. compare calls the step 2×count
// times, count with history off and count with it on. The step receives the call's index so it can
// vary its target or alternate between two actions.
struct Case
{
    const char* name;
    int count;
    std::function<void(WorkspaceProvider&, int)> step;
};

} // namespace

int main(int argc, char** argv)
{
    // Offscreen unless the caller chose a platform, so the window bench also runs with no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Encoded once; every provider below decodes its own copy from this text.
    const std::string text = encodeWorkspace(bench::generateWorkspace(100000));
    std::printf("undo history over 100,000 blocks (2,000 pages of 50), median of each step\n");

    // Spreads steps over the root pages: index i picks root page (i*7) modulo their count.
    // Consecutive steps land on pages 0, 7, 14, … rather than hammering one page.
    auto pageOf = [](WorkspaceProvider& p, int i) {
        return p.store().rootPageIds[(i * 7) % p.store().rootPageIds.size()];
    };
    const std::vector<Case> cases = {
        {"keystroke (one burst)", 4000,
         [](WorkspaceProvider& p, int i) {
             // Always the fourth block of the first root page, so every edit of this case falls on
             // one field, unlike the next case.
             const QString& id = p.store().pages.find(p.store().rootPageIds[0])->blockIds[3];
             updateBlockText(p, id, QStringLiteral("회의 메모 ").repeated(4) + QString::number(i));
         }},
        {"keystroke (each a step)", 4000,
         [](WorkspaceProvider& p, int i) {
             // A different field each time: every keystroke starts a step.
             const PageModel* page = p.store().pages.find(p.store().rootPageIds[i % 2000]);
             // Page and block both follow i: with 2,000 root pages, i=2051 edits block 1 of page
             // 51.
             updateBlockText(p, page->blockIds[i % 50], QStringLiteral("회의 메모 ") + QString::number(i));
         }},
        {"check a to-do", 4000,
         [pageOf](WorkspaceProvider& p, int i) { toggleTodo(p, p.store().pages.find(pageOf(p, i))->blockIds[5]); }},
        {"add or delete a block", 4000,
         [pageOf](WorkspaceProvider& p, int i) {
             // i/2 gives the even and the odd index of a pair the same page: i=6 creates next to
             // blockIds[10] and i=7 deletes blockIds[11] on pageOf(3).
             const PageModel* page = p.store().pages.find(pageOf(p, i / 2));
             if (i % 2)
                 deleteBlock(p, page->blockIds[11]);
             else
                 createBlock(p, page->id, page->blockIds[10]);
         }},
        {"move a block", 4000, [pageOf](WorkspaceProvider& p, int i) { reorderBlocks(p, pageOf(p, i), 0, 40); }},
        {"rename a page", 4000,
         [pageOf](WorkspaceProvider& p, int i) {
             // Alternates between two icons, so every call changes the stored value.
             updatePageIcon(p, pageOf(p, i), i % 2 ? QStringLiteral("🌱") : QStringLiteral("📄"));
         }},
        {"archive and restore", 2000,
         [pageOf](WorkspaceProvider& p, int i) {
             // i/2 keeps an archive (even i) and the following restore (odd i) on the same page.
             const QString id = pageOf(p, i / 2);
             i % 2 ? restorePage(p, id) : archivePage(p, id);
         }},
    };

    // On and off take turns, step by step, so both see the same machine.
    auto compare = [](const char* name, int count, const std::function<void(int)>& step,
                      const std::function<void(bool)>& record) {
        // Indexed by the bool: times[0] with history off, times[1] with it on.
        std::vector<double> times[2];
        // Off, on, on, off: a step that alternates (archive, restore) is timed both ways either way.
        for (int i = 0; i < 2 * count; ++i) {
            // i%4 gives off, on, on, off. Over 8,000 calls each mode gets exactly 4,000 samples.
            const bool on = i % 4 == 1 || i % 4 == 2;
            // Switched before the clock starts, so the switch itself is not timed.
            record(on);
            const auto start = std::chrono::steady_clock::now();
            step(i);
            const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
            times[on].push_back(took.count());
        }
        double median[2];
        for (int on = 0; on < 2; ++on) {
            auto& t = times[on];
            // Only the middle element is put in place. For an even count this is the upper median,
            // index 2,000 of 4,000.
            std::nth_element(t.begin(), t.begin() + static_cast<long>(t.size() / 2), t.end());
            median[on] = t[t.size() / 2];
        }
        // The last column is the change with history on relative to off: 10 µs off and 12 µs on
        // prints +20.0%.
        std::printf("%-30s | %9.2f µs %9.2f µs %+7.1f%%\n", name, median[0], median[1],
                    100.0 * (median[1] - median[0]) / median[0]);
    };

    std::printf("\nthe operation alone (no view listening)\n");
    std::printf("%-30s | %12s %12s %8s\n", "step", "no history", "history", "added");
    for (const Case& c : cases) {
        // A new provider per case, so the history one case built does not slow the next.
        auto provider = loaded(text);
        compare(
            c.name, c.count, [&](int i) { c.step(*provider, i); }, [&](bool on) { provider->setRecordingHistory(on); });
    }

    // The same in the app, with the window open on a page of the workspace: what a person waits for.
    std::printf("\nin the app, 1200x800, a page of 50 blocks open, 2,000 pages in the sidebar\n");
    std::printf("%-30s | %12s %12s %8s\n", "step", "no history", "history", "added");
    {
        bench::LoadedApp app(text, QSize(1200, 800));
        WorkspaceProvider& provider = app.provider;
        const QString pageId = provider.store().rootPageIds[0];
        // The page is opened and settled before any timing, so layout of the first view is not
        // counted in a step.
        provider.navigateToPage(pageId);
        bench::settle();
        auto record = [&](bool on) { provider.setRecordingHistory(on); };
        BlockEditorWidget* blocks = app.window.mainScreen()->editor()->blockEditor();
        // Takes the text field of the 26th shown block; key events go to it through the focus set
        // below.
        auto* view = qobject_cast<BlockView*>(blocks->item(blocks->shownIds()[25])->view());
        BlockTextEdit* field = view->field();
        field->setFocus();
        bench::settle();
        compare(
            "keystroke", 400,
            [&](int) {
                // sendEvent delivers synchronously. The press and release go through the field's
                // own key handling, so the text change reaches the provider as typing would.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                QApplication::sendEvent(field, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                QApplication::sendEvent(field, &release);
                // Forces the paint now, inside the timed step, instead of leaving it to a later
                // event turn.
                field->repaint();
                bench::settle();
            },
            record);
        app.window.mainScreen()->setFocus();
        const QString todo = provider.store().pages.find(pageId)->blockIds[30];
        // Turns block 30 into a to-do first, so toggleTodo below acts on a to-do.
        convertBlockType(provider, todo, BlockType::todo);
        bench::settle();
        compare(
            "check a to-do", 200,
            [&](int) {
                toggleTodo(provider, todo);
                bench::settle();
            },
            record);
        compare(
            "add or delete a block", 100,
            [&](int i) {
                // Block ids are read again at each step because the previous step changed the
                // page's list.
                if (i % 2)
                    deleteBlock(provider, provider.store().pages.find(pageId)->blockIds[11]);
                else
                    createBlock(provider, pageId, provider.store().pages.find(pageId)->blockIds[10]);
                bench::settle();
            },
            record);
        // A page other than the open one, archived and restored while the editor shows page 0.
        const QString other = provider.store().rootPageIds[5];
        compare(
            "archive or restore a page", 40,
            [&](int i) {
                i % 2 ? restorePage(provider, other) : archivePage(provider, other);
                bench::settle();
            },
            record);
    }

    // Memory: 20,000 mixed steps, against the same without history.
    std::printf("\n%-26s | %10s %10s\n", "after 20,000 steps", "resident", "history");
    // on=0 is the run without history, on=1 the run with it.
    for (int on = 0; on < 2; ++on) {
        auto provider = loaded(text);
        provider->setRecordingHistory(on == 1);
        const long before = residentKiB();
        // 1 + i%6 cycles through cases 1 to 6 and leaves out the one-burst keystroke; i=7 runs
        // case 2, checking a to-do.
        for (int i = 0; i < 20000; ++i)
            cases[static_cast<size_t>(1 + i % 6)].step(*provider, i);
        // Resident growth of the whole process, beside the weight the history reports and its
        // number of undo steps.
        std::printf("%-26s | %+7ld KiB %7lld KiB (%lld steps)\n", on ? "history" : "no history", residentKiB() - before,
                    static_cast<long long>(provider->history().weight() / 1024),
                    static_cast<long long>(provider->history().undoCount()));
    }

    // A drawing that grows: each shape drawn on a canvas of 5,000 is a step keeping the canvas text
    // before it (about 1 MB), with what a view, a save and a search make of the live block. What
    // the process gains should be what the history says it holds, and that within its cap.
    std::printf("\n150 shapes drawn on a canvas of 5,000 | %10s %10s %10s\n", "resident", "history", "cap");
    for (int on = 0; on < 2; ++on) {
        WorkspaceStore s = WorkspaceStore::create();
        PageModel page = PageModel::create(QStringLiteral("그림"), PageType::design);
        BlockModel canvas = BlockModel::create(page.id, BlockType::designCanvas);
        // Each run builds its own store holding one design page with one canvas block of 5,000
        // generated shapes.
        QList<DesignElement> elements = bench::generateDesignElements(5000, QSizeF(4000, 3000));
        canvas.text = DesignCanvasData{elements}.toJsonString();
        page.blockIds << canvas.id;
        s.blocks.insertOrAssign(canvas.id, canvas.toJson());
        s.rootPageIds << page.id;
        const QString pageId = page.id;
        // The id is copied before the page is moved into the map.
        s.pages.insertOrAssign(pageId, std::move(page));
        auto provider = loaded(encodeWorkspace(s));
        provider->setRecordingHistory(on == 1);
        malloc_trim(0); // what the run before freed does not hide what this one takes
        const long before = residentKiB();
        const QList<DesignElement> more = bench::generateDesignElements(150, QSizeF(4000, 3000));
        for (const DesignElement& shape : more) {
            // The list only grows, so step k writes the whole canvas with 5,000 + k shapes, each
            // text a little larger than the last.
            elements << shape;
            updateDesignCanvasData(*provider, pageId, DesignCanvasData{elements}.toJsonString());
            const StoredBlock& live = *provider->store().blocks.find(canvas.id);
            live.model();
            live.encoded();
            live.searchTextLowered(canvasSearchText);
        }
        // The cap is printed beside the weight so the two can be compared.
        std::printf("%-38s | %+7ld KiB %7lld KiB %7lld KiB (%lld steps)\n", on ? "history" : "no history",
                    residentKiB() - before, static_cast<long long>(provider->history().weight() / 1024),
                    static_cast<long long>(WorkspaceHistory::kMaxWeight / 1024),
                    static_cast<long long>(provider->history().undoCount()));
    }
    return 0;
}
