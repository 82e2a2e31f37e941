/*
 * Exercises WorkspaceProvider against a fake store or a real SQLite file. It covers loading, the
 * debounced automatic save, saveNow, the save made when the provider is destroyed, failures to
 * write or to open, and which page is shown first. Each test builds a provider, calls initialize
 * and waits for the loaded signal before acting, because isLoading, currentPage and startFailure
 * are settled only after that signal. Writes are observed through the shared FakeStoreState, whose
 * writeCount and writes record what reached the store, or by reopening the SQLite file once the
 * provider is gone.
 */
#include "core/providers/workspace_provider.h"
#include "core/services/sqlite_preference_store.h"
#include "fake_store.h"

#include <QtTest>

// Declared before any use: a release build instantiates the type's id at the first addColumn.
Q_DECLARE_METATYPE(QList<ondrel::PageModel>)

using namespace ondrel;

namespace {

// Builds a provider on a fake store whose state the test also holds, so writes can be read back
// even after the provider is destroyed. It waits up to five seconds for the loaded signal before
// returning.
std::unique_ptr<WorkspaceProvider> loadedProvider(const std::shared_ptr<FakeStoreState>& state)
{
    auto p = std::make_unique<WorkspaceProvider>(fakeStorage(state));
    QSignalSpy loaded(p.get(), &WorkspaceProvider::loaded);
    p->initialize();
    loaded.wait(5000);
    return p;
}

// A null visited leaves lastVisitedAt unset; any other text is parsed as a local date-time, so the
// start-page rows can order pages by visit.
PageModel page(const QString& id, bool archived, const char* visited)
{
    PageModel p = PageModel::create(id);
    p.id = id;
    p.isArchived = archived;
    if (visited)
        p.lastVisitedAt = LocalDateTime::parse(std::string_view(visited));
    return p;
}

} // namespace

class TestProvider : public QObject
{
    Q_OBJECT

private slots:
    // Test mode sends QStandardPaths locations to test folders, so no default path reaches the
    // user's real data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void firstStartWritesNothingUntilAChange()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ondrel.sqlite"));
        {
            auto p = std::make_unique<WorkspaceProvider>(
                std::make_unique<StorageService>([path] { return std::make_unique<SqlitePreferenceStore>(path); }));
            // isLoading is already true after construction, before initialize, and is cleared by
            // the time loaded fires.
            QVERIFY(p->isLoading());
            QSignalSpy loaded(p.get(), &WorkspaceProvider::loaded);
            p->initialize();
            QVERIFY(loaded.wait(5000));
            QVERIFY(!p->isLoading());
            // With nothing stored, the default workspace is shown, and this is the title of its
            // start page.
            QCOMPARE(p->currentPage()->title, QStringLiteral("시작하기"));
            // Nothing is due: no save waits on the timer, none is under way.
            QVERIFY(!p->hasPendingAutoSave());
            QVERIFY(!p->isSaving());
            // Lets any background write finish, so the empty result checked below cannot come from
            // a write that is still running.
            p->storage().waitForWrites();
        }
        {
            SqlitePreferenceStore prefs(path);
            // The first start only read the store: the workspace key is still absent.
            QVERIFY(!prefs.get(kWorkspaceKey));
        }

        auto p = std::make_unique<WorkspaceProvider>(
            std::make_unique<StorageService>([path] { return std::make_unique<SqlitePreferenceStore>(path); }));
        QSignalSpy loaded(p.get(), &WorkspaceProvider::loaded);
        p->initialize();
        QVERIFY(loaded.wait(5000));
        // The surrounding spaces are trimmed before the name is stored, as the comparison with the
        // stored name below shows.
        p->updateWorkspaceName(QStringLiteral("  팀 노트  "));
        // Polls the event loop until the debounce timer has fired and the write it started has
        // finished.
        QTRY_VERIFY(!p->hasPendingAutoSave() && !p->isSaving());
        // Read before destruction so it can be compared with what was written; equality shows that
        // the stamp made in memory is the one stored.
        const LocalDateTime synced = p->store().lastSyncedAt;
        const WorkspaceStore inMemory = p->store();
        // Destroying the provider closes the store and frees its lock for the read below.
        p.reset();

