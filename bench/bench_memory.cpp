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

// The peak resident memory of a program run to its end, in bytes. A child forked from this process
// would count this process's pages until it runs the program, so a small fresh copy of the bench
// (`--peak-of PROGRAM ARGS…`) runs it and says what it measured.
double peakOfRun(const QString& program, const QStringList& args)
{
    QProcess runner;
    runner.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--peak-of"), program} + args);
    runner.waitForFinished(-1);
    return runner.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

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
int memoryChild(const QString& storePath)
{
    const double empty = statusBytes("VmRSS");
    WorkspaceProvider provider(
        std::make_unique<StorageService>([storePath] { return std::make_unique<SqlitePreferenceStore>(storePath); }));
    QEventLoop loop;
    QObject::connect(&provider, &WorkspaceProvider::loaded, &loop, &QEventLoop::quit);
    provider.initialize();
    loop.exec();
    const double loaded = statusBytes("VmRSS");
    (void)searchWorkspace(provider.store(), QStringLiteral("없는말"));
    (void)searchWorkspace(provider.store(), QStringLiteral("ㅎㅇ"));
    const double searched = statusBytes("VmRSS");
    std::printf("%.0f %.0f %.0f %.0f %lld\n", empty, loaded, searched, statusBytes("VmHWM"),
                static_cast<long long>(provider.store().blocks.size()));
    return 0;
}

void benchMemory(bool million)
{
    std::printf("\n== memory, as a multiple of the document's JSON size ==\n");
    std::printf("%8s %8s | %10s %10s %10s | %10s\n", "blocks", "MB", "app loaded", "searched", "app peak",
                "cli import");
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
        double empty = 0, loaded = 0, searched = 0, peak = 0;
        long long blocks = 0;
        std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf %lf %lld", &empty, &loaded, &searched,
                    &peak, &blocks);

        const QString file = dir.filePath(QStringLiteral("w-%1.json").arg(n));
        {
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            f.write(text.data(), static_cast<qint64>(text.size()));
        }
        const double cliPeak = peakOfRun(cli, {QStringLiteral("import"), file, QStringLiteral("--store"),
                                               dir.filePath(QStringLiteral("cli-%1.sqlite").arg(n))});
        std::printf("%8lld %8.1f | %9.2f× %9.2f× %9.2f× | %9.2f×\n", blocks, size / 1e6, (loaded - empty) / size,
                    (searched - empty) / size, (peak - empty) / size, (cliPeak - cliFloor) / size);
        QFile::remove(file);
        QFile::remove(store);
    }
}

} // namespace ondrel::bench
