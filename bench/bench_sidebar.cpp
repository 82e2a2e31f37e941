// Starts the sidebar over workspaces of 10 root pages, 10,000 root pages and 10,000 favourites, and
// prints what each start costs in time and heap against the small one, in one run. Then moves, makes
// and deletes pages in a shown sidebar over 10,000-page trees (with ONDREL_BENCH_LARGE, or alone with
// --tree, over 100,000-page trees too) and prints what each costs against a 16 ms frame, and starts
// the whole app (provider and window) on a 100,000-block workspace until its first idle turn, against
// a bare JSON parse of the same text.
#include "memory_store.h"
#include "workspace_generator.h"

#include "app_window.h"
#include "core/models/json_support.h"

#include "core/models/page_model.h"
#include "core/operations/page_operations.h"
#include "core/providers/workspace_provider.h"
#include "core/services/storage_service.h"
#include "shell/sidebar_model.h"
#include "shell/sidebar_tree_view.h"
#include "shell/sidebar_widget.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace ondrel;

namespace {

// A workspace of `roots` top-level pages with emoji icons, the first `favorites` of them favourites.
std::string workspaceText(int roots, int favorites)
{
    WorkspaceStore s = StorageService::createDefault();
    for (int i = 0; i < roots; ++i) {
        PageModel p = PageModel::create(QStringLiteral("페이지 %1 — 회의록과 다음 일정").arg(i));
        p.icon = PageIcon::emoji(QStringLiteral("📄"));
        p.isFavorite = i < favorites;
        s.rootPageIds << p.id;
        const QString id = p.id;
        s.pages.insertOrAssign(id, std::move(p));
    }
    return encodeWorkspace(s);
}

// A tree of `roots` top-level pages with `childrenEach` pages under each.
std::string treeText(int roots, int childrenEach)
{
    WorkspaceStore s = WorkspaceStore::create();
    for (int i = 0; i < roots; ++i) {
        static const char* const kinds[] = {"회의록", "주간 계획", "디자인 시안", "API 명세", "버그 정리", "회고"};
        PageModel p = PageModel::create(QStringLiteral("프로젝트 %1").arg(i + 1));
        p.icon = PageIcon::emoji(QStringLiteral("📁"));
        for (int c = 0; c < childrenEach; ++c) {
            PageModel child =
                PageModel::create(QStringLiteral("%1 %2").arg(QString::fromUtf8(kinds[c % 6])).arg(c / 6 + 1));
            child.icon = PageIcon::emoji(QStringLiteral("📄"));
            child.parentId = p.id;
            p.children << child.id;
            const QString id = child.id;
            s.pages.insertOrAssign(id, std::move(child));
        }
        s.rootPageIds << p.id;
        const QString id = p.id;
        s.pages.insertOrAssign(id, std::move(p));
    }
    return encodeWorkspace(s);
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

std::size_t heapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct Cost
{
    double ms = 0;   // CPU time of the UI thread: the machine may be shared, the thread's work is what counts
    double wall = 0; // as it took on this machine
    double mb = 0;
};

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// From making the sidebar to its first painted frame, and the heap it holds then; best time of `runs`.
Cost startCost(const std::string& text, int runs)
{
    WorkspaceProvider provider(bench::storageHolding(text));
    bench::loadAndWait(provider);
    settle();
    Cost best{1e300, 1e300, 0};
    for (int i = 0; i < runs; ++i) {
        const std::size_t before = heapInUse();
        QElapsedTimer t;
        t.start();
        const double cpu = threadCpuMs();
        auto sidebar = std::make_unique<SidebarWidget>(provider);
        sidebar->resize(SidebarWidget::kWidth, 900);
        sidebar->show();
        settle();
        sidebar->grab();
        best.ms = std::min(best.ms, threadCpuMs() - cpu);
        best.wall = std::min(best.wall, t.nsecsElapsed() / 1e6);
        best.mb = double(heapInUse() - before) / (1024.0 * 1024.0);
        sidebar.reset();
        settle();
    }
    return best;
}

// Changes the tree of a shown sidebar step by step: each step is the operation, the list brought in
// step with it (as the next turn of the event loop does) and the list painted. Medians of `steps`.
struct StepCost
{
    double ms = 0;   // median CPU of a whole step
    double wall = 0; // median wall time
    double slowest = 0;
    double operation = 0; // median CPU of the operation alone
    double inStep = 0;    // median CPU of the list brought in step
};

struct Samples
{
    std::vector<double> cpu, wall, operation, inStep;
    StepCost cost()
    {
        for (auto* v : {&cpu, &wall, &operation, &inStep})
            std::sort(v->begin(), v->end());
        return {cpu[cpu.size() / 2], wall[wall.size() / 2], cpu.back(), operation[operation.size() / 2],
                inStep[inStep.size() / 2]};
    }
};

template <typename Step> void timeStep(SidebarWidget& sidebar, Samples& samples, const Step& step)
{
    QElapsedTimer t;
    t.start();
    const double start = threadCpuMs();
    step();
    const double done = threadCpuMs();
    settle();
    const double settled = threadCpuMs();
    sidebar.tree()->viewport()->repaint();
    samples.cpu.push_back(threadCpuMs() - start);
    samples.operation.push_back(done - start);
    samples.inStep.push_back(settled - done);
    samples.wall.push_back(t.nsecsElapsed() / 1e6);
}

struct TreeCosts
{
    StepCost move, create, remove;
};

// Flat: the last top-level page goes first and back; a top-level page is made and sent to the trash.
// Nested: the first page under the first (unfolded) parent goes last under the second (unfolded) one
// and back; a page is made under the second one and sent to the trash.
TreeCosts treeCosts(const std::string& text, bool nested, int steps)
{
    WorkspaceProvider provider(bench::storageHolding(text));
    bench::loadAndWait(provider);
    SidebarWidget sidebar(provider);
    sidebar.resize(SidebarWidget::kWidth, 900);
    sidebar.show();
    settle();
    const QStringList roots = provider.store().rootPageIds;
    QString page, from, to;
    if (nested) {
        from = roots[0];
        to = roots[1];
        page = provider.store().pages.find(from)->children.first();
        sidebar.tree()->sidebarModel().setExpanded(from, true);
        sidebar.tree()->sidebarModel().setExpanded(to, true);
    } else {
        page = roots.last();
    }
    settle();
    Samples moves, creates, removes;
    for (int i = 0; i < steps; ++i) {
        const bool back = i % 2 == 1;
        timeStep(sidebar, moves, [&] {
            if (nested)
                movePage(provider, page, back ? from : to, back ? 0 : -1);
            else
                movePage(provider, page, QString(), back ? -1 : 0);
        });
    }
    for (int i = 0; i < steps; ++i) {
        QString made;
        timeStep(sidebar, creates, [&] { made = createPage(provider, PageType::note, nested ? to : QString()).id; });
        timeStep(sidebar, removes, [&] { archivePage(provider, made); });
    }
    return {moves.cost(), creates.cost(), removes.cost()};
}

void printStep(const char* what, const StepCost& cost)
{
    std::printf("  %-8s %8.2f ms CPU (%8.2f ms wall)   %5.2fx a 16 ms frame;  slowest %6.2f ms;  operation %.2f ms, "
                "list in step %.2f ms, painted %.2f ms\n",
                what, cost.ms, cost.wall, cost.ms / 16.0, cost.slowest, cost.operation, cost.inStep,
                cost.ms - cost.operation - cost.inStep);
}

void benchTreeChanges(bool large)
{
    std::printf("\n== changing the tree of a shown sidebar: the operation, the list in step and painted (median "
                "of 21) ==\n");
    const struct
    {
        const char* label;
        int roots;
        int childrenEach;
        bool nested;
    } cases[] = {{"10,000 top-level pages", 10000, 0, false},
                 {"100 x 100 pages, unfolded", 100, 99, true},
                 {"100,000 top-level pages", 100000, 0, false},
                 {"1,000 x 100 pages, unfolded", 1000, 99, true}};
    for (const auto& c : cases) {
        if (!large && c.roots * (c.childrenEach + 1) > 10000)
            continue;
        if (qEnvironmentVariableIsSet("ONDREL_BENCH_CASE") &&
            qEnvironmentVariable("ONDREL_BENCH_CASE") != QLatin1String(c.label))
            continue;
        const TreeCosts costs = treeCosts(treeText(c.roots, c.childrenEach), c.nested, 21);
        std::printf("%s\n", c.label);
        printStep("move", costs.move);
        printStep("create", costs.create);
        printStep("delete", costs.remove);
    }
}

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The app as main() starts it, on a store holding `text`: the provider and the window, shown, the
// workspace read on the storage thread, until the event loop first has nothing to do. CPU of every
// thread of the process, and wall time.
std::pair<double, double> appStartCost(const std::string& text)
{
    QElapsedTimer t;
    t.start();
    const double cpu = processCpuMs();
    {
        // The text is lent, not copied: a copy of tens of megabytes is no part of a start.
        WorkspaceProvider provider(std::make_unique<StorageService>([&text] {
            auto store = std::make_unique<bench::MemoryStore>();
            store->values[kWorkspaceKey] = text;
            return store;
        }));
        AppWindow window(provider);
        window.resize(1440, 900);
        window.show();
        bool loaded = false;
        QObject::connect(&provider, &WorkspaceProvider::loaded, &provider, [&loaded] { loaded = true; });
        provider.initialize();
        QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance();
        while (!loaded)
            events->processEvents(QEventLoop::WaitForMoreEvents);
        // Idle: a turn of the loop finds nothing queued (timers due later, such as a save, are not work).
        while (events->processEvents(QEventLoop::AllEvents)) {
        }
        const double took = processCpuMs() - cpu;
        const double wall = t.nsecsElapsed() / 1e6;
        provider.dispose();
        return {took, wall};
    }
}

void benchAppStart(int runs)
{
    const std::string text = encodeWorkspace(bench::generateWorkspace(100000));
    std::printf("\n== app start, 100,000 blocks (%.1f MB of JSON): provider and window, until idle ==\n",
                double(text.size()) / (1024.0 * 1024.0));
    appStartCost(encodeWorkspace(StorageService::createDefault())); // fonts and styles loaded once
    std::vector<double> starts;
    std::vector<double> walls;
    std::vector<double> parses;
    for (int i = 0; i < runs; ++i) {
        const auto [cpu, wall] = appStartCost(text);
        starts.push_back(cpu);
        walls.push_back(wall);
        const double before = processCpuMs();
        {
            const nlohmann::json parsed = nlohmann::json::parse(text);
            (void)parsed;
        }
        parses.push_back(processCpuMs() - before);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("start until idle: %9.2f ms CPU (%9.2f ms wall); nlohmann::json::parse: %9.2f ms CPU; "
                "%5.2fx the parse\n",
                median(starts), median(walls), median(parses), median(starts) / median(parses));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // --write FILE: the 10,000-page workspace (the first 100 of them favourites) as a file to import.
    if (argc == 3 && QByteArray(argv[1]) == "--write") {
        QFile out(QString::fromLocal8Bit(argv[2]));
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        out.write(QByteArray::fromStdString(workspaceText(10000, 100)));
        return 0;
    }
    // --write-tree FILE: 40 top-level pages with 49 pages under each, 2,000 pages in all.
    if (argc == 3 && QByteArray(argv[1]) == "--write-tree") {
        QFile out(QString::fromLocal8Bit(argv[2]));
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        out.write(QByteArray::fromStdString(treeText(40, 49)));
        return 0;
    }
    // --tree: only the tree changes, at 10,000 and 100,000 pages.
    const bool treeOnly = argc == 2 && QByteArray(argv[1]) == "--tree";
    const bool large = treeOnly || qEnvironmentVariableIsSet("ONDREL_BENCH_LARGE");
    if (treeOnly) {
        benchTreeChanges(true);
        return 0;
    }
    // ONDREL_BENCH_RUNS=1 for a slow build.
    const int runs = qEnvironmentVariableIsSet("ONDREL_BENCH_RUNS")
                         ? std::max(1, qEnvironmentVariableIntValue("ONDREL_BENCH_RUNS"))
                         : 3;

    std::printf("\n== sidebar start: made, shown at %dx900 and painted ==\n", SidebarWidget::kWidth);
    startCost(workspaceText(10, 0), 1); // fonts, styles and glyphs loaded once, before any timing
    const Cost small = startCost(workspaceText(10, 0), runs);
    std::printf("%-24s %9.2f ms CPU (%9.2f ms wall)  %8.2f MB heap\n", "10 root pages", small.ms, small.wall, small.mb);
    const struct
    {
        const char* label;
        int roots;
        int favorites;
    } cases[] = {{"10,000 root pages", 10000, 0}, {"10,000 favourites", 10000, 10000}};
    for (const auto& c : cases) {
        const Cost cost = startCost(workspaceText(c.roots, c.favorites), runs);
        std::printf("%-24s %9.2f ms CPU (%9.2f ms wall)  %8.2f MB heap   %6.1fx the CPU, %6.1fx the heap "
                    "(+%.2f MB) of 10 pages\n",
                    c.label, cost.ms, cost.wall, cost.mb, cost.ms / std::max(small.ms, 1e-3),
                    cost.mb / std::max(small.mb, 1e-3), cost.mb - small.mb);
    }

    benchTreeChanges(large);
    if (!qEnvironmentVariableIsSet("ONDREL_BENCH_NO_APP"))
        benchAppStart(runs);
    return 0;
}
