// Hostile documents: each is either refused with a reason, by the reader, the app's import and
// `ondrel-cli check` alike, leaving the store as it was, or read safely: every operation on what was
// read either works or fails with a typed error, and what was read stores and reads back.
#include "core/models/block_model.h"
#include "core/models/workspace_store.h"
#include "core/providers/workspace_provider.h"
#include "core/services/file_access.h"
#include "fake_store.h"

#include <QtTest>

using namespace ondrel;

// Declared first: moc does not follow the byte escapes and raw strings of the table below.
class TestHostile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void hostileDocuments_data();
    void hostileDocuments();
};

namespace {

class OneFile final : public FileAccess
{
public:
    explicit OneFile(QString path) : m_path(std::move(path)) {}
    void chooseSavePath(const QString&, const QString&, const QString&,
                        std::function<void(std::optional<QString>)> done) override
    {
        done(std::nullopt);
    }
    void chooseOpenPath(const QString&, const QString&, std::function<void(std::optional<QString>)> done) override
    {
        done(m_path);
    }

private:
    QString m_path;
};

const char* kPage = R"("createdAt":"2025-01-01T00:00:00","updatedAt":"2025-01-01T00:00:00")";

// A page object with the given id and extra keys.
std::string page(const std::string& id, const std::string& extra = "")
{
    return "{\"id\":\"" + id + "\"," + (extra.empty() ? "" : extra + ",") + kPage + "}";
}

std::string block(const std::string& id, const std::string& pageId, const std::string& extra = "")
{
    return "{\"id\":\"" + id + "\",\"pageId\":\"" + pageId + "\"," + (extra.empty() ? "" : extra + ",") + kPage + "}";
}

// A workspace around the given pages, blocks and root ids (JSON texts without their braces).
std::string workspace(const std::string& pages, const std::string& blocks = "", const std::string& roots = "")
{
    return R"({"workspaceId":"ws_h","pages":{)" + pages + "},\"blocks\":{" + blocks + "},\"rootPageIds\":[" + roots +
           "]}";
}

std::string nested(int depth, const std::string& open, const std::string& close)
{
    std::string s;
    s.reserve(static_cast<std::size_t>(depth) * (open.size() + close.size()) + 1);
    for (int i = 0; i < depth; ++i)
        s += open;
    s += "1";
    for (int i = 0; i < depth; ++i)
        s += close;
    return s;
}

// A workspace of one page "p" whose key `key` holds `value` (replacing id, createdAt or updatedAt).
std::string withField(const std::string& key, const std::string& value)
{
    std::string fields;
    bool replaced = false;
    const std::pair<std::string, std::string> base[] = {
        {"id", "\"p\""}, {"createdAt", "\"2025-01-01T00:00:00\""}, {"updatedAt", "\"2025-01-01T00:00:00\""}};
    for (const auto& [k, v] : base) {
        fields += (fields.empty() ? "\"" : ",\"") + k + "\":" + (k == key ? value : v);
        replaced = replaced || k == key;
    }
    if (!replaced)
        fields += ",\"" + key + "\":" + value;
    return workspace("\"p\":{" + fields + "}", "", "\"p\"");
}

struct Loaded
{
    std::shared_ptr<FakeStoreState> state = std::make_shared<FakeStoreState>();
    std::unique_ptr<WorkspaceProvider> p;

