/*
 * Checks the storage layer beneath the provider: the default workspace, the SQLite key-value store
 * and its single-writer lock, unreadable and read-only stores, file permissions, and a store file
 * changed under a running app. SqlitePreferenceStore is opened directly on temporary paths.
 * StorageService::readWorkspace turns the stored text into a LoadResult, and a few tests run a
 * whole WorkspaceProvider on the file. Tests that change process-wide state, such as the umask,
 * HOME or file modes, restore it through scoped helpers or a closing chmod.
 */
#include "core/models/block_model.h"
#include "core/providers/workspace_provider.h"
#include "core/services/sqlite_preference_store.h"
#include "core/services/storage_service.h"

#include "fake_store.h"
#include "scoped_env.h"

#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>

using namespace ondrel;

namespace {

int modeOf(const QString& path)
{
    struct stat st = {};
    // Returns the permission bits, including setuid, setgid and sticky through the 07777 mask, or
    // -1 when stat fails, for instance on a missing file.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Sets the process umask for one test and puts the old one back.
struct ScopedUmask
{
    // The previous mask, which umask returns when the new one is set and which the destructor puts
    // back.
    mode_t old;
    explicit ScopedUmask(mode_t mask) : old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old); }
    // A copy would restore the old mask a second time, when a later mask might already be in
    // force.
    Q_DISABLE_COPY_MOVE(ScopedUmask)
};

// A SQLite file that is not Ondrel's store, as a sync tool or a restore would put in its place.
QByteArray otherDatabase(const QString& path)
{
    // Built with raw sqlite3 calls, so the file holds a notes table and nothing of the store's own
    // layout. The doubled quote escapes the apostrophe in SQL. Returns the file's bytes, or empty
    // if it cannot be read.
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('someone else''s file')", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::unique_ptr<WorkspaceProvider> sqliteProvider(const QString& path)
{
    // The same loading pattern as in the provider tests, but on a real SQLite file at path.
    auto p = std::make_unique<WorkspaceProvider>(
        std::make_unique<StorageService>([path] { return std::make_unique<SqlitePreferenceStore>(path); }));
    QSignalSpy loaded(p.get(), &WorkspaceProvider::loaded);
    p->initialize();
    loaded.wait(5000);
    return p;
}

} // namespace

