#include "core/models/block_model.h"
#include "core/services/sqlite_preference_store.h"
#include "core/services/storage_service.h"

#include "fake_store.h"

#include <QtTest>

using namespace ondrel;

class TestStorage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void defaultWorkspace()
    {
        const WorkspaceStore s = StorageService::createDefault();
        QCOMPARE(s.workspaceName, QStringLiteral("My Ondrel"));
        QCOMPARE(s.version, QStringLiteral("1.0.0"));
        QVERIFY(s.workspaceId.startsWith(QStringLiteral("ws_")));
        QCOMPARE(s.pages.size(), 3);
        QCOMPARE(s.rootPageIds.size(), 2);
        QVERIFY(s.calendarSchedules.empty());
        QCOMPARE(s.settings, WorkspaceSettings());

        QStringList titles;
        for (const auto& [id, page] : s.pages)
            titles << page.title + page.icon->value;
        QCOMPARE(titles, (QStringList{"시작하기👋", "프로젝트📁", "노트📝"}));
        const PageModel& a = *s.pages.find(s.rootPageIds[0]);
        const PageModel& b = *s.pages.find(s.rootPageIds[1]);
        const PageModel& c = *s.pages.find(b.children.value(0));
        QCOMPARE(c.parentId, b.id);
        QCOMPARE(a.createdAt, c.updatedAt);
        QVERIFY(!a.lastVisitedAt);
        QVERIFY(b.blockIds.isEmpty() && c.blockIds.isEmpty());

        QCOMPARE(a.blockIds.size(), 6);
        QList<BlockType> types;
        QList<bool> checks;
        for (int i = 0; i < 6; ++i) {
            const BlockModel block = BlockModel::fromJson(s.blocks.find(a.blockIds[i])->json());
            QCOMPARE(block.pageId, a.id);
            QCOMPARE(block.order, i);
            types << block.type;
            checks << block.checked;
        }
        QCOMPARE(types, (QList<BlockType>{BlockType::heading1, BlockType::text, BlockType::todo, BlockType::todo,
                                          BlockType::todo, BlockType::callout}));
        QCOMPARE(checks, (QList<bool>{false, false, true, false, false, false}));
        const BlockModel intro = BlockModel::fromJson(s.blocks.find(a.blockIds[1])->json());
        QCOMPARE(intro.text.split(QLatin1Char('\n')).size(), 4);
        QVERIFY(intro.text.endsWith(QStringLiteral("Ondrel는 블록 기반의 노트 앱입니다.\n아래 기능을 사용해보세요.")));
        QCOMPARE(BlockModel::fromJson(s.blocks.find(a.blockIds[5])->json()).text,
                 QStringLiteral("팁: / 를 입력하면 블록 타입을 선택할 수 있습니다."));
    }

    void sqliteStoreKeepsValues()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sub/ondrel.sqlite"));
        {
            SqlitePreferenceStore store(path);
            QVERIFY(!store.get("k"));
            store.set("k", "첫 번째");
            store.set("k", std::string(3'000'000, 'x'));
            QCOMPARE(store.get("k")->size(), std::size_t(3'000'000));
        }
        SqlitePreferenceStore reopened(path);
        QCOMPARE(reopened.get("k")->size(), std::size_t(3'000'000));
    }

    void onlyOneWriterHoldsTheStore()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ondrel.sqlite"));
        {
            SqlitePreferenceStore first(path);
            QVERIFY(SqlitePreferenceStore::isLocked(path));
            QVERIFY_THROWS_EXCEPTION(StoreLockedError, SqlitePreferenceStore second(path));
            // A reader does not need the lock.
            SqlitePreferenceStore reader(path, SqlitePreferenceStore::Access::ReadOnly);
            QVERIFY(!reader.get("missing"));
            QVERIFY_THROWS_EXCEPTION(StorageError, reader.set("k", "v"));
        }
        QVERIFY(!SqlitePreferenceStore::isLocked(path));
        SqlitePreferenceStore again(path);
    }

    void unopenableStoreFails()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A folder cannot be made where a file stands.
        QVERIFY_THROWS_EXCEPTION(StorageError,
                                 SqlitePreferenceStore(dir.filePath(QStringLiteral("file/ondrel.sqlite"))));
    }

    void unreadableTextIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("array") << QByteArray("[1,2,3]");
        QTest::newRow("not json") << QByteArray("{\"workspaceId\": tru");
        QTest::newRow("page without createdAt")
            << QByteArray(R"({"workspaceId":"w","pages":{"p":{"id":"p","updatedAt":"2025-01-01T00:00:00"}}})");
    }

    void unreadableTextIsKeptAside()
    {
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        SqlitePreferenceStore prefs(dir.filePath(QStringLiteral("s.sqlite")));
        prefs.set(kWorkspaceKey, text.toStdString());
        const LoadResult r = StorageService::readWorkspace(prefs);
        QVERIFY(r.unreadable);
        QVERIFY(!r.unreadableReason.isEmpty());
        QCOMPARE(r.store.pages.size(), 3); // the default workspace
        QVERIFY(r.keptAsideKey.startsWith(QStringLiteral("ondrel_workspace.unreadable.")));
        QCOMPARE(prefs.get(toStd(r.keptAsideKey)), text.toStdString());
        QCOMPARE(prefs.get(kWorkspaceKey), text.toStdString()); // not written over until the first save
    }

    // Every start that finds the same unreadable text would copy it again; one copy is kept.
    void unreadableTextIsKeptAsideOnce()
    {
        auto state = std::make_shared<FakeStoreState>();
        state->values[kWorkspaceKey] = "{broken";
        FakePreferenceStore prefs(state);
        const LoadResult first = StorageService::readWorkspace(prefs);
        for (int start = 0; start < 2; ++start)
            QCOMPARE(StorageService::readWorkspace(prefs).keptAsideKey, first.keptAsideKey);
        int copies = 0;
        for (const auto& [key, value] : state->values)
            copies += key.rfind("ondrel_workspace.unreadable.", 0) == 0 ? 1 : 0;
        QCOMPARE(copies, 1);
        // Another unreadable text is a copy of its own.
        state->values[kWorkspaceKey] = "{broken again";
        const LoadResult other = StorageService::readWorkspace(prefs);
        QVERIFY(other.keptAsideKey != first.keptAsideKey);
        QCOMPARE(state->value(toStd(other.keptAsideKey)), std::string("{broken again"));
    }

    // A file that is no SQLite database is a storage error, never an empty store, and stays as it is.
    void notADatabaseIsAStorageError_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("these are my notes, not a database\n").repeated(200);
        QTest::newRow("JSON") << QByteArray(R"({"workspaceId":"w"})");
        QTest::newRow("damaged header") << QByteArray("SQLite format 3").append(QByteArray(8192, '\x7f'));
    }

    void notADatabaseIsAStorageError()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.sqlite"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        try {
            SqlitePreferenceStore reader(path, SqlitePreferenceStore::Access::ReadOnly);
            reader.get(kWorkspaceKey);
            QFAIL("read as an empty store");
        } catch (const StorageError&) {
        }
        QVERIFY_THROWS_EXCEPTION(StorageError, SqlitePreferenceStore writer(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
    }

    void firstLoadWritesNothing()
    {
        QTemporaryDir dir;
        SqlitePreferenceStore prefs(dir.filePath(QStringLiteral("s.sqlite")));
        const LoadResult r = StorageService::readWorkspace(prefs);
        QVERIFY(!r.unreadable);
        QVERIFY(r.keptAsideKey.isEmpty());
        QVERIFY(!prefs.get(kWorkspaceKey));
    }
};

QTEST_GUILESS_MAIN(TestStorage)
#include "test_storage.moc"
