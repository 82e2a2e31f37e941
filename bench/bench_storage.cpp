#include "bench.h"
#include "workspace_generator.h"

#include "core/services/sqlite_preference_store.h"
#include "core/services/storage_service.h"

#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <cstdio>

namespace ondrel::bench {

void benchStorage(int runs)
{
    std::printf("\n== load, encode and save ==\n");
    std::printf("%8s %9s | %10s %10s %7s | %10s %10s | %10s %10s %7s\n", "blocks", "MB", "bare parse", "load", "×parse",
                "cold enc.", "warm enc.", "bare write", "save", "×write");
    for (const int n : {1000, 10000, 100000}) {
        WorkspaceStore store = generateWorkspace(n);
        const std::string text = encodeWorkspace(store);

        const double parse = bestOf(runs, [&] {
            const auto doc = nlohmann::json::parse(text);
            (void)doc;
        });
        const double load = bestOf(runs, [&] { decodeWorkspace(text); });
        // Cold: the first save after a load, every block dumped. Warm: later saves, where only changed
        // blocks are dumped again.
        double cold = 1e300;
        for (int i = 0; i < runs; ++i) {
            const WorkspaceStore fresh = decodeWorkspace(text);
            cold = std::min(cold, bestOf(1, [&] { (void)encodeWorkspace(fresh); }));
        }
        (void)encodeWorkspace(store);
        const double encode = bestOf(runs, [&] { (void)encodeWorkspace(store); });

        QTemporaryDir dir;
        // A save as the app does it: stamp, encode, one transaction in the store, against the bare
        // write of the same text with the same statement, in turns.
        SqlitePreferenceStore prefs(dir.filePath(QStringLiteral("ondrel.sqlite")));
        prefs.set(kWorkspaceKey, text);
        SqlitePreferenceStore bareStore(dir.filePath(QStringLiteral("bare-app.sqlite")));
        bareStore.set(kWorkspaceKey, text);
        // The bare write stores the text a save of that moment would write, new stamp and all: writing
        // again the very bytes already stored lets SQLite skip the write and the sync, which no save does.
        std::string next;
        const auto [write, save] = interleavedMedians(
            runs,
            [&] {
                bareStore.set(kWorkspaceKey, next);
                next.clear();
            },
            [&] {
                store.lastSyncedAt = LocalDateTime::now();
                prefs.set(kWorkspaceKey, encodeWorkspace(store));
            },
            [&] {
                store.lastSyncedAt = LocalDateTime::now();
                next = encodeWorkspace(store);
            });
        std::printf("%8d %9.2f | %8.2fms %8.2fms %6.2f× | %8.2fms %8.2fms | %8.2fms %8.2fms %6.2f×\n", n,
                    text.size() / 1e6, parse, load, load / parse, cold, encode, write, save, save / write);
    }
}

void benchWideObjects(int runs)
{
    // One block with very many keys. Reference: ordered_json's own parse, whose insert searches every
    // key already in the object (how ordinary objects were read before); measured at 30,000 keys only,
    // as it grows with the square of the keys (about 20 s at 120,000).
    std::printf("\n== one block with many keys ==\n");
    std::printf("%8s %9s | %16s %10s\n", "keys", "MB", "quadratic ref.", "load");
    for (const int keys : {30000, 120000}) {
        WorkspaceStore store = generateWorkspace(1);
        StoredBlock& block = store.blocks.begin()->second;
        for (int i = 0; i < keys; ++i)
            block.editJson()["extra_" + std::to_string(i)] = i;
        const std::string text = encodeWorkspace(store);
        const double reference = keys <= 30000 ? bestOf(1,
                                                        [&] {
                                                            const auto doc = nlohmann::ordered_json::parse(text);
                                                            (void)doc;
                                                        })
                                               : 0;
        const double load = bestOf(runs, [&] { decodeWorkspace(text); });
        if (reference > 0)
            std::printf("%8d %9.2f | %14.2fms %8.2fms\n", keys, text.size() / 1e6, reference, load);
        else
            std::printf("%8d %9.2f | %16s %8.2fms\n", keys, text.size() / 1e6, "-", load);
    }
}

void profileLoad(int runs)
{
    const std::string text = encodeWorkspace(generateWorkspace(100000));
    std::printf("load: %.2fms\n", bestOf(runs, [&] { (void)decodeWorkspace(text); }));
}

void profileSave(int runs)
{
    WorkspaceStore store = decodeWorkspace(encodeWorkspace(generateWorkspace(100000)));
    (void)encodeWorkspace(store);
    std::printf("encode: %.2fms\n", bestOf(runs, [&] { (void)encodeWorkspace(store); }));
}

} // namespace ondrel::bench
