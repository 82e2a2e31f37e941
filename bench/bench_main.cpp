/*
 * Dispatches the benchmark binary by command-line flag. The helper modes `--peak-of` and
 * `--memory-child` come first and return before the header is printed: they are the jobs of copies
 * of the bench that the bench starts itself. Then `--memory`, `--export`, the three profile modes
 * and `--wide` each run alone, with `--million` adding the largest size to memory and export. With
 * none of these, storage, wide objects and search run in turn, and `--search` cuts that to search
 * alone.
 */
#include "bench.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

// Runs every benchmark and prints a table per area. `--runs N` sets the repetitions (best of N).
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 5;
    const QStringList args = QCoreApplication::arguments();
    // `--runs` with nothing after it is ignored. A value that is not a number gives 0 from toInt,
    // and it and any value below 1 become 1.
    if (const qsizetype i = args.indexOf(QStringLiteral("--runs")); i >= 0 && i + 1 < args.size())
        runs = std::max(1, args[i + 1].toInt());
    // Everything after the flag is the program to run and its arguments, so this check must come
    // before the flags that appear in a normal run.
    if (const qsizetype i = args.indexOf(QStringLiteral("--peak-of")); i >= 0 && i + 1 < args.size())
        return ondrel::bench::peakOf(args.mid(i + 1));
    if (const qsizetype i = args.indexOf(QStringLiteral("--memory-child")); i >= 0 && i + 1 < args.size())
        return ondrel::bench::memoryChild(args[i + 1]);
    std::printf("ondrel benchmarks, best of %d runs\n", runs);
    if (args.contains(QStringLiteral("--memory"))) {
        ondrel::bench::benchMemory(args.contains(QStringLiteral("--million")));
        return 0;
    }
    if (args.contains(QStringLiteral("--export"))) {
        ondrel::bench::benchExport(runs, args.contains(QStringLiteral("--million")));
        return 0;
    }
    if (args.contains(QStringLiteral("--profile-export"))) {
        ondrel::bench::profileExport(runs);
        return 0;
    }
    if (args.contains(QStringLiteral("--profile-load"))) {
        ondrel::bench::profileLoad(runs);
        return 0;
    }
    if (args.contains(QStringLiteral("--profile-save"))) {
        ondrel::bench::profileSave(runs);
        return 0;
    }
    const bool only = args.contains(QStringLiteral("--search"));
    if (args.contains(QStringLiteral("--wide"))) {
        ondrel::bench::benchWideObjects(runs);
        return 0;
    }
    if (!only) {
        ondrel::bench::benchStorage(runs);
        ondrel::bench::benchWideObjects(runs);
    }
    ondrel::bench::benchSearch(runs);
    return 0;
}