    explicit Loaded(const std::string& stored)
    {
        state->values[kWorkspaceKey] = stored;
        p = std::make_unique<WorkspaceProvider>(fakeStorage(state));
        QSignalSpy loaded(p.get(), &WorkspaceProvider::loaded);
        p->initialize();
        if (!loaded.wait(10000))
            qFatal("the workspace did not load");
    }
};

// Runs one operation; typed failures are allowed answers, anything else escapes and fails the test.
template <typename Fn> void tolerate(Fn fn)
{
    try {
        fn();
    } catch (const DocumentError&) {
    } catch (const OperationError&) {
    }
}

// Drives every operation over what was read: views' reads, navigation, search, boards, deletion.
void exercise(WorkspaceProvider& p)
{
    QStringList pages, blocks;
    for (const auto& [id, page] : p.store().pages)
        pages << id;
    for (const auto& [id, b] : p.store().blocks)
        blocks << id;
    (void)p.rootPages();
    (void)p.favoritePages();
    (void)p.getRecentPagesList();
    tolerate([&] { (void)p.search(QStringLiteral("a")); });
    for (const QString& id : pages) {
        p.navigateToPage(id);
        tolerate([&] {
            for (const BlockModel& column : p.getBoardColumns(id))
                (void)p.getColumnCards(column.id);
        });
        tolerate([&] { (void)p.getErdCanvasBlock(id); });
        tolerate([&] { (void)p.createBlock(id); });
    }
    for (const QString& id : blocks) {
        tolerate([&] { p.updateBlockText(id, QStringLiteral("x")); });
        tolerate([&] { p.moveCard(id, id, 0); });
    }
    for (const QString& id : pages) {
        p.archivePage(id);
        tolerate([&] { p.deletePermanently(id); });
    }
    for (const QString& id : blocks)
        tolerate([&] { p.deleteBlock(id); });
}

} // namespace

