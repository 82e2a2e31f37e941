/*
 * Implements ondrel-cli. run answers help and version first, then parses the remaining arguments
 * once with parseOptions. It rejects options that belong to another command and dispatches on the
 * command name. Reading commands load the workspace through readStore over a read-only SQLite
 * store. move, import-md and import-ics edit through editStoredWorkspace with a lambda that
 * returns a StoredEdit. import replaces the stored text whole. Exit codes are 0 for success, 1 for
 * a failure reported on stderr, 2 for a usage error followed by this help, and 3 when sql --check
 * finds warnings.
 */
#include "commands.h"

#include "calendar_commands.h"
#include "canvas/canvas_picture.h"
#include "stored_workspace.h"

#include "core/erd/sql_checks.h"
#include "core/erd/sql_generator.h"
#include "core/models/block_model.h"
#include "core/models/workspace_store.h"
#include "core/operations/page_operations.h"
#include "core/operations/search.h"
#include "core/providers/workspace_provider.h"
#include "core/services/file_access.h"
#include "core/services/sqlite_preference_store.h"
#include "core/services/storage_service.h"
#include "core/transfer/markdown_export.h"
#include "core/transfer/markdown_import.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace ondrel::cli {

namespace {

// Help text: `--help` prints it to stdout, and usageError appends it to stderr after each message.
constexpr char kUsage[] =
    "usage: ondrel-cli COMMAND [ARGS]\n"
    "\n"
    "Ondrel's command-line companion.\n"
    "\n"
    "commands:\n"
    "  check FILE                 tell whether FILE would import, and what it holds\n"
    "  export [--store PATH]      print the stored workspace as an export file would hold it\n"
    "  export --format FORMAT [--page ID] [--store PATH] OUT\n"
    "                             write the stored workspace, or one page with its subpages, to OUT\n"
    "                             in another format: md writes Markdown files into the folder OUT\n"
    "                             (a page with subpages as its file and a folder beside it)\n"
    "  export --format svg|png [--scale 1|2] --page ID [--store PATH] OUT\n"
    "                             write a picture of a design or ERD page to OUT, as the app\n"
    "                             draws it in the light theme (PNG at 1 or 2 pixels per unit)\n"
    "  export --format ics [--store PATH] OUT\n"
    "                             write the stored schedules to OUT as an iCalendar file (\"-\" for\n"
    "                             standard output), times in the workspace's time zone\n"
    "  import FILE [--store PATH] replace the stored workspace with FILE (not while Ondrel runs)\n"
    "  import-md PATH [--store PATH]\n"
    "                             add a Markdown file as a page, or a folder as a page tree, to the\n"
    "                             stored workspace (not while Ondrel runs)\n"
    "  import-ics FILE [--store PATH]\n"
    "                             add the events of an iCalendar file as schedules (not while\n"
    "                             Ondrel runs)\n"
    "  move PAGE_ID --to PARENT_ID|root [--index N] [--store PATH]\n"
    "                             put a page under another page (last, or at place N among its\n"
    "                             pages, counted from 0) or at the top level (not while Ondrel runs)\n"
    "  search QUERY [--store PATH]\n"
    "                             print the pages and blocks that match QUERY, best first\n"
    "  sql --dialect DB FILE [--page ID] [--check]\n"
    "                             print the SQL of an ERD: FILE is a diagram or a workspace file;\n"
    "                             DB is mysql, postgresql, sqlite, oracle or sqlserver; --check also\n"
    "                             prints on stderr, one line each, what DB would refuse or take\n"
    "                             otherwise (empty or too long names, names DB takes as the same,\n"
    "                             tables without columns, types DB lacks, MySQL rows too long) and\n"
    "                             exits with 3 if any\n"
    "  --version                  print the version\n"
    "  --help                     print this help\n"
    "\n"
    "The store is the app's own unless --store names another.\n";

// needsGui uses this to tell that an export will paint a picture.
bool isPictureFormat(const QString& format)
{
    return format == QLatin1String("svg") || format == QLatin1String("png");
}

// Every usage error exits with 2, unlike run-time failures, which exit with 1.
int usageError(const QString& message)
{
    printErr(message);
    std::fprintf(stderr, "\n%s", kUsage);
    return 2;
}

QString summary(const WorkspaceStore& s)
{
    // Schedules are grouped by day, so the total adds up every day's list. For example, lists of 3
    // and 1 give 4.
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
    auto text = readWholeFile(path, &error);
    // When reading fails, the error text filled in by readWholeFile is reported and nothing is
    // returned.
    if (!text) {
        printErr(QStringLiteral("cannot read %1").arg(error));
        return std::nullopt;
    }
    try {
        WorkspaceStore store = decodeWorkspace(*text);
        text.reset();          // read once; a large file is not held beside its store
        encodeVerified(store); // what import would store must read back
        return store;
    } catch (const DocumentError& e) {
        printErr(QStringLiteral("%1 would not import: %2").arg(path, e.message()));
        return std::nullopt;
    }
}

// Every value option stays an empty string unless given, and empty is treated as not given, except
// storePath, which starts at the app's own store.
struct Options
{
    QStringList positional;
    QString storePath;
    QString dialect;
    QString page;
    QString to;
    QString index;
    QString format;
    QString scale;
    bool check = false;
};

// Takes --store, --dialect and --page (as "--name VALUE" or "--name=VALUE"), the flag --check, and
// plain arguments.
std::optional<Options> parseOptions(QStringList args, int maxPositional, QString* error)
{
    Options o;
    o.storePath = SqlitePreferenceStore::defaultPath();
    // Pointers to members let a single loop fill any of the seven value options by name.
    const std::pair<const char*, QString Options::*> named[] = {
        {"store", &Options::storePath}, {"dialect", &Options::dialect}, {"page", &Options::page},  {"to", &Options::to},
        {"index", &Options::index},     {"format", &Options::format},   {"scale", &Options::scale}};
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        // Anything without a leading "--" is positional, so "-" as OUT (standard output for ics)
        // stays a plain argument.
        if (!a.startsWith(QLatin1String("--"))) {
            o.positional << a;
            continue;
        }
        // --check takes no value. "--check=x" is not matched here, and "check" is not in the
        // table, so it is reported as unknown.
        if (a == QLatin1String("--check")) {
            o.check = true;
            continue;
        }
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        // The name lies between the dashes and any '='. For "--page=abc", eq is 6 and mid(2, 4)
        // gives "page".
        const QString name = a.mid(2, eq < 0 ? -1 : eq - 2);
        bool known = false;
        for (const auto& [option, member] : named) {
            if (name != QLatin1String(option))
                continue;
            known = true;
            // The "=" form takes whatever follows, even nothing, so "--page=" leaves the page
            // empty, that is, not given. A repeated option keeps its last value.
            if (eq >= 0) {
                o.*member = a.mid(eq + 1);
            } else if (args.isEmpty()) {
                *error = QStringLiteral("--%1 needs a value").arg(name);
                return std::nullopt;
            } else {
                // The spaced form takes the next argument as is, even one that starts with "--".
                o.*member = args.takeFirst();
            }
        }
        if (!known) {
            *error = QStringLiteral("unknown option %1").arg(a);
            return std::nullopt;
        }
    }
    // The positional count is checked only after every argument has been read, so the error for an
    // unknown option comes first.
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

// The workspace stored at --store, or nothing after saying why. Reading needs no lock: a running app
// may keep writing meanwhile, and the reader sees the last committed save.
std::optional<WorkspaceStore> readStore(const Options& o)
{
    try {
        // Read-only access: the store is opened without taking the lock a running app holds.
        SqlitePreferenceStore prefs(o.storePath, SqlitePreferenceStore::Access::ReadOnly);
        const auto text = prefs.get(kWorkspaceKey);
        // A store with no workspace key gets its own message, distinct from one that cannot be
        // decoded.
        if (!text) {
            printErr(QStringLiteral("the store %1 holds no workspace yet (Ondrel writes it after the first change)")
                         .arg(o.storePath));
            return std::nullopt;
        }
        // Decoding errors surface as DocumentError and opening errors as StorageError. Each is
        // reported and turned into nothing.
        return decodeWorkspace(*text);
    } catch (const DocumentError& e) {
        printErr(QStringLiteral("the stored workspace cannot be read: %1").arg(e.message()));
    } catch (const StorageError& e) {
        printErr(QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

// A picture of a canvas page, painted as the app paints it.
int exportPicture(const Options& o)
{
    PictureOptions picture;
    // This is reached only for svg or png through kExportFormats, so anything other than png means
    // svg.
    picture.format = o.format == QLatin1String("png") ? PictureFormat::png : PictureFormat::svg;
    // --scale is optional. When it is given it must be exactly "1" or "2", and only with png.
    if (!o.scale.isEmpty()) {
        if (picture.format != PictureFormat::png)
            return usageError(QStringLiteral("--scale is an option of --format png"));
        if (o.scale != QLatin1String("1") && o.scale != QLatin1String("2"))
            return usageError(QStringLiteral("--scale takes 1 or 2"));
        picture.scale = o.scale.toInt();
    }
    if (o.page.isEmpty())
        return usageError(QStringLiteral("export --format %1 needs --page ID").arg(o.format));
    if (o.positional.size() != 1)
        return usageError(QStringLiteral("export --format %1 needs one OUT file").arg(o.format));
    const auto store = readStore(o);
    if (!store)
        return 1;
    QString refusal;
    // pictureSource refuses a page it cannot draw and fills `refusal` with the reason.
    const auto source = pictureSource(*store, o.page, &refusal);
    if (!source) {
        printErr(refusal);
        return 1;
    }
    const PictureOutcome outcome = paintPicture(*source, picture);
    if (!outcome.picture) {
        printErr(outcome.refusal);
        return 1;
    }
    const QByteArray& bytes = outcome.picture->bytes;
    // The picture bytes are copied into a std::string because writeWholeFile takes that type.
    if (const auto error = writeWholeFile(o.positional[0], std::string(bytes.constData(), bytes.size()))) {
        printErr(*error);
        return 1;
    }
    std::printf("exported: %s (%dx%d)\n", o.positional[0].toUtf8().constData(), outcome.picture->size.width(),
                outcome.picture->size.height());
    return 0;
}

int exportStore(const Options& o)
{
    if (!o.positional.isEmpty())
        return usageError(QStringLiteral("export takes no FILE; it prints to standard output"));
    const auto store = readStore(o);
    if (!store)
        return 1;
    // The store is encoded again after decoding, so the output is encodeWorkspace's form, not the
    // stored text byte for byte.
    const std::string out = encodeWorkspace(*store);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int exportIcs(const Options& o)
{
    if (o.positional.size() != 1)
        return usageError(QStringLiteral("export --format ics needs OUT"));
    const auto store = readStore(o);
    if (!store)
        return 1;
    return exportCalendar(*store, o.positional[0]);
}

int importIcs(const Options& o)
{
    if (o.positional.size() != 1)
        return usageError(QStringLiteral("import-ics needs one FILE"));
    return importCalendar(o.positional[0], o.storePath);
}

int search(const Options& o)
{
    // A query of only whitespace counts as missing.
    if (o.positional.size() != 1 || o.positional[0].trimmed().isEmpty())
        return usageError(QStringLiteral("search needs one QUERY"));
    const auto store = readStore(o);
    if (!store)
        return 1;
    // One hit per line: score, kind, page title, and the text around the match.
    for (const SearchResult& hit : searchWorkspace(*store, o.positional[0])) {
        // The first arg fills %1 with the score, and the two-string arg fills %2 and %3 with the
        // match type and the page title.
        QString line = QStringLiteral("%1\t%2\t%3").arg(hit.score).arg(hit.matchType, hit.pageTitle);
        if (hit.snippet)
            line += QLatin1Char('\t') + *hit.snippet;
        // Line breaks from titles or snippets become spaces, so each hit stays on one output line.
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        std::fputs(line.toUtf8().constData(), stdout);
        std::fputc('\n', stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int importFile(const Options& o)
{
    if (o.positional.size() != 1)
        return usageError(QStringLiteral("import needs one FILE"));
    QString error;
    auto file = readWholeFile(o.positional[0], &error);
    if (!file) {
        printErr(QStringLiteral("cannot read %1").arg(error));
        return 1;
    }
    // Read, stamped and encoded once; each stage lets go of what the next no longer needs, so a large
    // file, its document and its text are never all held at once.
    std::string text;
    QString imported;
    try {
        // The store is held in an optional so it can be freed in the middle of the try, once its
        // text exists.
        std::optional<WorkspaceStore> store = decodeWorkspace(*file);
        file.reset();
        // Stamping happens before encoding, so the stored text carries the time of this import.
        store->lastSyncedAt = LocalDateTime::now();
        // The summary is taken now because the store is gone by the time success is printed.
        imported = summary(*store);
        text = encodeWorkspace(*store);
        store.reset();
        // Runs only after the file, its store and the decoded document are all released.
        returnFreedMemory();
        try {
            verifyWorkspaceText(text); // what is stored must read back
        } catch (const DocumentError& e) {
            // Rethrown with a prefix so the outer handler reports it with the same "would not
            // import" opening.
            throw DocumentError(QStringLiteral("it would be stored in a form that cannot be read back: ") +
                                e.message());
        }
    } catch (const DocumentError& e) {
        printErr(QStringLiteral("%1 would not import: %2").arg(o.positional[0], e.message()));
        return 1;
    }
    // Storage failures are handled apart from decoding, after the text is ready. Handlers are
    // tried in order, so a locked store is matched before the general StorageError.
    try {
        SqlitePreferenceStore prefs(o.storePath);
        prefs.set(kWorkspaceKey, text);
    } catch (const DocumentError& e) {
        printErr(QStringLiteral("%1 would not import: %2").arg(o.positional[0], e.message()));
        return 1;
    } catch (const StoreLockedError&) {
        printErr(QStringLiteral("Ondrel is running with the store %1; close it and import again").arg(o.storePath));
        return 1;
    } catch (const StorageError& e) {
        printErr(QString::fromUtf8(e.what()));
        return 1;
    }
    std::printf("imported: %s\n", imported.toUtf8().constData());
    return 0;
}

int movePageInStore(const Options& o)
{
    if (o.positional.size() != 1)
        return usageError(QStringLiteral("move needs one PAGE_ID"));
    if (o.to.isEmpty())
        return usageError(QStringLiteral("move needs --to PARENT_ID, or --to root for the top level"));
    // -1 stands for "last among the parent's pages" when --index is absent.
    int index = -1;
    if (!o.index.isEmpty()) {
        bool ok = false;
        index = o.index.toInt(&ok);
        // Rejects text that is not a number as well as negative numbers. 0 is the first place.
        if (!ok || index < 0)
            return usageError(QStringLiteral("--index needs a whole number from 0"));
    }
    return editStoredWorkspace(o.storePath, QStringLiteral("move"), [&](WorkspaceProvider& provider) -> StoredEdit {
        const QString pageId = o.positional[0];
        // "root" becomes a null QString, which is what the parentId.isNull() test below takes as
        // the top level.
        const QString parentId = o.to == QLatin1String("root") ? QString() : o.to;
        // This snapshot lets the code detect a move that changed nothing, by comparing whole
        // encodings afterwards.
        const std::string before = encodeWorkspace(provider.store());
        if (const auto refusal = movePage(provider, pageId, parentId, index))
            return {.refusal = QStringLiteral("cannot move %1: %2").arg(pageId, *refusal)};
        const PageModel* page = provider.store().pages.find(pageId);
        const PageModel* parent = parentId.isNull() ? nullptr : provider.store().pages.find(parentId);
        // The place reported is the page's index in its new list, read after the move.
        const QStringList& list = parent ? parent->children : provider.store().rootPageIds;
        const QString where =
            QStringLiteral("%1, place %2")
                .arg(parent ? QStringLiteral("under \"%1\"").arg(parent->title) : QStringLiteral("at the top level"))
                .arg(list.indexOf(pageId));
        // Moving a page to where it already is gives identical text, so the result is reported as
        // "already there" with changed set to false.
        if (encodeWorkspace(provider.store()) == before)
            return {.report = QStringLiteral("already there: \"%1\" %2").arg(page->title, where), .changed = false};
        return {.report = QStringLiteral("moved: \"%1\" %2").arg(page->title, where)};
    });
}

int importMarkdown(const Options& o)
{
    if (o.positional.size() != 1)
        return usageError(QStringLiteral("import-md needs one PATH (a .md file or a folder)"));
    const QString path = o.positional[0];
    // Read inside the edit, so a running app refuses before the files are read.
    return editStoredWorkspace(o.storePath, QStringLiteral("import"), [&](WorkspaceProvider& provider) -> StoredEdit {
        // A folder becomes a page tree and anything else is read as one Markdown file.
        const MarkdownRead read = QFileInfo(path).isDir() ? readMarkdownFolder(path) : readMarkdownFile(path);
        if (!read.page)
            return {.refusal = QStringLiteral("%1 would not import: %2").arg(path, read.refusal)};
        // The counts are taken before the import so the report can give how many pages and blocks
        // it added.
        const qsizetype pagesBefore = provider.store().pages.size();
        const qsizetype blocksBefore = provider.store().blocks.size();
        const QString id = importMarkdownPages(provider, *read.page);
        QString said = QStringLiteral("imported: %1 pages, %2 blocks as \"%3\" (%4)")
                           .arg(provider.store().pages.size() - pagesBefore)
                           .arg(provider.store().blocks.size() - blocksBefore)
                           .arg(read.page->title, id);
        if (read.skippedFiles > 0)
            said += QStringLiteral("; %1 files that are not Markdown left out").arg(read.skippedFiles);
        return {.report = said};
    });
}

int exportMarkdown(const Options& o)
{
    if (o.positional.size() != 1)
        return usageError(QStringLiteral("export --format md needs the folder OUT to write into"));
    const auto store = readStore(o);
    if (!store)
        return 1;
    // An empty --page exports the whole workspace. A given id must name a page that is not
    // archived.
    if (!o.page.isEmpty()) {
        const PageModel* page = store->pages.find(o.page);
        if (!page || page->isArchived) {
            printErr(QStringLiteral("the workspace has no page with the id %1 outside the trash").arg(o.page));
            return 1;
        }
    }
    const QString folder = o.positional[0];
    // mkpath also makes missing parent folders and succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        printErr(QStringLiteral("cannot make the folder %1").arg(folder));
        return 1;
    }
    MarkdownExport out(*store, o.page, folder);
    // markdownPicture draws the pictures for canvas pages, which is why needsGui asks for a
    // display for md.
    out.setPictureMaker(markdownPicture);
    if (!out.writeAll(*store)) {
        // Falls back to a generic message when the exporter gives no error of its own.
        printErr(out.error().value_or(QStringLiteral("cannot write %1").arg(folder)));
        return 1;
    }
    std::printf("exported: %lld files, %lld blocks into %s\n", static_cast<long long>(out.filesWritten()),
                static_cast<long long>(out.blocksWritten()), folder.toUtf8().constData());
    return 0;
}

// The formats export writes besides its own JSON, each by its own command.
constexpr std::pair<const char*, int (*)(const Options&)> kExportFormats[] = {
    {"md", exportMarkdown},
    {"ics", exportIcs},
    {"svg", exportPicture},
    {"png", exportPicture},
};

int exportIn(const Options& o)
{
    // Checked before dispatch, so --scale is also refused for json, md and ics.
    if (!o.scale.isEmpty() && o.format != QLatin1String("png"))
        return usageError(QStringLiteral("--scale is an option of --format png"));
    // With no --format the export is the workspace JSON itself, printed to standard output.
    if (o.format.isEmpty() || o.format == QLatin1String("json"))
        return exportStore(o);
    QStringList names;
    for (const auto& [name, command] : kExportFormats) {
        if (o.format == QLatin1String(name))
            return command(o);
        // The list grows as entries fail to match. On an unknown format it names all four: "md,
        // ics, svg, png".
        names << QLatin1String(name);
    }
    return usageError(QStringLiteral("unknown format \"%1\"; use %2").arg(o.format, names.join(QStringLiteral(", "))));
}

// The diagram text of FILE: the file itself, or the canvas of an ERD page when FILE is a workspace.
std::optional<std::string> diagramText(const QString& path, const QString& pageId)
{
    QString error;
    auto text = readWholeFile(path, &error);
    if (!text) {
        printErr(QStringLiteral("cannot read %1").arg(error));
        return std::nullopt;
    }
    Json probe;
    try {
        probe = parseJson(*text);
    } catch (const DocumentError& e) {
        printErr(QStringLiteral("%1: %2").arg(path, e.message()));
        return std::nullopt;
    }
    // Only a JSON object with a "workspaceId" key is taken for a workspace. Anything else is
    // returned unchanged as diagram text.
    if (!probe.is_object() || !probe.contains("workspaceId")) {
        if (!pageId.isEmpty()) {
            printErr(QStringLiteral("--page needs a workspace file; %1 is a diagram").arg(path));
            return std::nullopt;
        }
        return text;
    }

    WorkspaceStore store;
    try {
        // fromJson takes the parsed document, so the file is parsed only once.
        store = WorkspaceStore::fromJson(std::move(probe));
    } catch (const DocumentError& e) {
        printErr(QStringLiteral("%1 is not a readable workspace: %2").arg(path, e.message()));
        return std::nullopt;
    }
    QList<const PageModel*> erdPages;
    for (const auto& [id, page] : store.pages)
        if (page.pageType == PageType::erd)
            erdPages << &page;
    const PageModel* chosen = nullptr;
    // An explicit --page wins. Otherwise a single ERD page is chosen, and none or several are
    // errors.
    if (!pageId.isEmpty()) {
        chosen = store.pages.find(pageId);
        if (!chosen || chosen->pageType != PageType::erd) {
            printErr(QStringLiteral("%1 has no ERD page with the id %2").arg(path, pageId));
            // Reset so that a page that exists but is not an ERD page also falls through to the
            // failure below.
            chosen = nullptr;
        }
    } else if (erdPages.size() == 1) {
        chosen = erdPages.first();
    } else if (erdPages.isEmpty()) {
        printErr(QStringLiteral("%1 has no ERD page").arg(path));
    } else {
        QString list;
        for (const PageModel* p : erdPages)
            list += QStringLiteral("\n  %1  %2").arg(p->id, p->title);
        // Lists each ERD page's id and title on its own indented line, so the user can pick one
        // for --page.
        printErr(
            QStringLiteral("%1 has %2 ERD pages; name one with --page:%3").arg(path).arg(erdPages.size()).arg(list));
    }
    if (!chosen)
        return std::nullopt;

    // The page's canvas block, as the ERD view finds it; no block or an empty one is an empty diagram.
    for (const QString& id : chosen->blockIds) {
        const StoredBlock* stored = store.blocks.find(id);
        // Ids with no stored block are skipped, and the first block of the canvas type gives the
        // diagram.
        if (!stored)
            continue;
        try {
            const BlockModel block = BlockModel::fromJson(stored->json());
            if (block.type == BlockType::erdCanvas)
                return toStd(block.text);
        } catch (const DocumentError& e) {
            printErr(QStringLiteral("%1: %2").arg(path, e.message()));
            return std::nullopt;
        }
    }
    // An empty string means an empty diagram. sql then generates from default ErdCanvasData.
    return std::string();
}

// A name on one line of output: in double quotes, with quotes, backslashes and line breaks escaped.
QString quotedName(const QString& name)
{
    // For example, a"b becomes "a\"b" and a line break inside a name becomes \n, so each warning
    // stays on one line.
    QString out = QStringLiteral("\"");
    for (const QChar c : name) {
        if (c == u'"' || c == u'\\')
            out += QLatin1Char('\\') + c;
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

int sql(const Options& o)
{
    if (o.positional.size() != 1)
        return usageError(QStringLiteral("sql needs one FILE"));
    // The dialect is lowercased first, so "MySQL" and "mysql" both match.
    const auto dialect = sqlDbFromName(o.dialect.toLower());
    if (!dialect)
        return usageError(
            o.dialect.isEmpty()
                ? QStringLiteral("sql needs --dialect mysql|postgresql|sqlite|oracle|sqlserver")
                : QStringLiteral("unknown dialect \"%1\"; use mysql, postgresql, sqlite, oracle or sqlserver")
                      .arg(o.dialect));
    const auto text = diagramText(o.positional[0], o.page);
    if (!text)
        return 1;
    ErdCanvasData data;
    // An empty diagram skips parsing and keeps the default-constructed data.
    if (!text->empty()) {
        QString error;
        auto read = ErdCanvasData::tryFromJsonString(*text, &error);
        if (!read) {
            printErr(QStringLiteral("the diagram cannot be read: %1").arg(error));
            return 1;
        }
        data = std::move(*read);
    }
    const std::string out = toStd(generateSqlFromErd(data, *dialect));
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0)
        return 1;
    // Warnings are computed only with --check, and only after the SQL has been flushed to stdout.
    if (!o.check)
        return 0;
    const std::vector<SqlWarning> warnings = checkSqlForErd(data, *dialect);
    for (const SqlWarning& w : warnings) {
        // A warning about the table itself names the table alone.
        const QString line = w.column ? QStringLiteral("warning: table %1, column %2: %3\n")
                                            .arg(quotedName(w.table), quotedName(*w.column), w.message)
                                      : QStringLiteral("warning: table %1: %2\n").arg(quotedName(w.table), w.message);
        std::fputs(line.toUtf8().constData(), stderr);
    }
    // Any warning turns the exit code to 3, even though the SQL was printed.
    return warnings.empty() ? 0 : 3;
}

} // namespace

bool needsGui(const QStringList& args)
{
    // Pictures lay out text and draw through QtGui, and a Markdown export draws its canvas pages;
    // everything else runs without a display.
    if (args.value(0) != QLatin1String("export"))
        return false;
    const auto draws = [](const QString& format) { return isPictureFormat(format) || format == QLatin1String("md"); };
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--format") && draws(args.value(i + 1)))
            return true;
        // Nine is the length of "--format=", so the rest is the format name.
        if (args[i].startsWith(QLatin1String("--format=")) && draws(args[i].mid(9)))
            return true;
    }
    return false;
}

int run(const QStringList& args)
{
    if (args.isEmpty())
        return usageError(QStringLiteral("no command given"));
    const QString command = args.first();
    // Help and version are answered before option parsing, so no other argument can make them
    // fail.
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == QLatin1String("--version")) {
        std::printf("ondrel-cli %s\n", ONDREL_VERSION);
        return 0;
    }
    QString error;
    // Everything after the command is options. Each command takes at most one plain argument.
    const auto options = parseOptions(args.mid(1), 1, &error);
    if (!options)
        return usageError(error);
    // These checks run before dispatch. For example, "search x --check" is a usage error with exit
    // code 2.
    if (options->check && command != QLatin1String("sql"))
        return usageError(QStringLiteral("--check is an option of sql"));
    if ((!options->to.isEmpty() || !options->index.isEmpty()) && command != QLatin1String("move"))
        return usageError(QStringLiteral("--to and --index are options of move"));
    if (!options->format.isEmpty() && command != QLatin1String("export"))
        return usageError(QStringLiteral("--format is an option of export"));
    if (command == QLatin1String("check"))
        return check(*options);
    if (command == QLatin1String("export"))
        return exportIn(*options);
    if (command == QLatin1String("import-md"))
        return importMarkdown(*options);
    if (command == QLatin1String("import-ics"))
        return importIcs(*options);
    if (command == QLatin1String("import"))
        return importFile(*options);
    if (command == QLatin1String("sql"))
        return sql(*options);
    if (command == QLatin1String("search"))
        return search(*options);
    if (command == QLatin1String("move"))
        return movePageInStore(*options);
    // Unknown commands get the usage error only after option parsing has succeeded.
    return usageError(QStringLiteral("unknown command \"%1\"").arg(command));
}

} // namespace ondrel::cli
