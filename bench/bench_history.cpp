// What the undo history costs: a keystroke and the common operations on a 100,000-block workspace,
// with the history recording and without, and the memory the history holds after many steps.

#include "core/providers/workspace_provider.h"
#include "memory_store.h"
#include "workspace_generator.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace ondrel;

namespace {

std::unique_ptr<WorkspaceProvider> loaded(const std::string& text)
{
    auto provider = std::make_unique<WorkspaceProvider>(std::make_unique<StorageService>([text] {
        auto store = std::make_unique<bench::MemoryStore>();
        store->values[kWorkspaceKey] = text;
        return store;
    }));
    QEventLoop loop;
    QObject::connect(provider.get(), &WorkspaceProvider::loaded, &loop, &QEventLoop::quit);
    provider->initialize();
    loop.exec();
    return provider;
}

// The median time of one call of `step(i)`, in microseconds, over `count` calls.
double medianMicros(int count, const std::function<void(int)>& step)
{
    std::vector<double> times;
    times.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        step(i);
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        times.push_back(took.count());
    }
    std::nth_element(times.begin(), times.begin() + count / 2, times.end());
    return times[static_cast<size_t>(count / 2)];
}

long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> parts = statm.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : -1;
}

struct Case
{
    const char* name;
    int count;
    std::function<void(WorkspaceProvider&, int)> step;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::string text = encodeWorkspace(bench::generateWorkspace(100000));
    std::printf("undo history over 100,000 blocks (2,000 pages of 50), median of each step\n");

    auto pageOf = [](WorkspaceProvider& p, int i) {
        return p.store().rootPageIds[(i * 7) % p.store().rootPageIds.size()];
    };
    const std::vector<Case> cases = {
        {"keystroke (one burst)", 4000,
         [](WorkspaceProvider& p, int i) {
             const QString& id = p.store().pages.find(p.store().rootPageIds[0])->blockIds[3];
             p.updateBlockText(id, QStringLiteral("회의 메모 ").repeated(4) + QString::number(i));
         }},
        {"keystroke (each a step)", 4000,
         [](WorkspaceProvider& p, int i) {
             // A different field each time: every keystroke starts a step.
             const PageModel* page = p.store().pages.find(p.store().rootPageIds[i % 2000]);
             p.updateBlockText(page->blockIds[i % 50], QStringLiteral("회의 메모 ") + QString::number(i));
         }},
        {"check a to-do", 4000,
         [pageOf](WorkspaceProvider& p, int i) { p.toggleTodo(p.store().pages.find(pageOf(p, i))->blockIds[5]); }},
        {"add a block", 2000,
         [pageOf](WorkspaceProvider& p, int i) {
             const PageModel* page = p.store().pages.find(pageOf(p, i));
             p.createBlock(page->id, page->blockIds[10]);
         }},
        {"move a block", 4000, [pageOf](WorkspaceProvider& p, int i) { p.reorderBlocks(pageOf(p, i), 0, 40); }},
        {"rename a page", 4000,
         [pageOf](WorkspaceProvider& p, int i) { p.updatePageIcon(pageOf(p, i), i % 2 ? QStringLiteral("🌱") : QStringLiteral("📄")); }},
        {"archive and restore", 2000,
         [pageOf](WorkspaceProvider& p, int i) {
             const QString id = pageOf(p, i / 2);
             i % 2 ? p.restorePage(id) : p.archivePage(id);
         }},
    };

    std::printf("%-26s | %10s %10s %8s\n", "step", "no history", "history", "added");
    for (const Case& c : cases) {
        double micros[2];
        for (int on = 0; on < 2; ++on) {
            auto provider = loaded(text);
            provider->setRecordingHistory(on == 1);
            micros[on] = medianMicros(c.count, [&](int i) { c.step(*provider, i); });
        }
        std::printf("%-26s | %8.2f µs %8.2f µs %+7.1f%%\n", c.name, micros[0], micros[1],
                    100.0 * (micros[1] - micros[0]) / micros[0]);
    }

    // Memory: 20,000 mixed steps, against the same without history.
    std::printf("\n%-26s | %10s %10s\n", "after 20,000 steps", "resident", "history");
    for (int on = 0; on < 2; ++on) {
        auto provider = loaded(text);
        provider->setRecordingHistory(on == 1);
        const long before = residentKiB();
        for (int i = 0; i < 20000; ++i)
            cases[static_cast<size_t>(1 + i % 6)].step(*provider, i);
        std::printf("%-26s | %+7ld KiB %7lld KiB (%lld steps)\n", on ? "history" : "no history",
                    residentKiB() - before, static_cast<long long>(provider->history().weight() / 1024),
                    static_cast<long long>(provider->history().undoCount()));
    }
    return 0;
}