void TestHostile::hostileDocuments_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");
    auto row = [](const char* name, const std::string& text, bool accepted) {
        QTest::newRow(name) << QByteArray::fromStdString(text) << accepted;
    };
    const std::string ok = workspace("\"p\":" + page("p"), "", "\"p\"");

    // Malformed JSON of every kind.
    row("empty", "", false);
    row("blanks", " \n\t ", false);
    row("open brace", "{", false);
    row("close brace", "}", false);
    row("unterminated string", R"({"workspaceId":"ws)", false);
    row("trailing comma", R"({"workspaceId":"w",})", false);
    row("single quotes", "{'workspaceId':'w'}", false);
    row("comment", "{/* c */\"workspaceId\":\"w\"}", false);
    row("NaN", R"({"workspaceId":"w","x":NaN})", false);
    row("Infinity", R"({"workspaceId":"w","x":-Infinity})", false);
    row("leading zero", R"({"workspaceId":"w","x":01})", false);
    row("bare fraction dot", R"({"workspaceId":"w","x":1.})", false);
    row("raw control character", "{\"workspaceId\":\"w\x01\"}", false);
    row("byte order mark", "\xEF\xBB\xBF" + ok, true);
    row("two documents", ok + ok, false);
    row("trailing text", ok + " x", false);
    row("NUL inside", R"({"workspaceId":)" + std::string(1, '\0') + R"("w"})", false);
    row("NUL after", ok + std::string(1, '\0') + "{{{", false);
    row("huge number", R"({"workspaceId":"w","x":1e400})", false);
    row("number for a text", R"({"workspaceId":12})", false);

    // Nesting.
    row("arrays 1e3 deep", R"({"workspaceId":"w","x":)" + nested(1000, "[", "]") + "}", false);
    row("arrays 1e5 deep", R"({"workspaceId":"w","x":)" + nested(100000, "[", "]") + "}", false);
    row("objects 1e6 deep", R"({"workspaceId":"w","x":)" + nested(1000000, "{\"a\":", "}") + "}", false);
    row("deep inside a block",
        workspace("\"p\":" + page("p"), "\"b\":" + block("b", "p", "\"x\":" + nested(600, "[", "]")), "\"p\""), false);
    row("deep but allowed in a block",
        workspace("\"p\":" + page("p", "\"blockIds\":[\"b\"]"),
                  "\"b\":" + block("b", "p", "\"x\":" + nested(400, "[", "]")), "\"p\""),
        true);

    // Invalid UTF-8 and lone surrogates.
    row("byte FF", "{\"workspaceId\":\"\xFF\"}", false);
    row("overlong slash", "{\"workspaceId\":\"\xC0\xAF\"}", false);
    row("encoded surrogate", "{\"workspaceId\":\"\xED\xA0\x80\"}", false);
    row("cut sequence", "{\"workspaceId\":\"\xE3\x81\"}", false);
    row("cut at the end", ok.substr(0, ok.size() - 1) + "\xE3", false);
    row("lone high surrogate", R"({"workspaceId":"\ud800"})", false);
    row("lone low surrogate", R"({"workspaceId":"\udc00"})", false);
    row("reversed pair", R"({"workspaceId":"\udc00\ud800"})", false);
    row("escaped NUL is text", R"({"workspaceId":"w\u0000"})", true);

    // Wrong types for every field.
    row("workspace is an array", "[" + ok + "]", false);
    row("version array", R"({"workspaceId":"w","version":[1]})", false);
    row("workspaceName number", R"({"workspaceId":"w","workspaceName":5})", false);
    row("pages array", R"({"workspaceId":"w","pages":[]})", false);
    row("page is text", R"({"workspaceId":"w","pages":{"p":"page"}})", false);
    row("title number", withField("title", "1"), false);
    row("icon text", withField("icon", R"("📄")"), false);
    row("icon value number", withField("icon", R"({"type":"emoji","value":1})"), false);
    row("parentId number", withField("parentId", "1"), false);
    row("children text", withField("children", R"("c")"), false);
    row("blockIds numbers", withField("blockIds", "[1,2]"), false);
    row("isArchived text", withField("isArchived", R"("yes")"), false);
    row("isFavorite number", withField("isFavorite", "1"), false);
    row("pageType number", withField("pageType", "3"), false);
    row("unknown pageType", withField("pageType", R"("spreadsheet")"), true);
    row("createdAt number", withField("createdAt", "20250101"), false);
    row("lastVisitedAt boolean", withField("lastVisitedAt", "true"), false);
    row("blocks array", R"({"workspaceId":"w","blocks":[]})", false);
    row("block is text", workspace("\"p\":" + page("p", "\"blockIds\":[\"b\"]"), "\"b\":\"text\"", "\"p\""), true);
    row("block type number",
        workspace("\"p\":" + page("p", "\"blockIds\":[\"b\"]"), "\"b\":" + block("b", "p", "\"type\":5"), "\"p\""),
        true);
    row("block children text",
        workspace("\"p\":" + page("p", "\"blockIds\":[\"b\"]"),
                  "\"b\":" + block("b", "p", "\"type\":\"boardColumn\",\"children\":\"c\""), "\"p\""),
        true);
    row("rootPageIds object", R"({"workspaceId":"w","rootPageIds":{}})", false);
    row("calendarSchedules array", R"({"workspaceId":"w","calendarSchedules":[]})", false);
    row("schedule is a number", R"({"workspaceId":"w","calendarSchedules":{"2025-01-01":[1]}})", false);
    row("schedule without id", R"({"workspaceId":"w","calendarSchedules":{"2025-01-01":[{"title":"t"}]}})", true);
    row("settings text", R"({"workspaceId":"w","settings":"dark"})", false);
    row("theme number", R"({"workspaceId":"w","settings":{"theme":1}})", false);
    row("lastSyncedAt number", R"({"workspaceId":"w","lastSyncedAt":1})", false);
    row("date out of range", withField("createdAt", R"("2025-13-01T00:00:00")"), false);
    row("year 10000 zoned", withField("createdAt", R"("9999-12-31T23:59:59-14:00")"), true);

    // Duplicate keys.
    row("workspaceId twice", R"({"workspaceId":"a","workspaceId":"b"})", true);
    row("page key twice", workspace("\"p\":" + page("p") + ",\"p\":" + page("p", "\"title\":\"again\""), "", "\"p\""),
        true);
    row("page id twice", workspace("\"p\":{\"id\":\"p\",\"id\":\"q\"," + std::string(kPage) + "}", "", "\"p\""), true);
    row("block key twice",
        workspace("\"p\":" + page("p", "\"blockIds\":[\"b\"]"),
                  "\"b\":" + block("b", "p") + ",\"b\":" + block("b", "p"), "\"p\""),
        true);

    // Looping parents.
    row("two pages parent each other",
        workspace("\"a\":" + page("a", R"("parentId":"b","children":["b"])") +
                      ",\"b\":" + page("b", R"("parentId":"a","children":["a"])"),
                  "", "\"a\""),
        true);
    row("own parent", workspace("\"a\":" + page("a", R"("parentId":"a","children":["a"])"), "", "\"a\",\"a\""), true);
    row("loop nobody reaches",
        workspace("\"r\":" + page("r") + ",\"a\":" + page("a", R"("children":["b"])") +
                      ",\"b\":" + page("b", R"("children":["a"])"),
                  "", "\"r\""),
        true);

    // Pages and blocks that name each other wrongly.
    row("page key is not its id", workspace("\"p\":" + page("q"), "", "\"p\",\"q\""), true);
    row("block key is not its id",
        workspace("\"p\":" + page("p", "\"blockIds\":[\"b\"]"), "\"b\":" + block("c", "p"), "\"p\""), true);
    row("block of another page",
        workspace("\"p\":" + page("p", "\"blockIds\":[\"b\"]") + ",\"q\":" + page("q"), "\"b\":" + block("b", "q"),
                  "\"p\",\"q\""),
        true);
    row("block in two pages",
        workspace("\"p\":" + page("p", "\"blockIds\":[\"b\"]") + ",\"q\":" + page("q", "\"blockIds\":[\"b\"]"),
                  "\"b\":" + block("b", "p"), "\"p\",\"q\""),
        true);
    row("missing blocks, children and roots",
        workspace("\"p\":" + page("p", R"("children":["nope"],"blockIds":["gone"])"), "", "\"p\",\"absent\""), true);
    row("card linked to its own board",
        workspace("\"p\":" + page("p", R"("pageType":"board","blockIds":["col"])"),
                  "\"col\":" + block("col", "p", R"("type":"boardColumn","children":["card"])") + ",\"card\":" +
                      block("card", "p", R"("type":"boardCard","linkedPageId":"p","parentBlockId":"col")"),
                  "\"p\""),
        true);
    row("column among its own cards",
        workspace("\"p\":" + page("p", R"("pageType":"board","blockIds":["col"])"),
                  "\"col\":" + block("col", "p", R"("type":"boardColumn","children":["col"])"), "\"p\""),
        true);
    row("card is its own column",
        workspace("\"p\":" + page("p", R"("pageType":"board","blockIds":["card"])"),
                  "\"card\":" +
                      block("card", "p",
                            R"("type":"boardCard","children":["card"],"parentBlockId":"card","linkedPageId":"card")"),
                  "\"p\""),
        true);
}

