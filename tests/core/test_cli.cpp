/*
 * Tests the command-line tool by starting its binary (the path comes from ONDREL_CLI_PATH) as a
 * child process and checking the exit status, stdout and stderr of each run. Most tests build a
 * workspace in memory from StorageService::createDefault or WorkspaceStore::create and the page,
 * block and canvas models. They encode it as JSON in a temporary folder, load it into a SQLite
 * store with `import`, and then drive other commands against that store. Results are read back
 * with `export` and decodeWorkspace. The statuses checked are 0 for success, 1 for a refused or
 * failed action, 2 for a wrong command line, and 3 for `sql --check` with warnings. While a
 * SqlitePreferenceStore is open on the same store path, the writing commands refuse with "Ondrel
 * is running" and the reading ones still work.
 */
#include "core/design/design_element.h"
#include "core/erd/sql_checks.h"
#include "core/erd/sql_generator.h"
#include "core/models/block_model.h"
#include "core/models/calendar_schedule.h"
#include "core/models/workspace_store.h"
#include "core/services/file_access.h"
#include "core/services/sqlite_preference_store.h"
#include "core/services/storage_service.h"

#include <QtTest>

#include <sys/stat.h>

using namespace ondrel;

namespace {

// Adds a root page of one block to `doc`; its id.
QString addOneBlockPage(WorkspaceStore& doc, const QString& title, PageType type, BlockType kind, const QString& text)
{
    // The page is built first so the block can be created with the page's id as its owner.
    PageModel p = PageModel::create(title, type);
    BlockModel b = BlockModel::create(p.id, kind);
    b.text = text;
    p.blockIds << b.id;
    // Blocks are stored as JSON keyed by their id, and the page refers to them only through
    // blockIds, so both entries must be written for the page to show its block.
    doc.blocks.insertOrAssign(b.id, b.toJson());
    doc.rootPageIds << p.id;
    // The id is copied out before `p` is moved into the map, because `p` must not be read after
    // the move.
    const QString id = p.id;
    doc.pages.insertOrAssign(id, std::move(p));
    return id;
}

} // namespace

// Each private slot is one QtTest case. The cases share the temporary folder m_dir, so each case
// picks its own store path, such as "store/", "md/", "moves/" or "search/", to keep its stores
// apart.
class TestCli : public QObject
{
    Q_OBJECT

    struct Run
    {
        // The child process's exit code, which the tests compare with 0, 1, 2 or 3.
        int status;
        // Kept as raw bytes so exported JSON can be compared byte for byte between runs and
        // decoded with decodeWorkspace.
        QByteArray out;
        // Decoded as UTF-8 so Korean messages can be matched with QString::contains.
        QString err;
    };

    // Runs the tool to completion with no input, waiting up to 60 seconds. Both output streams are
    // read only after it finishes.
    static Run run(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral(ONDREL_CLI_PATH), args);
        p.waitForFinished(60000);
        return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
    }

    // Removed with the test object when the run ends. file() writes into it, so a later file()
    // call with the same name overwrites the earlier content.
    QTemporaryDir m_dir;

    // Writes `content` under `name` in m_dir and returns the full path to pass on a command line.
    QString file(const QString& name, const std::string& content)
    {
        const QString path = m_dir.filePath(name);
        writeWholeFile(path, content);
        return path;
    }

