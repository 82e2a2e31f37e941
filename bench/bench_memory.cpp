#include "bench.h"
#include "workspace_generator.h"

#include "core/operations/search.h"
#include "core/providers/workspace_provider.h"
#include "core/services/sqlite_preference_store.h"
#include "core/services/storage_service.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace ondrel::bench {

namespace {

double directPeakOfRun(const QString& program, const QStringList& args);

// A line of /proc/self/status in bytes ("VmRSS", "VmHWM").
double statusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) * 1024.0;
    return 0;
}

} // namespace

// A child forked from this process would count this process's pages until it runs the program, so a
// small fresh copy of the bench (`--peak-of PROGRAM ARGS…`) runs it and says what it measured.
double peakOfRun(const QString& program, const QStringList& args)
{
    QProcess runner;
    runner.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--peak-of"), program} + args);
    runner.waitForFinished(-1);
    return runner.readAllStandardOutput().trimmed().toDouble();
}

int peakOf(const QStringList& command)
{
    std::printf("%.0f\n", directPeakOfRun(command.first(), command.mid(1)));
    return 0;
}

namespace {

double directPeakOfRun(const QString& program, const QStringList& args)
{
    std::vector<std::string> owned{program.toStdString()};
    for (const QString& a : args)
        owned.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(stdout); // or the child would write what is buffered a second time
    const pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

} // namespace

// What the app holds: run in a process of its own (`--memory-child STORE`), it prints its resident
// memory before loading, once loaded and after a first search, and its peak.
// It also times, in CPU time of the whole process (a loaded machine stretches the wall clock), the
// load (from start to the loaded signal), the search index built as idle turns would build it, a
// save as the app does it (stamp, encode, one write) and the two searches on the ready index, so
// sizes can be compared for linear growth.
int memoryChild(const QString& storePath)
{
    auto cpuMs = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    };
    auto cpuOf = [&](auto fn) {
        const double start = cpuMs();
        fn();
        return cpuMs() - start;
    };
    const double empty = statusBytes("VmRSS");
    WorkspaceProvider provider(
        std::make_unique<StorageService>([storePath] { return std::make_unique<SqlitePreferenceStore>(storePath); }));
    QEventLoop loop;
    QObject::connect(&provider, &WorkspaceProvider::loaded, &loop, &QEventLoop::quit);
    const double loadMs = cpuOf([&] {
        provider.initialize();
        loop.exec();
    });
    const double loaded = statusBytes("VmRSS");
    const double indexMs = cpuOf([&] {
        while (!provider.searchIndex().warm(provider.store(), std::chrono::milliseconds(4))) {
        }
    });
    const double missMs = cpuOf([&] { (void)searchWorkspace(provider, QStringLiteral("없는말")); });
    const double initialsMs = cpuOf([&] { (void)searchWorkspace(provider, QStringLiteral("ㅎㅇ")); });
    const double searched = statusBytes("VmRSS");
    const double peak = statusBytes("VmHWM");
    WorkspaceStore& store = const_cast<WorkspaceStore&>(provider.store());
    SqlitePreferenceStore prefs(storePath + QStringLiteral(".save"));
    SqlitePreferenceStore bareStore(storePath + QStringLiteral(".bare"));
    auto save = [&] {
        store.lastSyncedAt = LocalDateTime::now();
        prefs.set(kWorkspaceKey, encodeWorkspace(store));
    };
    // The first save after the load, in CPU time for the growth, and in wall time against a bare write
    // (the same statement, in a store of its own) of the text a save of that moment writes.
    const auto wallStart = std::chrono::steady_clock::now();
    const double saveMs = cpuOf(save);
    const double firstSave =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
    std::string next;
    auto prepare = [&] {
        store.lastSyncedAt = LocalDateTime::now();
        next = encodeWorkspace(store);
    };
    auto bareWrite = [&] {
        bareStore.set(kWorkspaceKey, next);
        next.clear();
    };
    prepare();
    const double firstWrite = bestOf(1, bareWrite);
    const auto [write, laterSave] = interleavedMedians(5, bareWrite, save, prepare);
    // The floor of a search: the same texts, already QStrings, scanned with QString::contains.
    QStringList texts;
    for (const auto& [id, block] : provider.store().blocks)
        block.read([&](const Json& object) { texts << FieldReader(object, QString()).string("text", QString()); });
    auto scan = [&](const QString& query) {
        int n = 0;
        for (const QString& t : texts)
            n += t.contains(query, Qt::CaseInsensitive) ? 1 : 0;
        return n;
    };
    const auto [missScan, miss] = interleavedMedians(
        5, [&] { (void)scan(QStringLiteral("없는말")); },
        [&] { (void)searchWorkspace(provider, QStringLiteral("없는말")); });
    const auto [initialsScan, initials] = interleavedMedians(
        5, [&] { (void)scan(QStringLiteral("ㅎㅇ")); },
        [&] { (void)searchWorkspace(provider, QStringLiteral("ㅎㅇ")); });
    std::printf("%.0f %.0f %.0f %.0f %lld %.1f %.1f %.1f %.1f %.1f %.3f %.3f %.3f %.3f\n", empty, loaded, searched,
                peak, static_cast<long long>(provider.store().blocks.size()), loadMs, saveMs, missMs, initialsMs,
                indexMs, laterSave / write, firstSave / firstWrite, miss / missScan, initials / initialsScan);
    QFile::remove(storePath + QStringLiteral(".bare"));
    return 0;
}