void TestHostile::hostileDocuments()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, accepted);
    const std::string doc = text.toStdString();

    // The reader.
    std::optional<WorkspaceStore> read;
    try {
        read = decodeWorkspace(doc);
    } catch (const DocumentError& e) {
        QVERIFY(!e.message().isEmpty());
        QVERIFY2(e.message().size() < 400, qPrintable(e.message().left(400)));
    }
    QCOMPARE(read.has_value(), accepted);
    if (read) {
        Loaded app(encodeVerified(*read));
        exercise(*app.p);
        app.p->saveNow();
        app.p->dispose();
        decodeWorkspace(*app.state->value(kWorkspaceKey)); // what it saved reads back
    }

    // The app's import over a workspace of its own.
    const QString path = m_dir.filePath(QStringLiteral("hostile.json"));
    QVERIFY(!writeWholeFile(path, doc));
    Loaded app(encodeWorkspace(StorageService::createDefault()));
    const std::string before = *app.state->value(kWorkspaceKey);
    app.p->setFileAccess(std::make_shared<OneFile>(path));
    std::optional<ImportResult> result;
    app.p->importFromJsonFile([&](ImportResult r) { result = std::move(r); });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 30000);
    QCOMPARE(result->replaced, accepted);
    if (accepted) {
        decodeWorkspace(*app.state->value(kWorkspaceKey));
    } else {
        QVERIFY(result->error && !result->error->isEmpty());
        QCOMPARE(*app.state->value(kWorkspaceKey), before);
    }

    // The command line says the same, and never crashes.
    QProcess cli;
    cli.start(QStringLiteral(ONDREL_CLI_PATH), {QStringLiteral("check"), path});
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), accepted ? 0 : 1);
    QVERIFY(cli.readAllStandardError().size() < 1000);
}

QTEST_GUILESS_MAIN(TestHostile)
#include "test_hostile.moc"