class TestStorage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void defaultWorkspace()
    {
        // The default workspace is built in memory, with no store involved.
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
        // The third page is the first child of the second root, which is why rootPageIds lists
        // only two pages.
        const PageModel& c = *s.pages.find(b.children.value(0));
        QCOMPARE(c.parentId, b.id);
        // The start page's creation time equals the child's update time, so all the default pages
        // share one timestamp.
        QCOMPARE(a.createdAt, c.updatedAt);
        QVERIFY(!a.lastVisitedAt);
        QVERIFY(b.blockIds.isEmpty() && c.blockIds.isEmpty());

        // Only the start page has blocks. There are six of them, each carrying its page's id and
        // its position, 0 to 5, as its order.
        QCOMPARE(a.blockIds.size(), 6);
        QList<BlockType> types;
        QList<bool> checks;
        for (int i = 0; i < 6; ++i) {
            // Each block is read back through its JSON to get a BlockModel.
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
        // The intro has four lines; the last two are compared below.
        QCOMPARE(intro.text.split(QLatin1Char('\n')).size(), 4);
        QVERIFY(intro.text.endsWith(QStringLiteral("Ondrel는 블록 기반의 노트 앱입니다.\n아래 기능을 사용해보세요.")));
        QCOMPARE(BlockModel::fromJson(s.blocks.find(a.blockIds[5])->json()).text,
                 QStringLiteral("팁: / 를 입력하면 블록 타입을 선택할 수 있습니다."));
    }

    void sqliteStoreKeepsValues()
    {
        QTemporaryDir dir;
        // The sub folder does not exist yet, so opening the store must create it.
        const QString path = dir.filePath(QStringLiteral("sub/ondrel.sqlite"));
        {
            SqlitePreferenceStore store(path);
            QVERIFY(!store.get("k"));
            store.set("k", "첫 번째");
            // The second set replaces the first value. Three million bytes checks that a large
            // value round-trips, and it is checked again after reopening.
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
            // isLocked sees the lock held by the open writer without opening the store itself.
            QVERIFY(SqlitePreferenceStore::isLocked(path));
            // A second writer on the same path is refused while the first is open.
            QVERIFY_THROWS_EXCEPTION(StoreLockedError, SqlitePreferenceStore second(path));
            // A reader does not need the lock.
            SqlitePreferenceStore reader(path, SqlitePreferenceStore::Access::ReadOnly);
            QVERIFY(!reader.get("missing"));
            // A store opened read-only refuses writes with StorageError.
            QVERIFY_THROWS_EXCEPTION(StorageError, reader.set("k", "v"));
        }
        // The end of the scope closed the writer and released the lock, so a new writer opens
        // without throwing.
        QVERIFY(!SqlitePreferenceStore::isLocked(path));
        SqlitePreferenceStore again(path);
    }

    void unopenableStoreFails()
    {
        QTemporaryDir dir;
        // A plain file stands where the store's folder would need to be created.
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
        // Rows cover valid JSON that is not an object, text that is not JSON at all, and a page
        // lacking createdAt.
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
        // Unreadable text yields the default workspace together with the reason and the key of a
        // copy.
        const LoadResult r = StorageService::readWorkspace(prefs);
        QVERIFY(r.unreadable);
        QVERIFY(!r.unreadableReason.isEmpty());
        QCOMPARE(r.store.pages.size(), 3); // the default workspace
        // The copy's key starts with a fixed prefix, the same one unreadableTextIsKeptAsideOnce
        // counts by.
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
        // Rows cover plain text, JSON, and a file that begins like a SQLite header followed by
        // filler bytes.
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
        // Opening or the first read must throw; reaching QFAIL means the file was taken for an
        // empty store.
        try {
            SqlitePreferenceStore reader(path, SqlitePreferenceStore::Access::ReadOnly);
            reader.get(kWorkspaceKey);
            QFAIL("read as an empty store");
        } catch (const StorageError&) {
        }
        // A writer is refused as well, so the file cannot be turned into a fresh store.
        QVERIFY_THROWS_EXCEPTION(StorageError, SqlitePreferenceStore writer(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Neither attempt changed a byte of the file.
        QCOMPARE(f.readAll(), content);
    }

    // Under the common umask 022 a new store is still the user's alone: folder 0700, files 0600.
    void newStoreIsPrivate()
    {
        // Under umask 022, new files would be 0644 and folders 0755 by default, so the modes
        // checked below are set by the store itself.
        ScopedUmask mask(022);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("made/here/ondrel.sqlite"));
        SqlitePreferenceStore store(path);
        // A write before the modes are read, so the store's files exist by then.
        store.set("k", std::string(100'000, 'x'));
        QCOMPARE(modeOf(dir.filePath(QStringLiteral("made"))), 0700);
        QCOMPARE(modeOf(dir.filePath(QStringLiteral("made/here"))), 0700);
        // The WAL and shared-memory files may or may not exist at this point, so each file is
        // checked only if present, and the failure message gives its mode in octal. The lock file,
        // by contrast, must exist.
        for (const QString& file : {path, path + "-wal", path + "-shm", path + ".lock"})
            if (QFile::exists(file))
                QVERIFY2(modeOf(file) == 0600, qPrintable(file + QString::number(modeOf(file), 8)));
        QVERIFY(QFile::exists(path + ".lock"));
    }

    // A store left readable by others by an earlier version is tightened when it is next opened; the
    // app's own folder too, a folder the user named is left as it is.
    void existingStoreIsTightened()
    {
        ScopedUmask mask(022);
        QTemporaryDir home;
        ScopedEnv env;
        // ScopedEnv restores HOME afterwards; in test mode the default store path falls under the
        // new HOME.
        env.set("HOME", home.path().toUtf8()); // the test-mode app-data folder lies under it
        const QString path = SqlitePreferenceStore::defaultPath();
        QVERIFY(path.startsWith(home.path()));
        const QString folder = QFileInfo(path).absolutePath();
        {
            SqlitePreferenceStore first(path);
            first.set("k", "v");
        }
        // Both modes are loosened by hand, as a store made with looser modes would have them.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        // Reopening the default store sets the app folder back to 0700 and the file to 0600, and
        // its contents survive.
        SqlitePreferenceStore again(path);
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(again.get("k"), std::optional<std::string>("v"));

        QTemporaryDir named;
        QVERIFY(::chmod(QFile::encodeName(named.path()).constData(), 0755) == 0);
        // For a path the user chose, only the store file is tightened to 0600; the folder keeps
        // 0755.
        SqlitePreferenceStore elsewhere(named.filePath(QStringLiteral("s.sqlite")));
        QCOMPARE(modeOf(named.path()), 0755);
        QCOMPARE(modeOf(named.filePath(QStringLiteral("s.sqlite"))), 0600);
    }

    // A store whose file or folder grants no write permission opens for reading: what it holds is read,
    // every write is refused, and nothing is created or changed beside it. The decision follows the
    // permission bits as well, so it holds for root, whom the bits do not stop.
    void readOnlyStoreOpensForReading_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("file 0444") << false;
        QTest::newRow("folder 0555") << true;
    }

    void readOnlyStoreOpensForReading()
    {
        QFETCH(bool, folder);
        QTemporaryDir dir;
        const QString sub = dir.filePath(QStringLiteral("store"));
        const QString path = sub + QStringLiteral("/ondrel.sqlite");
        {
            SqlitePreferenceStore writer(path);
            writer.set(kWorkspaceKey, "stored");
        }
        // Removed so that the folder holds only the database file; the listing below then shows
        // that the read-only open creates nothing.
        QFile::remove(path + ".lock");
        const QByteArray before = contentOf(path);
        // Depending on the row, either the database file becomes 0444 or its folder 0555.
        QVERIFY(::chmod(QFile::encodeName(folder ? sub : path).constData(), folder ? 0555 : 0444) == 0);
        {
            // Opened with default access, the store finds no write permission and opens read-only
            // instead of throwing.
            SqlitePreferenceStore store(path);
            QVERIFY(store.isReadOnly());
            QVERIFY(!SqlitePreferenceStore::isWritable(path));
            QCOMPARE(store.get(kWorkspaceKey), std::optional<std::string>("stored"));
            QVERIFY_THROWS_EXCEPTION(StorageError, store.set(kWorkspaceKey, "changed"));
            const LoadResult loaded = StorageService::readWorkspace(store);
            // The read-only state is carried through to LoadResult.
            QVERIFY(loaded.readOnly);
            // No lock, WAL or shared-memory file appears while the store is open.
            QCOMPARE(QDir(sub).entryList(QDir::Files), QStringList{"ondrel.sqlite"});
        }
        QCOMPARE(QDir(sub).entryList(QDir::Files), QStringList{"ondrel.sqlite"});
        // The database bytes are unchanged after the store is closed.
        QCOMPARE(contentOf(path), before);
        ::chmod(QFile::encodeName(sub).constData(), 0700);
    }

    // The app on a read-only store shows the workspace, and an edit is not dropped in silence: its
    // save fails, as the window then says.
    void providerOnAReadOnlyStoreFailsEverySave()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ondrel.sqlite"));
        WorkspaceStore stored = StorageService::createDefault();
        stored.workspaceName = QStringLiteral("읽기만 하는 곳");
        {
            SqlitePreferenceStore writer(path);
            writer.set(kWorkspaceKey, encodeWorkspace(stored));
        }
        // The file is made read-only after the workspace has been written into it.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
        const QByteArray before = contentOf(path);
        auto p = sqliteProvider(path);
        // This is not a start failure: the workspace loads from the read-only file.
        QVERIFY(!p->startFailure());
        QVERIFY(p->isReadOnly());
        QCOMPARE(p->store().workspaceName, QStringLiteral("읽기만 하는 곳"));
        p->updateWorkspaceName(QStringLiteral("바뀐 이름"));
        p->saveNow();
        QTRY_VERIFY(p->saveFailed());
        // The save error names the read-only state, so the edit is reported, not lost in silence.
        QVERIFY(p->lastSaveError().contains(QStringLiteral("read-only")));
        p.reset();
        // Destroying the provider, which writes any pending save, still leaves the file untouched.
        QCOMPARE(contentOf(path), before);
    }

    // The store file replaced, removed or overwritten under a running app: its saves fail from then
    // on, and the file now at the path is left exactly as it was put there, also when the app ends.
    void storeReplacedUnderTheAppFailsItsSaves_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("replaced by another database") << "replace";
        QTest::newRow("overwritten in place") << "overwrite";
        QTest::newRow("removed") << "remove";
    }

    void storeReplacedUnderTheAppFailsItsSaves()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ondrel.sqlite"));
        auto p = sqliteProvider(path);
        p->updateWorkspaceName(QStringLiteral("처음 이름"));
        p->saveNow();
        // The first save succeeds while the file is still the app's own.
        QTRY_VERIFY(!p->isSaving());
        QVERIFY(!p->saveFailed());

        // A foreign database is built beside the store; its bytes are kept to compare with later.
        const QByteArray other = otherDatabase(dir.filePath(QStringLiteral("other.sqlite")));
        QVERIFY(!other.isEmpty());
        // rename puts a different file at the path, overwrite keeps the same file with new bytes,
        // and remove leaves nothing at the path.
        if (how == "replace") {
            QVERIFY(::rename(QFile::encodeName(dir.filePath(QStringLiteral("other.sqlite"))).constData(),
                             QFile::encodeName(path).constData()) == 0);
        } else if (how == "overwrite") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite)); // the same file, its bytes replaced
            // The file is truncated before the foreign bytes are written, so none of the old
            // content remains.
            QVERIFY(f.resize(0));
            QCOMPARE(f.write(other), other.size());
        } else {
            QVERIFY(QFile::remove(path));
        }

        // Two rounds show that saves keep failing, not only the first one after the change.
        for (const QString& name : {QStringLiteral("둘째 이름"), QStringLiteral("셋째 이름")}) {
            p->updateWorkspaceName(name);
            p->saveNow();
            QTRY_VERIFY(!p->isSaving());
            QVERIFY(p->saveFailed());
            QVERIFY2(p->lastSaveError().contains(QStringLiteral("while Ondrel was running")),
                     qPrintable(p->lastSaveError()));
        }
        // The app ends here and must neither write into nor recreate the file at the path.
        p.reset();
        if (how == "remove") {
            QVERIFY(!QFile::exists(path));
            return;
        }
        // The file holds exactly the foreign database's bytes.
        QCOMPARE(contentOf(path), other);
        // Opened afresh, the file is what was put there, with nothing of the app's log played into it.
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        // sqlite_master lists every schema object, so a single "notes" entry shows that none of
        // the app's tables or logged writes reached the file.
        QCOMPARE(sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master ORDER BY name", -1, &stmt, nullptr), SQLITE_OK);
        QStringList tables;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        QCOMPARE(tables, QStringList{"notes"});
    }

    void firstLoadWritesNothing()
    {
        QTemporaryDir dir;
        SqlitePreferenceStore prefs(dir.filePath(QStringLiteral("s.sqlite")));
        // On an empty store, readWorkspace returns the default workspace without storing it and
        // keeps nothing aside.
        const LoadResult r = StorageService::readWorkspace(prefs);
        QVERIFY(!r.unreadable);
        QVERIFY(r.keptAsideKey.isEmpty());
        QVERIFY(!prefs.get(kWorkspaceKey));
    }
};

// Runs the slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestStorage)
#include "test_storage.moc"
