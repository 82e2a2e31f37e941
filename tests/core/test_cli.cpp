#include "core/models/workspace_store.h"
#include "core/services/file_access.h"
#include "core/services/sqlite_preference_store.h"
#include "core/services/storage_service.h"

#include <QtTest>

using namespace ondrel;

class TestCli : public QObject
{
    Q_OBJECT

    struct Run
    {
        int status;
        QByteArray out;
        QString err;
    };

    static Run run(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral(ONDREL_CLI_PATH), args);
        p.waitForFinished(60000);
        return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
    }

    QTemporaryDir m_dir;

    QString file(const QString& name, const std::string& content)
    {
        const QString path = m_dir.filePath(name);
        writeWholeFile(path, content);
        return path;
    }

private slots:
    void versionAndHelp()
    {
        const Run version = run({"--version"});
        QCOMPARE(version.status, 0);
        QCOMPARE(version.out.trimmed(), QByteArray("ondrel-cli " ONDREL_VERSION));
        const Run help = run({"--help"});
        QCOMPARE(help.status, 0);
        QVERIFY(help.out.contains("usage: ondrel-cli"));
        QVERIFY(help.out.contains("import FILE"));
        QCOMPARE(run({"frobnicate"}).status, 2);
        QCOMPARE(run({"check"}).status, 2);
        QCOMPARE(run({"export", "--bogus"}).status, 2);
    }

    void checkTellsWhatAFileHolds_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const std::string good = encodeWorkspace(StorageService::createDefault());
        QTest::newRow("export file") << QByteArray::fromStdString(good) << 0
                                     << "3 pages, 6 blocks, 0 schedules, workspace \"My Ondrel\"";
        QTest::newRow("no workspaceId") << QByteArray(R"({"workspaceName":"x"})") << 1
                                        << "would not import: workspace: \"workspaceId\" is missing";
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
        const QString said = status == 0 ? QString::fromUtf8(r.out) : r.err;
        QVERIFY2(said.contains(message), qPrintable(said));
        QCOMPARE(run({"check", m_dir.filePath("missing.json")}).status, 1);
    }

    void importThenExportGivesTheFileBack()
    {
        WorkspaceStore doc = StorageService::createDefault();
        doc.workspaceName = QStringLiteral("가져온 공간");
        doc.lastSyncedAt = LocalDateTime{2024, 1, 2, 3, 4, 5, 678901};
        const std::string text = encodeWorkspace(doc);
        const QString store = m_dir.filePath("store/ondrel.sqlite");

        QCOMPARE(run({"export", "--store", store}).status, 1); // nothing there yet
        const Run imported = run({"import", file("in.json", text), "--store", store});
        QCOMPARE(imported.status, 0);
        QVERIFY(imported.out.startsWith("imported: 3 pages"));

        const Run exported = run({"export", "--store=" + store});
        QCOMPARE(exported.status, 0);
        WorkspaceStore back = decodeWorkspace(exported.out.toStdString());
        QVERIFY(back.lastSyncedAt != doc.lastSyncedAt);
        back.lastSyncedAt = doc.lastSyncedAt;
        QCOMPARE(encodeWorkspace(back), text);

        // A refused file changes nothing.
        QCOMPARE(run({"import", file("bad.json", "[]"), "--store", store}).status, 1);
        QCOMPARE(run({"export", "--store", store}).out, exported.out);

        // While the app holds the store, import refuses and export still reads.
        SqlitePreferenceStore running(store);
        const Run refused = run({"import", file("in.json", text), "--store", store});
        QCOMPARE(refused.status, 1);
        QVERIFY(refused.err.contains("Ondrel is running"));
        QCOMPARE(run({"export", "--store", store}).out, exported.out);
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
