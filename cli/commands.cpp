#include "commands.h"

#include "core/models/workspace_store.h"
#include "core/services/file_access.h"
#include "core/services/sqlite_preference_store.h"
#include "core/services/storage_service.h"

#include <cstdio>
#include <optional>

namespace ondrel::cli {

namespace {

constexpr char kUsage[] =
    "usage: ondrel-cli COMMAND [ARGS]\n"
    "\n"
    "Ondrel's command-line companion.\n"
    "\n"
    "commands:\n"
    "  check FILE                 tell whether FILE would import, and what it holds\n"
    "  export [--store PATH]      print the stored workspace as an export file would hold it\n"
    "  import FILE [--store PATH] replace the stored workspace with FILE (not while Ondrel runs)\n"
    "  --version                  print the version\n"
    "  --help                     print this help\n"
    "\n"
    "The store is the app's own unless --store names another.\n";

void printErr(const QString& message)
{
    std::fprintf(stderr, "ondrel-cli: %s\n", message.toUtf8().constData());
}

int usageError(const QString& message)
{
    printErr(message);
    std::fprintf(stderr, "\n%s", kUsage);
    return 2;
}

QString summary(const WorkspaceStore& s)
{
    qsizetype schedules = 0;
    for (const auto& [day, list] : s.calendarSchedules)
        schedules += static_cast<qsizetype>(list.size());
    return QStringLiteral("%1 pages, %2 blocks, %3 schedules, workspace \"%4\"")
        .arg(s.pages.size())
        .arg(s.blocks.size())
        .arg(schedules)
        .arg(s.workspaceName);
}

// Reads FILE exactly as the app's import does.
std::optional<WorkspaceStore> readWorkspaceFile(const QString& path)
{
    QString error;
    const auto text = readWholeFile(path, &error);
    if (!text) {
        printErr(QStringLiteral("cannot read %1").arg(error));
        return std::nullopt;
    }
    try {
        return decodeWorkspace(*text);
    } catch (const DocumentError& e) {
        printErr(QStringLiteral("%1 would not import: %2").arg(path, e.message()));
        return std::nullopt;
    }
}

struct Options
{
    QStringList positional;
    QString storePath;
};

std::optional<Options> parseOptions(QStringList args, int maxPositional, QString* error)
{
    Options o;
    o.storePath = SqlitePreferenceStore::defaultPath();
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--store")) {
            if (args.isEmpty()) {
                *error = QStringLiteral("--store needs a path");
                return std::nullopt;
            }
            o.storePath = args.takeFirst();
        } else if (a.startsWith(QLatin1String("--store="))) {
            o.storePath = a.mid(8);
        } else if (a.startsWith(QLatin1String("--"))) {
            *error = QStringLiteral("unknown option %1").arg(a);
            return std::nullopt;
        } else {
            o.positional << a;
        }
    }
    if (o.positional.size() > maxPositional) {
        *error = QStringLiteral("too many arguments");
        return std::nullopt;
    }
    return o;
}

int check(const Options& o)
{
    if (o.positional.size() != 1)
        return usageError(QStringLiteral("check needs one FILE"));
    const auto store = readWorkspaceFile(o.positional[0]);
    if (!store)
        return 1;
    std::printf("%s\n", summary(*store).toUtf8().constData());
    return 0;
}

int exportStore(const Options& o)
{
    if (!o.positional.isEmpty())
        return usageError(QStringLiteral("export takes no FILE; it prints to standard output"));
    try {
        // Reading needs no lock: a running app may keep writing meanwhile, and the reader sees the
        // last committed save.
        SqlitePreferenceStore prefs(o.storePath, SqlitePreferenceStore::Access::ReadOnly);
        const auto text = prefs.get(kWorkspaceKey);
        if (!text) {
            printErr(QStringLiteral("the store %1 holds no workspace yet (Ondrel writes it after the first change)")
                         .arg(o.storePath));
            return 1;
        }
        const std::string out = encodeWorkspace(decodeWorkspace(*text));
        std::fwrite(out.data(), 1, out.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const DocumentError& e) {
        printErr(QStringLiteral("the stored workspace cannot be read: %1").arg(e.message()));
    } catch (const StorageError& e) {
        printErr(QString::fromUtf8(e.what()));
    }
    return 1;
}

int importFile(const Options& o)
{
    if (o.positional.size() != 1)
        return usageError(QStringLiteral("import needs one FILE"));
    auto store = readWorkspaceFile(o.positional[0]);
    if (!store)
        return 1;
    try {
        SqlitePreferenceStore prefs(o.storePath);
        store->lastSyncedAt = LocalDateTime::now();
        prefs.set(kWorkspaceKey, encodeWorkspace(*store));
    } catch (const StoreLockedError&) {
        printErr(QStringLiteral("Ondrel is running with the store %1; close it and import again").arg(o.storePath));
        return 1;
    } catch (const StorageError& e) {
        printErr(QString::fromUtf8(e.what()));
        return 1;
    }
    std::printf("imported: %s\n", summary(*store).toUtf8().constData());
    return 0;
}

} // namespace

int run(const QStringList& args)
{
    if (args.isEmpty())
        return usageError(QStringLiteral("no command given"));
    const QString command = args.first();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == QLatin1String("--version")) {
        std::printf("ondrel-cli %s\n", ONDREL_VERSION);
        return 0;
    }
    QString error;
    const auto options = parseOptions(args.mid(1), 1, &error);
    if (!options)
        return usageError(error);
    if (command == QLatin1String("check"))
        return check(*options);
    if (command == QLatin1String("export"))
        return exportStore(*options);
    if (command == QLatin1String("import"))
        return importFile(*options);
    return usageError(QStringLiteral("unknown command \"%1\"").arg(command));
}

} // namespace ondrel::cli