void benchMemory(bool million)
{
    std::printf("\n== memory, as a multiple of the document's JSON size ==\n");
    // Each row of the goals against its baseline in the same run: memory against the JSON size, a save
    // (the first after the load, and later ones) against a bare write of the same text, each search
    // against a bare scan of the same texts; then CPU times, for the growth between sizes.
    std::printf("%8s %8s | %10s %10s %10s | %10s | %7s %7s | %7s %7s | CPU: %9s %9s %9s %9s %9s\n", "blocks", "MB",
                "app loaded", "searched", "app peak", "cli import", "save", "1st save", "no hit", "initials", "load",
                "index", "save", "no hit", "initials");
    std::printf("%8s %8s | %32s | %10s | %15s | %15s |\n", "", "", "÷ JSON size", "÷ JSON", "÷ bare write",
                "÷ bare scan");
    const QString self = QCoreApplication::applicationFilePath();
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/../cli/ondrel-cli");
    QTemporaryDir dir;
    // The CLI's own floor: an import of an empty workspace.
    const QString emptyFile = dir.filePath(QStringLiteral("empty.json"));
    {
        QFile f(emptyFile);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray::fromStdString(encodeWorkspace(WorkspaceStore::create())));
    }
    const double cliFloor = peakOfRun(cli, {QStringLiteral("import"), emptyFile, QStringLiteral("--store"),
                                            dir.filePath(QStringLiteral("floor.sqlite"))});
    std::vector<int> sizes{10000, 100000};
    if (million)
        sizes.push_back(1000000);
    struct Times
    {
        double load, index, save, miss, initials;
    };
    std::vector<Times> times;
    for (const int n : sizes) {
        const std::string text = encodeWorkspace(generateWorkspace(n));
        const double size = static_cast<double>(text.size());
        const QString store = dir.filePath(QStringLiteral("app-%1.sqlite").arg(n));
        {
            SqlitePreferenceStore prefs(store);
            prefs.set(kWorkspaceKey, text);
        }
        QProcess child;
        child.start(self, {QStringLiteral("--memory-child"), store});
        child.waitForFinished(-1);
        double empty = 0, loaded = 0, searched = 0, peak = 0, loadMs = 0, saveMs = 0, missMs = 0, initialsMs = 0,
               indexMs = 0, saveRatio = 0, firstSaveRatio = 0, missRatio = 0, initialsRatio = 0;
        long long blocks = 0;
        std::sscanf(child.readAllStandardOutput().constData(),
                    "%lf %lf %lf %lf %lld %lf %lf %lf %lf %lf %lf %lf %lf %lf", &empty, &loaded, &searched, &peak,
                    &blocks, &loadMs, &saveMs, &missMs, &initialsMs, &indexMs, &saveRatio, &firstSaveRatio, &missRatio,
                    &initialsRatio);

        const QString file = dir.filePath(QStringLiteral("w-%1.json").arg(n));
        {
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            f.write(text.data(), static_cast<qint64>(text.size()));
        }
        const double cliPeak = peakOfRun(cli, {QStringLiteral("import"), file, QStringLiteral("--store"),
                                               dir.filePath(QStringLiteral("cli-%1.sqlite").arg(n))});
        std::printf("%8lld %8.1f | %9.2f× %9.2f× %9.2f× | %9.2f× | %6.2f× %6.2f× | %6.2f× %6.2f× |      %7.0fms "
                    "%7.0fms %7.0fms %7.1fms %7.1fms\n",
                    blocks, size / 1e6, (loaded - empty) / size, (searched - empty) / size, (peak - empty) / size,
                    (cliPeak - cliFloor) / size, saveRatio, firstSaveRatio, missRatio, initialsRatio, loadMs, indexMs,
                    saveMs, missMs, initialsMs);
        QFile::remove(store + QStringLiteral(".save"));
        times.push_back({loadMs, indexMs, saveMs, missMs, initialsMs});
        QFile::remove(file);
        QFile::remove(store);
    }
    // Growth from 100,000 to 1,000,000 blocks: 10× the blocks, so about 10 if the costs grow linearly.
    if (times.size() == 3)
        std::printf("1M ÷ 100k (10× the blocks): load %.1f×, index %.1f×, save %.1f×, search with no hit %.1f×, "
                    "initials %.1f×\n",
                    times[2].load / times[1].load, times[2].index / times[1].index, times[2].save / times[1].save,
                    times[2].miss / times[1].miss, times[2].initials / times[1].initials);
}

} // namespace ondrel::bench
