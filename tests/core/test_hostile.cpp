// Hostile documents: each is either refused with a reason, by the reader, the app's import and
// `ondrel-cli check` alike, leaving the store as it was, or read safely: every operation on what was
// read either works or fails with a typed error, and what was read stores and reads back.
#include "core/models/block_model.h"
#include "core/models/workspace_store.h"
#include "core/operations/block_operations.h"
#include "core/operations/board_operations.h"
#include "core/operations/canvas_operations.h"
#include "core/operations/page_operations.h"
#include "core/operations/search.h"
#include "core/providers/workspace_provider.h"
#include "core/services/file_access.h"
#include "fake_store.h"
#include "hostile_documents.h"

#include <QtTest>

using namespace ondrel;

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
    (void)rootPages(p.store());
    (void)favoritePages(p.store());
    (void)getRecentPagesList(p.store());
    tolerate([&] { (void)searchWorkspace(p.store(), QStringLiteral("a")); });
    for (const QString& id : pages) {
        p.navigateToPage(id);
        tolerate([&] {
            for (const BlockModel& column : getBoardColumns(p.store(), id))
                (void)getColumnCards(p.store(), column.id);
        });
        tolerate([&] { (void)getErdCanvasBlock(p.store(), id); });
        tolerate([&] { (void)createBlock(p, id); });
    }
    for (const QString& id : blocks) {
        tolerate([&] { updateBlockText(p, id, QStringLiteral("x")); });
        tolerate([&] { moveCard(p, id, id, 0); });
    }
    for (const QString& id : pages) {
        archivePage(p, id);
        tolerate([&] { deletePermanently(p, id); });
    }
    for (const QString& id : blocks)
        tolerate([&] { deleteBlock(p, id); });
}

} // namespace

void TestHostile::hostileDocuments_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");
    for (const hostile::Document& d : hostile::documents())
        QTest::newRow(d.name) << QByteArray::fromStdString(d.text) << d.accepted;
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
