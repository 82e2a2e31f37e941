#include "bench.h"
#include "workspace_generator.h"

#include "core/services/file_access.h"
#include "core/services/sqlite_preference_store.h"
#include "core/services/storage_service.h"
#include "core/transfer/markdown_export.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace ondrel::bench {

// The Markdown export of the generated workspaces against their JSON export, both to files, in one
// run: time (medians of interleaved runs) and the CLI's peak memory for each, over an empty run.
void benchExport(int runs, bool million)
{
    std::printf("\n== export: Markdown against JSON ==\n");
    std::printf("%8s %8s | %10s %10s %7s | %12s %12s %7s | %6s\n", "blocks", "JSON MB", "JSON", "Markdown", "ratio",
                "JSON peak", "MD peak", "ratio", "files");
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/../cli/ondrel-cli");
    QTemporaryDir dir;
    std::vector<int> sizes{10000, 100000};
    if (million)
        sizes.push_back(1000000);
    for (const int n : sizes) {
        // Read back from its text, as the app and the CLI hold a workspace: each block as its stored text.
        const WorkspaceStore store = decodeWorkspace(encodeWorkspace(generateWorkspace(n)));
        const QString json = dir.filePath(QStringLiteral("w-%1.json").arg(n));
        qsizetype files = 0;
        int turn = 0;
        const auto [jsonMs, mdMs] = interleavedMedians(
            runs, [&] { writeWholeFile(json, encodeWorkspace(store)); },
            [&] {
                const QString folder = dir.filePath(QStringLiteral("md-%1-%2").arg(n).arg(turn++));
                QDir().mkpath(folder);
                MarkdownExport out(store, QString(), folder);
                out.writeAll(store);
                files = out.filesWritten();
            });
        const double jsonBytes = static_cast<double>(QFileInfo(json).size());

        // The CLI as a person runs it: the store read, then the one export or the other.
        const QString storePath = dir.filePath(QStringLiteral("s-%1.sqlite").arg(n));
        {
            SqlitePreferenceStore prefs(storePath);
            prefs.set(kWorkspaceKey, encodeWorkspace(store));
        }
        const QString emptyStore = dir.filePath(QStringLiteral("empty-%1.sqlite").arg(n));
        {
            SqlitePreferenceStore prefs(emptyStore);
            prefs.set(kWorkspaceKey, encodeWorkspace(WorkspaceStore::create()));
        }
        const double floor = peakOfRun(cli, {QStringLiteral("export"), QStringLiteral("--store"), emptyStore});
        const double jsonPeak = peakOfRun(cli, {QStringLiteral("export"), QStringLiteral("--store"), storePath});
        const double mdPeak =
            peakOfRun(cli, {QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("md"),
                            QStringLiteral("--store"), storePath, dir.filePath(QStringLiteral("cli-md-%1").arg(n))});
        std::printf("%8d %8.1f | %8.0fms %8.0fms %6.2f× | %10.1fMB %10.1fMB %6.2f× | %6lld\n", n, jsonBytes / 1e6,
                    jsonMs, mdMs, mdMs / jsonMs, (jsonPeak - floor) / 1e6, (mdPeak - floor) / 1e6,
                    (mdPeak - floor) / (jsonPeak - floor), static_cast<long long>(files));
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
    }
}

// The Markdown export of 100k blocks alone, again and again, for a profiler to watch.
void profileExport(int runs)
{
    const WorkspaceStore store = decodeWorkspace(encodeWorkspace(generateWorkspace(100000)));
    QTemporaryDir dir;
    for (int i = 0; i < runs; ++i) {
        const QString folder = dir.filePath(QStringLiteral("md-%1").arg(i));
        QDir().mkpath(folder);
        const double ms = bestOf(1, [&] {
            MarkdownExport out(store, QString(), folder);
            out.writeAll(store);
        });
        std::printf("export %d: %.0f ms\n", i, ms);
    }
}

} // namespace ondrel::bench