        SqlitePreferenceStore prefs(path);
        const std::optional<std::string> text = prefs.get(kWorkspaceKey);
        QVERIFY(text);                               // the automatic save wrote it
        // Parsing and re-dumping gives back the same text, so the stored JSON carries no extra
        // whitespace.
        QCOMPARE(dumpJson(parseJson(*text)), *text); // compact
        const WorkspaceStore stored = decodeWorkspace(*text);
        QCOMPARE(stored.workspaceName, QStringLiteral("팀 노트"));
        QCOMPARE(stored.lastSyncedAt, synced);
        QCOMPARE(stored, inMemory);
        // The three pages of the default workspace.
        QCOMPARE(stored.pages.size(), 3);
    }

    void debounceSavesOnceAfterABurst()
    {
        auto state = std::make_shared<FakeStoreState>();
        auto p = loadedProvider(state);
        QSignalSpy changed(p.get(), &WorkspaceProvider::changed);
        QList<bool> savingStates;
        // Goes before the list does: a failed check leaves a save pending, which the provider's
        // destructor writes and announces.
        QObject listening;
        // The lambda records isSaving at each saveStateChanged. The context object disconnects it
        // when this scope ends.
        connect(p.get(), &WorkspaceProvider::saveStateChanged, &listening, [&] { savingStates << p->isSaving(); });
        // A change every 100 ms: the burst outlasts the save delay, which each change starts again.
        int made = 0;
        std::size_t writtenDuringBurst = 0;
        QTimer pace;
        pace.setInterval(100);
        // Each tick adds the write count seen before its change, so a write landing between two
        // changes shows up in writtenDuringBurst. The tenth tick stops the timer, after about one
        // second.
        connect(&pace, &QTimer::timeout, this, [&] {
            writtenDuringBurst += state->writeCount();
            p->updateWorkspaceName(QStringLiteral("name %1").arg(made));
            if (++made == 10)
                pace.stop();
        });
        pace.start();
        QTRY_COMPARE(made, 10);
        // No write happened while changes kept coming, because each change pushed the save back.
        QCOMPARE(writtenDuringBurst, std::size_t(0));
        QCOMPARE(state->writeCount(), std::size_t(0));
        // Exactly one write follows the last change, within three seconds.
        QTRY_COMPARE_WITH_TIMEOUT(state->writeCount(), std::size_t(1), 3000);
        QTRY_VERIFY(!p->isSaving());
        QVERIFY(!p->hasPendingAutoSave()); // nothing more is due
        QCOMPARE(state->writeCount(), std::size_t(1));
        // That single write holds the last name set, made on the tenth tick.
        QCOMPARE(decodeWorkspace(state->writes.back()).workspaceName, QStringLiteral("name 9"));
        QCOMPARE(savingStates.count(true), 1); // Saving once, then Saved
        QCOMPARE(savingStates.last(), false);
    }

    void saveNowCancelsThePendingSave()
    {
        auto state = std::make_shared<FakeStoreState>();
        auto p = loadedProvider(state);
        // A settings change starts the save delay just as a name change does.
        p->setTheme(QStringLiteral("dark"));
        QVERIFY(p->hasPendingAutoSave());
        p->saveNow();
        QVERIFY(!p->hasPendingAutoSave());
        // The write runs asynchronously: isSaving is true straight after saveNow and is cleared
        // once the write reports back.
        QVERIFY(p->isSaving());
        QTRY_VERIFY(!p->isSaving());
        QVERIFY(!p->hasPendingAutoSave()); // the cancelled save does not come back
        // One write, not two: the timer save that saveNow cancelled never ran as well.
        QCOMPARE(state->writeCount(), std::size_t(1));
        QCOMPARE(decodeWorkspace(state->writes[0]).settings.theme, QStringLiteral("dark"));
    }

    void savesInFlightLandInOrder()
    {
        auto state = std::make_shared<FakeStoreState>();
        // Only the first write is slowed, so the second saveNow is issued while the first is still
        // in flight.
        state->firstWriteDelay = std::chrono::milliseconds(300); // the first save is slow
        auto p = loadedProvider(state);
        p->updateWorkspaceName(QStringLiteral("first"));
        p->saveNow();
        p->updateWorkspaceName(QStringLiteral("second"));
        p->saveNow();
        QVERIFY(p->isSaving());
        QTRY_COMPARE(state->writeCount(), std::size_t(2));
        QTRY_VERIFY(!p->isSaving());
        // The final stored value is the second name, so the slower first save did not land over
        // it.
        QCOMPARE(decodeWorkspace(*state->value(kWorkspaceKey)).workspaceName, QStringLiteral("second"));
    }

    void quitWritesThePendingSave()
    {
        auto state = std::make_shared<FakeStoreState>();
        auto p = loadedProvider(state);
        p->updateWorkspaceName(QStringLiteral("typed just before quitting"));
        QVERIFY(p->hasPendingAutoSave());
        p.reset(); // quitting disposes of the provider
        // Checked straight after reset with no waiting, so the destructor finishes the pending
        // write before it returns.
        QCOMPARE(state->writeCount(), std::size_t(1));
        QCOMPARE(decodeWorkspace(state->writes[0]).workspaceName, QStringLiteral("typed just before quitting"));
    }

    void failedSaveIsReportedAndRetried()
    {
        auto state = std::make_shared<FakeStoreState>();
        auto p = loadedProvider(state);
        // Set after loading so that only saves fail. The fake's write error carries the text
        // checked below.
        state->failWrites = true;
        p->updateWorkspaceName(QStringLiteral("kept"));
        p->saveNow();
        QTRY_VERIFY(p->saveFailed());
        QVERIFY(!p->isSaving());
        QVERIFY(p->lastSaveError().contains(QStringLiteral("disk full")));
        // The edit stays in memory even though its save failed.
        QCOMPARE(p->store().workspaceName, QStringLiteral("kept"));

        state->failWrites = false;
        // No saveNow here: the automatic save after this change is the retry. writeCount reaching
        // one shows the failed attempt was not counted as a write.
        p->updateWorkspaceName(QStringLiteral("kept again")); // the next change tries again
        QTRY_VERIFY_WITH_TIMEOUT(!p->saveFailed() && state->writeCount() == 1, 3000);
        QCOMPARE(decodeWorkspace(state->writes[0]).workspaceName, QStringLiteral("kept again"));
    }

    void storeThatCannotOpenStopsLoadingAndWritesNothing()
    {
        auto state = std::make_shared<FakeStoreState>();
        // Opening the store fails, so initialize ends with a start failure instead of a workspace.
        state->failOpen = true;
        auto p = loadedProvider(state);
        QVERIFY(!p->isLoading());
        QVERIFY(p->startFailure());
        QVERIFY(p->startFailure()->message.contains(QStringLiteral("unable to open")));
        // locked is false here because the failure is an open error, not a store held by another
        // instance.
        QVERIFY(!p->startFailure()->locked);
        p->updateWorkspaceName(QStringLiteral("x"));
        // After a start failure, changes schedule no save and saveNow starts none.
        QVERIFY(!p->hasPendingAutoSave());
        p->saveNow();
        QVERIFY(!p->isSaving());
    }

    void secondInstanceIsToldTheStoreIsTaken()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ondrel.sqlite"));
        // This open writer holds the file's lock, as a first running instance would.
        SqlitePreferenceStore running(path);
        WorkspaceProvider p(
            std::make_unique<StorageService>([path] { return std::make_unique<SqlitePreferenceStore>(path); }));
        QSignalSpy loaded(&p, &WorkspaceProvider::loaded);
        p.initialize();
        QVERIFY(loaded.wait(5000));
        // loaded is still emitted, and the start failure is flagged as locked.
        QVERIFY(p.startFailure() && p.startFailure()->locked);
    }

    void corruptStoreIsKeptAsideBeforeTheFirstSave()
    {
        auto state = std::make_shared<FakeStoreState>();
        // The text is not valid JSON, so loading keeps it under another key and falls back to the
        // default workspace.
        state->values[kWorkspaceKey] = "{broken";
        auto p = loadedProvider(state);
        QVERIFY(!p->keptAsideKey().isEmpty());
        // The kept-aside key holds the unreadable text unchanged.
        QCOMPARE(state->value(toStd(p->keptAsideKey())), std::string("{broken"));
        QCOMPARE(p->currentPage()->title, QStringLiteral("시작하기"));
        p->saveNow();
        QTRY_COMPARE(state->writeCount(), std::size_t(1));
        // The first save writes over only the workspace key; the kept-aside copy is still there.
        QCOMPARE(state->value(toStd(p->keptAsideKey())), std::string("{broken"));
    }

    void startPageChoice_data()
    {
        QTest::addColumn<QList<PageModel>>("pages");
        QTest::addColumn<QStringList>("roots");
        QTest::addColumn<QString>("expected");
        // Neither page has a visit recorded.
        const auto a = page("a", false, nullptr), b = page("b", false, nullptr);
        // With no visits, the first id in rootPageIds wins: "b", even though "a" comes first in
        // pages.
        QTest::newRow("never visited: first root") << QList{a, b} << QStringList{"b", "a"} << "b";
        QTest::newRow("latest visit wins")
            << QList{page("a", false, "2025-01-01T10:00:00"), page("b", false, "2025-01-02T10:00:00")}
            << QStringList{"a", "b"} << "b";
        // The latest visit belongs to an archived page, so it is passed over and the next latest,
        // "c", is chosen.
        QTest::newRow("archived latest skipped")
            << QList{page("a", false, "2025-01-01T10:00:00"), page("b", true, "2025-01-03T10:00:00"),
                     page("c", false, "2025-01-02T10:00:00")}
            << QStringList{"a"} << "c";
        // A visited page that is not in rootPageIds is still chosen over an unvisited root.
        QTest::newRow("child page counts")
            << QList{a, page("child", false, "2025-01-01T00:00:00")} << QStringList{"a"} << "child";
        // With rootPageIds empty, no page is chosen, even though a page has a visit.
        QTest::newRow("no roots: none") << QList{page("a", false, "2025-01-01T10:00:00")} << QStringList{} << "";
        // Archived pages are skipped only among visited pages; an unvisited archived first root is
        // still chosen.
        QTest::newRow("archived first root still chosen") << QList{page("a", true, nullptr)} << QStringList{"a"} << "a";
    }

    void startPageChoice()
    {
        QFETCH(QList<PageModel>, pages);
        QFETCH(QStringList, roots);
        QFETCH(QString, expected);
        WorkspaceStore s = WorkspaceStore::create();
        for (const PageModel& p : pages)
            s.pages.insertOrAssign(p.id, p);
        s.rootPageIds = roots;
        auto state = std::make_shared<FakeStoreState>();
        // The workspace is stored in the fake store, so the choice is made by the provider's
        // normal load.
        state->values[kWorkspaceKey] = encodeWorkspace(s);
        auto p = loadedProvider(state);
        // An empty expected value stands for no page, compared as a null QString.
        QCOMPARE(p->currentPageId(), expected.isEmpty() ? QString() : expected);
    }

    void navigation()
    {
        auto state = std::make_shared<FakeStoreState>();
        auto p = loadedProvider(state);
        // The second root of the default workspace.
        const QString project = p->store().rootPageIds[1];
        // Showing the calendar clears the current page and is not a document change, so no save is
        // scheduled.
        p->navigateToCalendar();
        QVERIFY(p->showCalendar());
        QVERIFY(p->currentPageId().isNull());
        QVERIFY(!p->hasPendingAutoSave()); // the document did not change

        QSignalSpy changed(p.get(), &WorkspaceProvider::changed);
        // An unknown id is ignored: no changed signal and no save.
        p->navigateToPage(QStringLiteral("page_missing"));
        QCOMPARE(changed.count(), 0);
        QVERIFY(!p->hasPendingAutoSave());

        // Opening a real page stamps lastVisitedAt. That is a document change, so it schedules a
        // save and emits changed once.
        p->navigateToPage(project);
        QVERIFY(!p->showCalendar());
        QCOMPARE(p->currentPageId(), project);
        QVERIFY(p->currentPage()->lastVisitedAt);
        QVERIFY(p->hasPendingAutoSave());
        QCOMPARE(changed.count(), 1);
    }

    void workspaceNameAndTheme()
    {
        auto state = std::make_shared<FakeStoreState>();
        auto p = loadedProvider(state);
        // A name that is blank after trimming leaves the current name in place.
        p->updateWorkspaceName(QStringLiteral("   "));
        QCOMPARE(p->store().workspaceName, QStringLiteral("My Ondrel"));
        p->updateWorkspaceName(QStringLiteral(" 내 공간 "));
        QCOMPARE(p->store().workspaceName, QStringLiteral("내 공간"));
        p->setTheme(QStringLiteral("Dark"));
        // Unlike the name, the theme is not trimmed or lowercased.
        QCOMPARE(p->store().settings.theme, QStringLiteral("Dark")); // stored as given
    }
};

// Runs the slots under a QCoreApplication, so signals, timers and QSignalSpy work without a GUI.
QTEST_GUILESS_MAIN(TestProvider)
#include "test_provider.moc"
