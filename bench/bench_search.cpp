#include "bench.h"
#include "workspace_generator.h"

#include "core/models/block_model.h"
#include "core/operations/search.h"
#include "core/providers/workspace_provider.h"
#include "memory_store.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>
#include <map>

namespace ondrel::bench {

namespace {

// The first keystroke in the search panel reads every block's text once; the provider reads them
// ahead a little at a time while idle after a load. This compares that keystroke on a workspace
// as loaded with the same keystroke once the blocks are prepared, and with a later keystroke.
void benchFirstKeystroke(int runs)
{
    std::printf("\n== first keystroke over 6,400 blocks ==\n");
    const std::string text = encodeWorkspace(generateWorkspace(6400));
    double cold = 1e300, warmed = 1e300, later = 1e300, warm = 1e300;
    for (int r = 0; r < runs; ++r) {
        const WorkspaceStore loaded = decodeWorkspace(text);
        SearchIndex index;
        cold = std::min(cold, bestOf(1, [&] { searchWorkspace(loaded, index, QStringLiteral("ㅎ")); }));
        later = std::min(later, bestOf(1, [&] { searchWorkspace(loaded, index, QStringLiteral("ㅎㅇ")); }));
        const WorkspaceStore ahead = decodeWorkspace(text);
        SearchIndex read;
        warm = std::min(warm, bestOf(1, [&] { read.warm(ahead, std::chrono::hours(1)); }));
        warmed = std::min(warmed, bestOf(1, [&] { searchWorkspace(ahead, read, QStringLiteral("ㅎ")); }));
    }
    std::printf("first keystroke as loaded %8.2fms | read ahead %8.2fms (%.2f× of it) | later keystroke %8.2fms\n",
                cold, warmed, warmed / cold, later);
    std::printf("reading ahead every page (a few ms per idle turn after a load) %8.2fms\n", warm);
}

} // namespace

void benchSearch(int runs)
{
    benchFirstKeystroke(runs);
    std::printf("\n== search over 100,000 blocks ==\n");
    const WorkspaceStore generated = generateWorkspace(100000);
    const std::string text = encodeWorkspace(generated);

    WorkspaceProvider provider(bench::storageHolding(text));
    bench::loadAndWait(provider);

    // The floor: the same texts, already QStrings, scanned with QString::contains.
    QStringList texts;
    for (const auto& [id, block] : provider.store().blocks)
        texts << BlockModel::fromJson(block.json()).text;

    std::printf("%-10s | %12s %10s %8s | %8s\n", "query", "bare scan", "search", "×bare", "hits");
    // Plain queries, then a last syllable still being typed (없는마, 회ㅇ) and initial consonants (ㅎㅇ,
    // ㅋㅋㅋ): the last four read every block twice at worst, plainly and then approximately.
    for (const QString& query :
         {QStringLiteral("회의"), QStringLiteral("Release"), QStringLiteral("없는말"), QStringLiteral("없는마"),
          QStringLiteral("회ㅇ"), QStringLiteral("ㅎㅇ"), QStringLiteral("ㅋㅋㅋ")}) {
        int bareHits = 0;
        qsizetype hits = 0;
        const auto [bare, search] = interleavedMedians(
            runs,
            [&] {
                bareHits = 0;
                for (const QString& t : texts)
                    bareHits += t.contains(query, Qt::CaseInsensitive) ? 1 : 0;
            },
            [&] { hits = searchWorkspace(provider, query).size(); });
        std::printf("%-10s | %10.2fms %8.2fms %7.2f× | %3lld/%-6d\n", query.toUtf8().constData(), bare, search,
                    search / bare, static_cast<long long>(hits), bareHits);
    }
}

} // namespace ondrel::bench