private slots:
    // Options and commands that are unknown, a command missing its argument, and an option the
    // command does not take all give status 2 without doing anything.
    void versionAndHelp()
    {
        const Run version = run({"--version"});
        QCOMPARE(version.status, 0);
        // The version line is the tool's name followed by the build's ONDREL_VERSION macro.
        QCOMPARE(version.out.trimmed(), QByteArray("ondrel-cli " ONDREL_VERSION));
        const Run help = run({"--help"});
        QCOMPARE(help.status, 0);
        QVERIFY(help.out.contains("usage: ondrel-cli"));
        QVERIFY(help.out.contains("import FILE"));
        QCOMPARE(run({"frobnicate"}).status, 2);
        QCOMPARE(run({"check"}).status, 2);
        QCOMPARE(run({"export", "--bogus"}).status, 2);
    }

    // Each row pairs a file's content with the expected status and a piece of the message. Success
    // is reported on stdout and refusal on stderr.
    void checkTellsWhatAFileHolds_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const std::string good = encodeWorkspace(StorageService::createDefault());
        // The default workspace is summed up as 3 pages, 6 blocks and no schedules, together with
        // its name.
        QTest::newRow("export file") << QByteArray::fromStdString(good) << 0
                                     << "3 pages, 6 blocks, 0 schedules, workspace \"My Ondrel\"";
        QTest::newRow("no workspaceId") << QByteArray(R"({"workspaceName":"x"})") << 1
                                        << "would not import: workspace: \"workspaceId\" is missing";
        // The message names the failing field inside the page it belongs to, so a missing field is
        // easy to find.
        QTest::newRow("page without createdAt")
            << QByteArray(R"({"workspaceId":"w","pages":{"page_1":{"id":"page_1","updatedAt":"2025-01-01T00:00:00"}}})")
            << 1 << "page \"page_1\": \"createdAt\" is missing";
        QTest::newRow("JSON array") << QByteArray("[1]") << 1 << "must be a JSON object, not an array";
    }

    void checkTellsWhatAFileHolds()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, status);
        QFETCH(QString, message);
        const Run r = run({"check", file("f.json", content.toStdString())});
        QCOMPARE(r.status, status);
        // The message is looked for on stdout when the check passes and on stderr when it fails.
        const QString said = status == 0 ? QString::fromUtf8(r.out) : r.err;
        QVERIFY2(said.contains(message), qPrintable(said));
        // A file that does not exist is a failed check (1), not a usage error (2).
        QCOMPARE(run({"check", m_dir.filePath("missing.json")}).status, 1);
    }

    // Importing a workspace and exporting it again must give back the same encoding, apart from
    // lastSyncedAt.
    void importThenExportGivesTheFileBack()
    {
        WorkspaceStore doc = StorageService::createDefault();
        doc.workspaceName = QStringLiteral("가져온 공간");
        // The sync time is given a fixed value with microseconds so it can be restored exactly
        // after the round trip.
        doc.lastSyncedAt = LocalDateTime{2024, 1, 2, 3, 4, 5, 678901};
        const std::string text = encodeWorkspace(doc);
        // The store's "store" folder does not exist yet, and the import below still has to
        // succeed.
        const QString store = m_dir.filePath("store/ondrel.sqlite");

        // Exporting a store that has never been written fails with 1.
        QCOMPARE(run({"export", "--store", store}).status, 1); // nothing there yet
        const Run imported = run({"import", file("in.json", text), "--store", store});
        QCOMPARE(imported.status, 0);
        QVERIFY(imported.out.startsWith("imported: 3 pages"));

        const Run exported = run({"export", "--store=" + store});
        QCOMPARE(exported.status, 0);
        WorkspaceStore back = decodeWorkspace(exported.out.toStdString());
        // The store stamps its own sync time, so the exported value differs from the one that was
        // imported. Copying the original back makes the remaining fields compare byte for byte
        // with `text`.
        QVERIFY(back.lastSyncedAt != doc.lastSyncedAt);
        back.lastSyncedAt = doc.lastSyncedAt;
        QCOMPARE(encodeWorkspace(back), text);

        // A refused file changes nothing.
        QCOMPARE(run({"import", file("bad.json", "[]"), "--store", store}).status, 1);
        // The export is compared with the earlier one to prove that the refused import wrote
        // nothing.
        QCOMPARE(run({"export", "--store", store}).out, exported.out);

        // While the app holds the store, import refuses and export still reads.
        SqlitePreferenceStore running(store);
        const Run refused = run({"import", file("in.json", text), "--store", store});
        QCOMPARE(refused.status, 1);
        QVERIFY(refused.err.contains("Ondrel is running"));
        QCOMPARE(run({"export", "--store", store}).out, exported.out);
    }

    // export --format md writes the stored pages as files; import-md adds a file or a folder as pages,
    // refuses a file it cannot take with the reason and changes nothing, and waits while the app runs.
    void markdownOutAndIn()
    {
        WorkspaceStore doc = StorageService::createDefault();
        const QString store = m_dir.filePath("md/ondrel.sqlite");
        QCOMPARE(run({"import", file("md.json", encodeWorkspace(doc)), "--store", store}).status, 0);
        const QString out = m_dir.filePath("md-out");
        // With --format md, the last argument is the folder the .md files are written into.
        const Run exported = run({"export", "--format", "md", "--store", store, out});
        QCOMPARE(exported.status, 0);
        QVERIFY2(exported.out.startsWith("exported: "), exported.out.constData());
        QVERIFY(!QDir(out).entryList(QStringList{"*.md"}, QDir::Files).isEmpty());

        const QString page = doc.rootPageIds.first();
        const QString title = doc.pages.find(page)->title;
        const QString one = m_dir.filePath("md-one");
        // --page limits the export to that one page, and the file is named after the page's title.
        QCOMPARE(run({"export", "--format=md", "--page", page, "--store", store, one}).status, 0);
        QVERIFY(QFile::exists(one + "/" + title + ".md"));
        // An unknown page id is a failure (1). Leaving out the output folder (next line) is a
        // usage error (2).
        QCOMPARE(run({"export", "--format", "md", "--page", "page_none", "--store", store, one}).status, 1);
        QCOMPARE(run({"export", "--format", "md", "--store", store}).status, 2);
        const Run unknown = run({"export", "--format", "docx", "--store", store, one});
        QCOMPARE(unknown.status, 2);
        QVERIFY(unknown.err.contains("unknown format \"docx\""));
        // --format belongs to export, so search rejects it as a usage error.
        QCOMPARE(run({"search", "x", "--format", "md", "--store", store}).status, 2);

        // A JSON export taken as a snapshot, so the store can be shown to be unchanged after the
        // two failed imports.
        const QByteArray before = run({"export", "--store", store}).out;
        // These bytes are not valid UTF-8, and the refusal message says so.
        const Run bad = run({"import-md", file("bad.md", "\xC7\xD1\xB1\xDB"), "--store", store});
        QCOMPARE(bad.status, 1);
        QVERIFY2(bad.err.contains("UTF-8 텍스트가 아닙니다"), qPrintable(bad.err));
        // A file that does not exist also fails with 1, and neither failure changes the store.
        QCOMPARE(run({"import-md", m_dir.filePath("none.md"), "--store", store}).status, 1);
        QCOMPARE(run({"export", "--store", store}).out, before);

        const Run added = run({"import-md", file("회의.md", "# 회의\n\n- [x] 준비\n"), "--store", store});
        QCOMPARE(added.status, 0);
        // The report gives the page and block counts together with the title the new page
        // received.
        QVERIFY2(added.out.startsWith("imported: 1 pages, 2 blocks as \"회의\""), added.out.constData());
        // Importing the folder written by the export above brings the exported pages back in as
        // new pages.
        const Run folder = run({"import-md", out, "--store", store});
        QCOMPARE(folder.status, 0);
        WorkspaceStore after = decodeWorkspace(run({"export", "--store", store}).out.toStdString());
        // With the default workspace's 3 pages this is 3 × 2 + 2 = 8.
        QCOMPARE(after.pages.size(), doc.pages.size() * 2 + 2); // the file, the folder and a copy of each page
        // The folder import ends as the last root page and takes the folder's name as its title.
        QCOMPARE(after.pages.find(after.rootPageIds.last())->title, QStringLiteral("md-out"));

        SqlitePreferenceStore running(store);
        const Run refused = run({"import-md", file("회의.md", "# 회의\n"), "--store", store});
        QCOMPARE(refused.status, 1);
        QVERIFY(refused.err.contains("Ondrel is running"));
        // While the app holds the store, a Markdown export still reads it and succeeds.
        QCOMPARE(run({"export", "--format", "md", "--store", store, m_dir.filePath("md-running")}).status, 0);
    }

    // move puts a page elsewhere in the stored tree, says why it will not, and leaves a store the
    // app holds alone.
    void moveChangesWhereAPageStands()
    {
        // The two pages are found by title, because the default workspace's ids are not known in
        // advance.
        const WorkspaceStore doc = StorageService::createDefault();
        QString project, note;
        for (const auto& [id, page] : doc.pages) {
            if (page.title == "프로젝트")
                project = id;
            if (page.title == "노트")
                note = id;
        }
        QVERIFY(!project.isEmpty() && !note.isEmpty());
        const QString store = m_dir.filePath("moves/ondrel.sqlite");
        QCOMPARE(run({"import", file("moves.json", encodeWorkspace(doc)), "--store", store}).status, 0);

        // "root" as the target means the top level, and --index gives the position among the root
        // pages.
        const Run moved = run({"move", note, "--to", "root", "--index", "0", "--store", store});
        QCOMPARE(moved.status, 0);
        QVERIFY2(moved.out.startsWith("moved: \"노트\" at the top level, place 0"), moved.out.constData());
        const Run exported = run({"export", "--store", store});
        WorkspaceStore after = decodeWorkspace(exported.out.toStdString());
        QCOMPARE(after.rootPageIds.first(), note);
        // The moved page must have no parent afterwards, and the project page must be left without
        // children.
        QVERIFY(!after.pages.find(note)->parentId);
        QVERIFY(after.pages.find(project)->children.isEmpty());

        // Moving a page into itself is refused with 1 and a Korean reason.
        const Run itself = run({"move", project, "--to", project, "--store", store});
        QCOMPARE(itself.status, 1);
        QVERIFY2(itself.err.contains("페이지를 자기 자신 안으로 옮길 수 없습니다."), qPrintable(itself.err));
        // A move without --to and a negative --index are usage errors (2), as is --to given to
        // export.
        QCOMPARE(run({"move", note, "--store", store}).status, 2);
        QCOMPARE(run({"move", note, "--to", project, "--index", "-1", "--store", store}).status, 2);
        QCOMPARE(run({"export", "--to", "root", "--store", store}).status, 2);

        SqlitePreferenceStore running(store);
        const Run refused = run({"move", note, "--to", project, "--store", store});
        QCOMPARE(refused.status, 1);
        QVERIFY(refused.err.contains("Ondrel is running"));
        // The refused move must leave the store exactly as the last export showed it.
        QCOMPARE(run({"export", "--store", store}).out, exported.out);
    }

    void searchPrintsRankedHits()
    {
        WorkspaceStore doc = StorageService::createDefault();
        // Adds a root page with the given title and, when `text` is not empty, one text block
        // holding that text.
        auto addPage = [&](const QString& title, const QString& text = QString()) {
            PageModel page = PageModel::create(title);
            if (!text.isEmpty()) {
                BlockModel block = BlockModel::create(page.id, BlockType::text);
                block.text = text;
                page.blockIds << block.id;
                doc.blocks.insertOrAssign(block.id, block.toJson());
            }
            doc.rootPageIds << page.id;
            const QString id = page.id;
            doc.pages.insertOrAssign(id, std::move(page));
        };
        addPage(QStringLiteral("하늘"));
        addPage(QStringLiteral("학교"));
        addPage(QStringLiteral("메모"), QStringLiteral("한글 맞춤법\n정리"));
        const QString store = m_dir.filePath("search/ondrel.sqlite");
        QCOMPARE(run({"import", file("search.json", encodeWorkspace(doc)), "--store", store}).status, 0);

        // The query is two Hangul initial consonants. Each hit is printed as one line: score, tab,
        // the kind of match, tab, the page title, and for content hits a tab and the matched text.
        const Run hits = run({"search", "ㅎㄱ", "--store", store});
        QCOMPARE(hits.status, 0);
        // The default workspace's 시작하기 matches inside; 하늘 (ㅎㄴ) does not.
        QCOMPARE(QString::fromUtf8(hits.out), QStringLiteral("65\ttitle\t학교\n60\ttitle\t시작하기\n"
                                                             "40\tcontent\t메모\t한글 맞춤법 정리\n"));
        // A query with no hits prints nothing at all.
        QCOMPARE(run({"search", "없는 말", "--store", store}).out, QByteArray());
        // A search without a query is a usage error, and a store that does not exist is a failure
        // with 1.
        QCOMPARE(run({"search", "--store", store}).status, 2);
        QCOMPARE(run({"search", "x", "--store", m_dir.filePath("none/ondrel.sqlite")}).status, 1);
    }

    // A store the user may only read exports all the same, and leaves nothing beside it (no -shm or
    // -wal file that its folder could not take). The permission bits decide, so root is tested too.
    void exportOfAReadOnlyStore_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("file 0444") << false;
        QTest::newRow("folder 0555") << true;
    }

    // The test uses its own QTemporaryDir, so changing permissions does not touch m_dir. The JSON
    // input still goes through file() into m_dir.
    void exportOfAReadOnlyStore()
    {
        QFETCH(bool, folder);
        QTemporaryDir dir;
        const QString sub = dir.filePath("store");
        const QString store = sub + "/ondrel.sqlite";
        WorkspaceStore doc = StorageService::createDefault();
        doc.workspaceName = QStringLiteral("읽기 전용 공간");
        QCOMPARE(run({"import", file("ro.json", encodeWorkspace(doc)), "--store", store}).status, 0);
        // After the import, the store's folder holds only the database file, with no journal files
        // left beside it.
        QCOMPARE(QDir(sub).entryList(QDir::Files), QStringList{"ondrel.sqlite"});
        // Depending on the row, either the folder becomes 0555 so nothing new can be created in
        // it, or the file becomes 0444 so it cannot be written.
        QVERIFY(::chmod(QFile::encodeName(folder ? sub : store).constData(), folder ? 0555 : 0444) == 0);

        const Run exported = run({"export", "--store", store});
        QCOMPARE(exported.status, 0);
        QCOMPARE(decodeWorkspace(exported.out.toStdString()).workspaceName, QStringLiteral("읽기 전용 공간"));
        // Reading the store must not have created any files beside it, in either case.
        QCOMPARE(QDir(sub).entryList(QDir::Files), QStringList{"ondrel.sqlite"});
        ::chmod(QFile::encodeName(sub).constData(), 0700);
    }

    void exportOfAFileThatIsNoStore()
    {
        // The string is given an explicit length of 25 bytes, which is exactly the text including
        // its newline.
        const QString store = file("notes.sqlite", std::string("my notes, not a database\n", 25));
        const Run r = run({"export", "--store", store});
        QCOMPARE(r.status, 1);
        // The reported reason must come from the file not being a database at all, not from an
        // empty but valid store.
        QVERIFY2(!r.err.contains("holds no workspace"), qPrintable(r.err));
        QVERIFY2(r.err.contains("not a database"), qPrintable(r.err));
        QCOMPARE(
            run({"import", file("in.json", encodeWorkspace(StorageService::createDefault())), "--store", store}).status,
            1);
        QString error;
        // Neither the export nor the import may have written to the file, so its bytes must be
        // unchanged.
        QCOMPARE(readWholeFile(store, &error), std::optional(std::string("my notes, not a database\n", 25)));
    }

    // Pictures of canvas pages: the file holds an SVG or a PNG of the size asked for; what cannot be
    // drawn is refused with the reason, and a wrong command line is a usage error.
    void exportWritesPicturesOfCanvasPages_data()
    {
        // A key that no page was added for ("missing") becomes the id "page_missing", and an empty
        // key leaves --page out altogether.
        QTest::addColumn<QString>("page"); // design, emptyDesign, erd, note, missing
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected"); // the file's start (hex for a PNG), or part of stderr
        QTest::newRow("design svg") << "design" << QStringList{"--format", "svg"} << 0 << "<?xml";
        QTest::newRow("design png") << "design" << QStringList{"--format=png"} << 0 << "png 150x100";
        // --scale 2 doubles both sides of the 150 × 100 picture, giving 300 × 200.
        QTest::newRow("design png 2x") << "design" << QStringList{"--format", "png", "--scale", "2"} << 0
                                       << "png 300x200";
        QTest::newRow("erd svg") << "erd" << QStringList{"--format", "svg"} << 0 << "<?xml";
        // For the diagram only the PNG signature is checked, not the size.
        QTest::newRow("erd png") << "erd" << QStringList{"--format", "png", "--scale=1"} << 0 << "png";
        QTest::newRow("note page") << "note" << QStringList{"--format", "svg"} << 1 << "디자인 페이지와 ERD";
        QTest::newRow("empty drawing") << "emptyDesign" << QStringList{"--format", "png"} << 1 << "비어 있어";
        QTest::newRow("no such page") << "missing" << QStringList{"--format", "svg"} << 1 << "찾을 수 없습니다";
        // --scale accepts only 1 or 2, and only together with --format png. Breaking either rule
        // is a usage error (2).
        QTest::newRow("scale 3") << "design" << QStringList{"--format", "png", "--scale", "3"} << 2 << "1 or 2";
        QTest::newRow("scale of an svg") << "design" << QStringList{"--format", "svg", "--scale", "2"} << 2
                                         << "--scale is an option of --format png";
        QTest::newRow("unknown format") << "design" << QStringList{"--format", "gif"} << 2 << "unknown format";
        QTest::newRow("no page") << "" << QStringList{"--format", "svg"} << 2 << "needs --page";
    }
    void exportWritesPicturesOfCanvasPages()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QString, expected);
        WorkspaceStore doc = StorageService::createDefault();
        QHash<QString, QString> ids;
        auto add = [&](const QString& key, PageType type, BlockType kind, const QString& text) {
            ids[key] = addOneBlockPage(doc, key, type, kind, text);
        };
        // 100 × 50, a unit of reach and the margin of 24 around it: 150 × 100.
        const DesignElement r = DesignElement::create("rect", 10, 10, 100, 50, 0xFFDC3C3C, 0xFF1A1A1A, 0);
        add("design", PageType::design, BlockType::designCanvas, DesignCanvasData{{r}}.toJsonString());
        add("emptyDesign", PageType::design, BlockType::designCanvas, "");
        ErdCanvasData diagram;
        diagram.entities << ErdEntity::create(0, 0, 1);
        add("erd", PageType::erd, BlockType::erdCanvas, diagram.toJsonString());
        add("note", PageType::note, BlockType::text, "");
        // Each data row gets its own store, named after its tag, because all rows share m_dir.
        const QString store = m_dir.filePath(QStringLiteral("pictures/%1.sqlite").arg(QTest::currentDataTag()));
        QCOMPARE(run({"import", file("pictures.json", encodeWorkspace(doc)), "--store", store}).status, 0);

        const QString out = m_dir.filePath(QStringLiteral("picture-%1").arg(QTest::currentDataTag()));
        QStringList args{"export"};
        args << options;
        if (!page.isEmpty())
            args << "--page" << ids.value(page, "page_missing");
        args << "--store" << store << out;
        const Run r2 = run(args);
        // The status is checked first, with stderr in the failure message, so an unexpected
        // failure shows its reason.
        QVERIFY2(r2.status == status, qPrintable(QString::number(r2.status) + ": " + r2.err));
        if (status != 0) {
            QVERIFY2(r2.err.contains(expected), qPrintable(r2.err));
            // A refused export must not leave a partial file at the output path.
            QVERIFY(!QFile::exists(out));
            return;
        }
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        if (expected.startsWith("png")) {
            // The eight-byte PNG signature.
            QVERIFY(bytes.startsWith("\x89PNG\r\n\x1a\n"));
            // The size in the PNG's header chunk.
            auto be32 = [&](int at) {
                // Reads a big-endian 32-bit number. The width sits at byte 16 and the height at
                // byte 20, after the 8-byte signature and the 4-byte length and 4-byte type of the
                // first chunk. For example, the bytes 00 00 00 96 give 150.
                return (quint8(bytes[at]) << 24) | (quint8(bytes[at + 1]) << 16) | (quint8(bytes[at + 2]) << 8) |
                       quint8(bytes[at + 3]);
            };
            // The row that expects just "png" skips the size check.
            if (expected != "png")
                QCOMPARE(QStringLiteral("png %1x%2").arg(be32(16)).arg(be32(20)), expected);
        } else {
            QVERIFY(bytes.startsWith(expected.toUtf8()));
            QVERIFY(bytes.contains("<svg"));
        }
        // The confirmation goes to stdout only after the file has been written.
        QVERIFY(r2.out.startsWith("exported: "));
    }

    // export --format md draws a design page beside its file and links the picture from it; an empty
    // drawing's file says why it has none.
    void markdownCarriesDrawings()
    {
        WorkspaceStore doc = StorageService::createDefault();
        auto add = [&](const QString& title, const QString& canvas) {
            addOneBlockPage(doc, title, PageType::design, BlockType::designCanvas, canvas);
        };
        const DesignElement r = DesignElement::create("rect", 10, 10, 100, 50, 0xFFDC3C3C, 0xFF1A1A1A, 0);
        add("화면 설계", DesignCanvasData{{r}}.toJsonString());
        add("빈 설계", "");
        // A diagram's key marks are pictures, which need the GUI side of Qt.
        ErdCanvasData diagram;
        diagram.entities << ErdEntity::create(0, 0, 1);
        addOneBlockPage(doc, "관계도", PageType::erd, BlockType::erdCanvas, diagram.toJsonString());
        const QString store = m_dir.filePath("md-drawing/ondrel.sqlite");
        QCOMPARE(run({"import", file("md-drawing.json", encodeWorkspace(doc)), "--store", store}).status, 0);
        const QString out = m_dir.filePath("md-drawing-out");
        const Run exported = run({"export", "--format", "md", "--store", store, out});
        QVERIFY2(exported.status == 0, qPrintable(exported.err));
        QFile md(out + "/화면 설계.md");
        QVERIFY(md.open(QIODevice::ReadOnly));
        // The link target is wrapped in angle brackets and the space in the name is written as
        // %20, so a title containing spaces still links correctly.
        QCOMPARE(md.readAll(), QByteArray("![화면 설계](<화면%20설계.svg>)\n"));
        QFile svg(out + "/화면 설계.svg");
        QVERIFY(svg.open(QIODevice::ReadOnly));
        const QByteArray picture = svg.readAll();
        QVERIFY(picture.startsWith("<?xml") && picture.contains("<svg"));
        QFile empty(out + "/빈 설계.md");
        QVERIFY(empty.open(QIODevice::ReadOnly));
        const QString said = QString::fromUtf8(empty.readAll());
        // A drawing with nothing to draw gets a Markdown file that explains why there is no
        // picture, and no .svg file is written for it.
        QVERIFY2(said.startsWith("그림을 내보내지 못했습니다: ") && said.contains("비어 있어"), qPrintable(said));
        QVERIFY(!QFile::exists(out + "/빈 설계.svg"));
        // Diagram pages are drawn as SVG beside their Markdown files, just like design pages.
        QFile erd(out + "/관계도.svg");
        QVERIFY(erd.open(QIODevice::ReadOnly));
        QVERIFY(erd.readAll().contains("<svg"));
    }

    // export --format ics writes the schedules as iCalendar; import-ics adds a file's events to the
    // stored workspace, refuses what is no calendar (or holds nothing new) and a store the app holds.
    void calendarsLeaveAndComeIn()
    {
        WorkspaceStore doc = StorageService::createDefault();
        doc.settings.timezone = QStringLiteral("Asia/Seoul");
        // Schedules are stored per day under a date key, as a list of JSON objects. The second
        // schedule has no start or end time.
        doc.calendarSchedules.insertOrAssign(
            "2025-03-07",
            std::vector<Json>{CalendarSchedule{"1", "회의", TimeOfDay{9, 0}, TimeOfDay{10, 0}, 2, {10}}.toJson(),
                              CalendarSchedule{"2", "하루 종일", std::nullopt, std::nullopt, 0, {}}.toJson()});
        const QString from = m_dir.filePath("ics-from/ondrel.sqlite");
        QCOMPARE(run({"import", file("ics.json", encodeWorkspace(doc)), "--store", from}).status, 0);

        const QString out = m_dir.filePath("out.ics");
        const Run exported = run({"export", "--format", "ics", "--store", from, out});
        QCOMPARE(exported.status, 0);
        // The confirmation counts the schedules written and names the output file.
        QCOMPARE(exported.out.trimmed(), ("exported: 2 schedules to " + out).toUtf8());
        QString error;
        const std::string ics = readWholeFile(out, &error).value_or("");
        QVERIFY(ics.starts_with("BEGIN:VCALENDAR\r\n"));
        // Times are written in the workspace's timezone, with a TZID parameter and local
        // wall-clock time.
        QVERIFY(ics.find("DTSTART;TZID=Asia/Seoul:20250307T090000\r\n") != std::string::npos);
        // "-" as the destination sends the calendar to stdout instead of a file.
        const Run toStdout = run({"export", "--format=ics", "--store", from, "-"});
        QCOMPARE(toStdout.status, 0);
        QVERIFY(toStdout.out.startsWith("BEGIN:VCALENDAR\r\n"));
        // An ics export without a destination and an unknown format are usage errors, and so is
        // --format on import.
        QCOMPARE(run({"export", "--format", "ics", "--store", from}).status, 2);
        QCOMPARE(run({"export", "--format", "bogus", "--store", from, out}).status, 2);
        QCOMPARE(run({"import", file("x.json", "{}"), "--format", "ics", "--store", from}).status, 2);

        WorkspaceStore empty = StorageService::createDefault();
        empty.settings.timezone = QStringLiteral("Europe/Berlin");
        const QString to = m_dir.filePath("ics-to/ondrel.sqlite");
        // import-ics needs a workspace that is already in the store. A store that does not exist
        // yet is refused with 1.
        QCOMPARE(run({"import-ics", out, "--store", to}).status, 1); // no workspace there yet
        QCOMPARE(run({"import", file("empty.json", encodeWorkspace(empty)), "--store", to}).status, 0);
        // The receiving workspace uses a different timezone, so the imported times have to be
        // converted.
        const Run imported = run({"import-ics", out, "--store", to});
        QCOMPARE(imported.status, 0);
        QCOMPARE(QString::fromUtf8(imported.out.trimmed()), QStringLiteral("imported: 일정 2개를 가져왔습니다."));
        const Run after = run({"export", "--store", to});
        const WorkspaceStore back = decodeWorkspace(after.out.toStdString());
        // The events land on the same day key they were exported from.
        const std::vector<Json>& day = *back.calendarSchedules.find("2025-03-07");
        QCOMPARE(day.size(), 2u);
        // 09:00 in Seoul is 01:00 in Berlin in March.
        QCOMPARE(CalendarSchedule::fromJson(day[0]).startTime, (TimeOfDay{1, 0}));
        // The reminder minutes survive the trip through the iCalendar file.
        QCOMPARE(CalendarSchedule::fromJson(day[0]).reminderMinutes, std::vector<qint64>{10});

        // Nothing new, no calendar, or no FILE: refused, and the store is as it was.
        const Run again = run({"import-ics", out, "--store", to});
        QCOMPARE(again.status, 1);
        QVERIFY2(again.err.contains("가져올 일정이 없습니다. 일정 2개가 모두 이미 있습니다."), qPrintable(again.err));
        const Run notIcs = run({"import-ics", file("no.ics", "hello"), "--store", to});
        QCOMPARE(notIcs.status, 1);
        QVERIFY2(notIcs.err.contains("iCalendar 파일이 아닙니다"), qPrintable(notIcs.err));
        // import-ics without a file is a usage error. None of these attempts may change the store.
        QCOMPARE(run({"import-ics", "--store", to}).status, 2);
        QCOMPARE(run({"export", "--store", to}).out, after.out);

        SqlitePreferenceStore running(to);
        const Run refused = run({"import-ics", out, "--store", to});
        QCOMPARE(refused.status, 1);
        // The refusal names the store path and tells the user to close the app before importing
        // again.
        QVERIFY2(refused.err.contains("Ondrel is running with the store " + to + "; close it and import again"),
                 qPrintable(refused.err));
        QCOMPARE(run({"export", "--store", to}).out, after.out);
    }

    void sqlFromADiagramOrAWorkspace()
    {
        ErdCanvasData diagram;
        ErdEntity users = ErdEntity::create(0, 0, std::nullopt);
        users.name = QStringLiteral("users");
        ErdField id = ErdField::create(QStringLiteral("id"), QStringLiteral("INT"));
        id.isPrimary = true;
        users.fields << id;
        diagram.entities << users;
        // The diagram's own JSON, not a workspace, is written to the file handed to `sql`.
        const QString diagramFile = file("erd.json", toStd(diagram.toJsonString()));

        const Run direct = run({"sql", "--dialect", "postgresql", diagramFile});
        QCOMPARE(direct.status, 0);
        // The output must match generateSqlFromErd for the same dialect exactly.
        QCOMPARE(QString::fromUtf8(direct.out), generateSqlFromErd(diagram, SqlDbType::postgresql));
        // An unknown dialect and a missing --dialect are both usage errors (2).
        QCOMPARE(run({"sql", "--dialect", "db2", diagramFile}).status, 2);
        QCOMPARE(run({"sql", diagramFile}).status, 2);
        // A field with the wrong type is reported by its name and the type it should have.
        QVERIFY(run({"sql", "--dialect", "mysql", file("bad.json", R"({"entities":[{"x":"1"}]})")})
                    .err.contains("\"x\" must be a number"));

        // A workspace with one ERD page needs no --page.
        WorkspaceStore ws = WorkspaceStore::create();
        auto addErdPage = [&](const QString& title, const QString& text) {
            PageModel page = PageModel::create(title, PageType::erd);
            BlockModel canvas = BlockModel::create(page.id, BlockType::erdCanvas);
            canvas.text = text;
            page.blockIds << canvas.id;
            ws.blocks.insertOrAssign(canvas.id, canvas.toJson());
            ws.rootPageIds << page.id;
            // The page is copied into the map rather than moved, so `page.id` can still be
            // returned afterwards.
            ws.pages.insertOrAssign(page.id, page);
            return page.id;
        };
        const QString first = addErdPage(QStringLiteral("주문"), diagram.toJsonString());
        // A whole workspace file is accepted where a diagram file would go, and its single ERD
        // page is used.
        const Run one = run({"sql", "--dialect=sqlserver", file("ws1.json", encodeWorkspace(ws))});
        QCOMPARE(one.status, 0);
        QCOMPARE(QString::fromUtf8(one.out), generateSqlFromErd(diagram, SqlDbType::sqlserver));

        // With two, it lists them; --page picks one.
        const QString second = addErdPage(QStringLiteral("빈 도면"), QString());
        const QString two = file("ws2.json", encodeWorkspace(ws));
        const Run ambiguous = run({"sql", "--dialect", "mysql", two});
        QCOMPARE(ambiguous.status, 1);
        // Each candidate page is listed as its id, two spaces and its title, so the user can pick
        // one with --page.
        QVERIFY(ambiguous.err.contains(first + "  주문") && ambiguous.err.contains(second + "  빈 도면"));
        const Run empty = run({"sql", "--dialect", "mysql", two, "--page", second});
        QCOMPARE(empty.status, 0);
        // A page whose canvas text is empty yields a comment line saying there are no entities,
        // with status 0.
        QCOMPARE(QString::fromUtf8(empty.out), QStringLiteral("-- 엔티티가 없습니다."));
        // A --page id that is not in the workspace fails with 1.
        QCOMPARE(run({"sql", "--dialect", "mysql", two, "--page", "page_nope"}).status, 1);
    }

    // --check: the SQL on stdout as without it, one line per warning on stderr, and status 3 when
    // there are any.
    void sqlCheckPrintsWarnings()
    {
        QVERIFY(run({"--help"}).out.contains("--check"));
        ErdCanvasData diagram;
        ErdEntity users = ErdEntity::create(0, 0, std::nullopt);
        users.name = QStringLiteral("users");
        ErdField id = ErdField::create(QStringLiteral("id"), QStringLiteral("INT"));
        id.isPrimary = true;
        // VARCHAR2 is not a PostgreSQL type, which gives the first warning.
        users.fields << id << ErdField::create(QStringLiteral("NEW_COLUMN"), QStringLiteral("VARCHAR2(100)"));
        ErdEntity odd = ErdEntity::create(0, 0, std::nullopt);
        // The name contains quotes and a newline. The warning escapes them so that each warning
        // still fits on one line of stderr.
        odd.name = QStringLiteral("say \"hi\"\nthere");
        diagram.entities << users << odd;
        const QString path = file("warned.json", toStd(diagram.toJsonString()));

        const Run checked = run({"sql", "--dialect", "postgresql", path, "--check"});
        // The warnings do not change stdout. They only add stderr lines and change the status to
        // 3.
        QCOMPARE(checked.status, 3);
        QCOMPARE(QString::fromUtf8(checked.out), generateSqlFromErd(diagram, SqlDbType::postgresql));
        const QStringList lines = checked.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Exactly one stderr line is expected for each finding from checkSqlForErd.
        QCOMPARE(lines.size(), int(checkSqlForErd(diagram, SqlDbType::postgresql).size()));
        QCOMPARE(lines.value(0), QStringLiteral("warning: table \"users\", column \"NEW_COLUMN\": "
                                                "'VARCHAR2'은(는) PostgreSQL의 기본 타입이 아닙니다. 같은 이름의 "
                                                "사용자 정의 타입(CREATE TYPE, CREATE DOMAIN)이 없으면 실행되지 "
                                                "않습니다. VARCHAR을(를) 쓰세요."));
        QVERIFY2(lines.value(1).startsWith(QStringLiteral("warning: table \"say \\\"hi\\\"\\nthere\": 열이")),
                 qPrintable(lines.value(1)));

        // Without --check the warnings stay unsaid; in Oracle VARCHAR2 is at home but the empty table is not.
        const Run plain = run({"sql", "--dialect", "postgresql", path});
        QCOMPARE(plain.status, 0);
        QCOMPARE(plain.err, QString());
        // For Oracle only the table without columns is warned about, which gives one line.
        QCOMPARE(run({"sql", "--dialect", "oracle", "--check", path}).err.count(QLatin1Char('\n')), 1);

        // Removing the odd table and the VARCHAR2 column leaves users with a single INT primary
        // key, for which MySQL gives no warnings. The status is then 0 and stderr is empty.
        diagram.entities.removeLast();
        diagram.entities[0].fields.removeLast();
        const Run clean =
            run({"sql", "--check", "--dialect", "mysql", file("clean.json", toStd(diagram.toJsonString()))});
        QCOMPARE(clean.status, 0);
        QCOMPARE(clean.err, QString());
        QCOMPARE(QString::fromUtf8(clean.out), generateSqlFromErd(diagram, SqlDbType::mysql));
        // --check belongs only to `sql`, so giving it to `check` is a usage error.
        QCOMPARE(run({"check", "--check", path}).status, 2);
    }
};

// The test itself runs without a GUI application object. Any drawing happens inside the separately
// started tool.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
