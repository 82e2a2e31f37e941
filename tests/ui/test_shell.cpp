/*
 * Drives the application window through Qt Test, against either a fake store whose delays and
 * failures the test sets or a real SQLite file, and checks what a person sees: the loading, main,
 * error and notice screens, theme colours, the sidebar slide, the save indicator and the question
 * asked on close. Fixture and SqliteFixture each build a WorkspaceProvider, hand it to an
 * AppWindow, show the window and only then call initialize, so the window is up before loading
 * begins. Loading, saving and slides finish later on the event loop, so the tests wait with QTRY_
 * macros instead of checking once. ScriptedSaveDialog fixes the export path, and WidthLog records
 * the widths painted during a slide. The last test drives SingleInstance over a local socket
 * rather than the window.
 */
#include "app_window.h"
#include "common/tone_button.h"
#include "core/fake_store.h"
#include "core/providers/workspace_provider.h"
#include "core/scoped_env.h"
#include "core/services/file_access.h"
#include "core/services/sqlite_preference_store.h"
#include "screens/editor_screen.h"
#include "screens/main_screen.h"
#include "shell/sidebar_rows.h"
#include "utils/single_instance.h"

#include <QLabel>
#include <QLocalSocket>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <future>
#include <sys/stat.h>

using namespace ondrel;

namespace {

// Set ONDREL_SCREENSHOTS to a folder to keep what the tests render, for a person to look at.
void keepScreenshot(QWidget& w, const QString& name)
{
    // An unset variable reads as empty, so by default nothing is written to disk.
    const QString dir = qEnvironmentVariable("ONDREL_SCREENSHOTS");
    if (!dir.isEmpty())
        w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Tests change fields of `state` both before start() and while the window runs, and expect the
// running store to follow them.
struct Fixture
{
    std::shared_ptr<FakeStoreState> state = std::make_shared<FakeStoreState>();
    std::unique_ptr<WorkspaceProvider> provider;
    std::unique_ptr<AppWindow> window;

    void start()
    {
        // The window is shown and exposed before initialize() runs, so the loading screen is what
        // appears first.
        provider = std::make_unique<WorkspaceProvider>(fakeStorage(state));
        window = std::make_unique<AppWindow>(*provider);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        provider->initialize();
        // Waits for either outcome, so start() also returns for stores that fail to open and
        // leaves the error screen to the test.
        QTRY_VERIFY(window->mainScreen() || provider->startFailure());
    }
    QString saveIndicator() const
    {
        // Reads the bottom indicator by object name, e.g. "저장됨" once a save has finished.
        return window->findChild<BottomDropdownButton*>(QStringLiteral("saveIndicator"))->text();
    }
};

// Every width a widget is painted at, in order: what a person sees of a slide. `onWidth` may act on
// each as it comes.
class WidthLog final : public QObject
{
public:
    // Watches the widget's events without becoming its parent; returning false below lets each
    // paint go ahead unchanged.
    explicit WidthLog(QWidget* w) { w->installEventFilter(this); }
    QList<int> widths;
    std::function<void(int)> onWidth;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The width is taken at paint time, so `widths` holds the frames actually drawn rather
        // than every resize.
        if (e->type() == QEvent::Paint) {
            widths << static_cast<QWidget*>(watched)->width();
            if (onWidth)
                onWidth(widths.last());
        }
        return false;
    }
};

// A save dialog that always answers with one path.
class ScriptedSaveDialog final : public FileAccess
{
public:
    // `path` is always set here, so every save request gets this one answer.
    explicit ScriptedSaveDialog(const QString& path) : path(path) {}
    std::optional<QString> path;
    void chooseSavePath(const QString&, const QString&, const QString&,
                        std::function<void(std::optional<QString>)> done) override
    {
        // Answers synchronously, so an export continues inside the same call.
        done(path);
    }
    void chooseOpenPath(const QString&, const QString&, std::function<void(std::optional<QString>)> done) override
    {
        // Opening always behaves as if the person cancelled.
        done(std::nullopt);
    }
};

// A shown window over a real SQLite store at `path`, loaded.
struct SqliteFixture
{
    std::unique_ptr<WorkspaceProvider> provider;
    std::unique_ptr<AppWindow> window;

    // The store is built through a factory that captures `path` by value. Unlike Fixture, nothing
    // here waits for exposure or loading, so each test waits for mainScreen() or startFailure()
    // itself.
    explicit SqliteFixture(const QString& path)
    {
        provider = std::make_unique<WorkspaceProvider>(
            std::make_unique<StorageService>([path] { return std::make_unique<SqlitePreferenceStore>(path); }));
        window = std::make_unique<AppWindow>(*provider);
        window->show();
        provider->initialize();
    }
    QString saveIndicator() const
    {
        return window->findChild<BottomDropdownButton*>(QStringLiteral("saveIndicator"))->text();
    }
};

} // namespace

class TestShell : public QObject
{
    Q_OBJECT

private slots:
    // Qt's test mode sends QStandardPaths lookups to test locations, away from the user's own
    // folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void startsOnTheLoadingScreenThenShowsTheMainScreen()
    {
        Fixture f;
        f.state->firstWriteDelay = std::chrono::milliseconds(0);
        // Built by hand instead of with start(), so the screen can be checked before initialize()
        // runs.
        f.provider = std::make_unique<WorkspaceProvider>(fakeStorage(f.state));
        f.window = std::make_unique<AppWindow>(*f.provider);
        f.window->show();
        // Before initialize() only the loading screen can be showing.
        QVERIFY(f.window->findChild<QWidget*>(QStringLiteral("loadingScreen"))->isVisible());
        keepScreenshot(*f.window, QStringLiteral("loading-light"));
        f.provider->initialize();
        QTRY_VERIFY(f.window->mainScreen() && f.window->mainScreen()->isVisible());
        QVERIFY(!f.window->findChild<QWidget*>(QStringLiteral("loadingScreen"))->isVisible());
        QCOMPARE(f.window->findChild<QLabel*>(QStringLiteral("workspaceName"))->text(), QStringLiteral("My Ondrel"));
        // Waited for rather than read at once, because the main screen may show before the editor
        // has its page.
        QTRY_COMPARE(f.window->mainScreen()->editor()->breadcrumb(), QStringList{QStringLiteral("👋 시작하기")});
        keepScreenshot(*f.window, QStringLiteral("main-light"));
    }

    // On a screen smaller than the window's usual size the window starts within the screen's free
    // area, so the page's menu at its right edge is in reach.
    void theWindowStartsWithinTheScreen()
    {
        Fixture f;
        f.start();
        const QRect free = f.window->screen()->availableGeometry();
        // Fails instead of passing for nothing when the test screen's free area is at least 1200
        // by 780.
        QVERIFY2(free.width() < 1200 || free.height() < 780, "the test screen is too large to show the fault");
        // The window may exceed the free area only as far as its minimum size forces: a free width
        // of 1000 with a minimum of 1100 allows 1100.
        QVERIFY(f.window->width() <= std::max(free.width(), f.window->minimumWidth()));
        QVERIFY(f.window->height() <= std::max(free.height(), f.window->minimumHeight()));
        QWidget* menu = f.window->findChild<QWidget*>(QStringLiteral("pageMenuButton"));
        QVERIFY(menu && menu->isVisible());
        // Maps the menu button to global coordinates and requires its whole rectangle inside the
        // free area.
        QTRY_VERIFY(free.contains(QRect(menu->mapToGlobal(QPoint(0, 0)), menu->size())));
    }

    void themeFollowsTheSetting()
    {
        Fixture f;
        f.start();
        // No theme has been set yet, so the window may be dark only when the system prefers dark.
        QVERIFY(!f.window->theme().dark || systemPrefersDark());
        f.provider->setTheme(QStringLiteral("dark"));
        QVERIFY(f.window->theme().dark);
        QCOMPARE(f.window->palette().color(QPalette::Window), QColor(0xFF1E1E1E));
        keepScreenshot(*f.window, QStringLiteral("main-dark"));
        f.provider->setTheme(QStringLiteral("light"));
        QVERIFY(!f.window->theme().dark);
        QCOMPARE(f.window->palette().color(QPalette::Window), QColor(0xFFFFFFFF));
        // The setting is matched case by case, so "DARK" falls back to following the system.
        f.provider->setTheme(QStringLiteral("DARK")); // not a choice: follows the system
        QCOMPARE(f.window->theme().dark, systemPrefersDark());
    }

    // A tone button paints its face from the theme of its window when it paints: at rest, under the
    // pointer, disabled, and again after the window changes theme, with nobody restyling it.
    void toneButtonsPaintTheirFaceFromTheTheme_data()
    {
        QTest::addColumn<int>("tone");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QRgb>("face");
        // The tones go into the rows as ints and are cast back to Tone when the button is made.
        const int primary = static_cast<int>(Tone::primary);
        const int ghost = static_cast<int>(Tone::ghost);
        const int flat = static_cast<int>(Tone::flat);
        QTest::newRow("primary at rest") << primary << false << "rest" << QRgb(0xFF2F80ED);
        QTest::newRow("primary under the pointer") << primary << false << "hover" << QRgb(0xFF2A73D5);
        QTest::newRow("primary disabled, half the accent on white")
            << primary << false << "disabled" << QRgb(0xFF97C0F6);
        QTest::newRow("ghost at rest shows the window") << ghost << false << "rest" << QRgb(0xFFFFFFFF);
        QTest::newRow("ghost under the pointer") << ghost << false << "hover" << QRgb(0xFFF0F0EE);
        QTest::newRow("ghost under the pointer, dark") << ghost << true << "hover" << QRgb(0xFF2D2D2D);
        QTest::newRow("flat under the pointer") << flat << false << "hover" << QRgb(0xFFF3F4F6);
        // Starts light but expects the dark hover face, so the button must repaint from the
        // palette the window gains later.
        QTest::newRow("ghost after the window turns dark") << ghost << false << "turnsDark" << QRgb(0xFF2D2D2D);
    }
    void toneButtonsPaintTheirFaceFromTheTheme()
    {
        QFETCH(int, tone);
        QFETCH(bool, dark);
        QFETCH(QString, state);
        QFETCH(QRgb, face);
        QWidget window;
        // A theme change here is two steps, the dark property and the palette, both set on the
        // button's window.
        auto setTheme = [&window](bool d) {
            window.setProperty(kDarkProperty, d);
            window.setPalette(AppTheme::of(d).palette());
        };
        setTheme(dark);
        window.resize(200, 100);
        auto* button = new ToneButton(static_cast<Tone>(tone), &window);
        button->setText(QStringLiteral("확인"));
        // A button at rest stands clear of where the cases under the pointer leave it.
        const bool pointed = state == QLatin1String("hover") || state == QLatin1String("turnsDark");
        // The hover cases put the button's centre at (100, 50), the window's centre, and leave the
        // pointer there; the rest rectangle spans y 55 to 95, so it misses that point.
        button->setGeometry(pointed ? QRect(50, 30, 100, 40) : QRect(10, 55, 100, 40));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (pointed) {
            QTest::mouseMove(button, button->rect().center());
            // underMouse turns true only once the enter event has arrived, hence the wait.
            QTRY_VERIFY(button->underMouse());
        }
        if (state == QLatin1String("disabled"))
            button->setEnabled(false);
        if (state == QLatin1String("turnsDark"))
            setTheme(true);
        // Left of the text, clear of the rounded corners.
        const auto near = [](QRgb a, QRgb b) {
            // One step per channel allows for rounding, e.g. when a disabled face is blended at
            // half strength.
            return qAbs(qRed(a) - qRed(b)) <= 1 && qAbs(qGreen(a) - qGreen(b)) <= 1 && qAbs(qBlue(a) - qBlue(b)) <= 1;
        };
        // QTRY grabs again on each try, so a repaint after the theme change is waited for; on
        // failure the message is the colour actually found.
        QTRY_VERIFY2(near(button->grab().toImage().pixel(8, 20), face),
                     qPrintable(QColor(button->grab().toImage().pixel(8, 20)).name()));
    }

    void ctrlBackslashSlidesTheSidebar()
    {
        Fixture f;
        f.start();
        MainScreen* main = f.window->mainScreen();
        // 240 is the width of the open sidebar slot.
        QCOMPARE(main->sidebarSlotWidth(), 240);
        QTest::keyClick(main, Qt::Key_Backslash, Qt::ControlModifier);
        // Visibility flips at once, while the slot's width reaches 0 only once the slide ends.
        QVERIFY(!main->sidebarVisible());
        QTRY_COMPARE(main->sidebarSlotWidth(), 0);
        keepScreenshot(*f.window, QStringLiteral("main-sidebar-hidden"));

        // A second toggle mid-slide turns back from where the slide is, without a jump: it comes
        // once the slide has shown a sixth of the sidebar, right after that frame is painted.
        WidthLog log(f.window->findChild<QWidget*>(QStringLiteral("sidebarSlot")));
        qsizetype turnedAt = -1;
        log.onWidth = [&](int width) {
            // 40 is a sixth of 240; `turnedAt < 0` makes the second toggle happen only once.
            if (turnedAt < 0 && width >= 40) {
                turnedAt = log.widths.size() - 1;
                // Queued so the key click runs after the paint event returns, not inside the
                // filter while the slot paints.
                QMetaObject::invokeMethod(
                    main, [main] { QTest::keyClick(main, Qt::Key_Backslash, Qt::ControlModifier); },
                    Qt::QueuedConnection);
            }
        };
        // Opens the sidebar from width 0; the logged frames grow toward 240 until the turn.
        QTest::keyClick(main, Qt::Key_Backslash, Qt::ControlModifier);
        QTRY_VERIFY(turnedAt >= 0);
        const int midway = log.widths[turnedAt];
        QVERIFY(midway < 240);
        QTRY_COMPARE(main->sidebarSlotWidth(), 0);
        // Each frame from the turn on must stay within 30 pixels of the turning width: turning at
        // 48 allows up to 78, so a jump back toward 240 fails.
        for (const int width : log.widths.mid(turnedAt))
            QVERIFY2(width <= midway + 30, qPrintable(QStringLiteral("%1 after turning at %2").arg(width).arg(midway)));

        // The toggle button does the same.
        QTest::mouseClick(f.window->findChild<QWidget*>(QStringLiteral("sidebarToggle")), Qt::LeftButton);
        QTRY_COMPARE(main->sidebarSlotWidth(), 240);
        QVERIFY(main->sidebarVisible());
    }

    void ctrlSSavesAndTheIndicatorFollows()
    {
        Fixture f;
        // Gives the fake store's first write a delay of 300 ms.
        f.state->firstWriteDelay = std::chrono::milliseconds(300);
        f.start();
        QCOMPARE(f.saveIndicator(), QStringLiteral("저장됨"));
        // Ctrl+Shift+S must not count as Ctrl+S: no save may start.
        QTest::keyClick(f.window->mainScreen(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!f.provider->isSaving());
        QTest::keyClick(f.window->mainScreen(), Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(f.saveIndicator(), QStringLiteral("저장 중..."));
        // Exactly one write reaches the store for the one Ctrl+S.
        QTRY_COMPARE(f.state->writeCount(), std::size_t(1));
        QTRY_COMPARE(f.saveIndicator(), QStringLiteral("저장됨"));

        // Writes fail until switched back; the next Ctrl+S after that clears the failure from the
        // indicator.
        f.state->failWrites = true;
        QTest::keyClick(f.window->mainScreen(), Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(f.saveIndicator(), QStringLiteral("저장 실패"));
        f.state->failWrites = false;
        QTest::keyClick(f.window->mainScreen(), Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(f.saveIndicator(), QStringLiteral("저장됨"));
    }

    // While saves fail, closing the window asks first; each answer does what it says.
    void closingWhileSavesFail_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closes");
        // Each answer is the object name of a button in the close question.
        QTest::newRow("close without saving") << "closeDiscard" << true;
        QTest::newRow("retry, store back") << "closeRetry" << true;
        // Shares its answer with the row above; the two are told apart by their data tag.
        QTest::newRow("retry, still failing") << "closeRetry" << false;
        QTest::newRow("export to a file") << "closeExport" << true;
        // An empty answer means pressing Esc instead of clicking a button.
        QTest::newRow("Esc keeps the window") << "" << false;
    }

    void closingWhileSavesFail()
    {
        QFETCH(QString, answer);
        QFETCH(bool, closes);
        QTemporaryDir dir;
        Fixture f;
        f.start();
        auto files = std::make_shared<ScriptedSaveDialog>(dir.filePath(QStringLiteral("rescue.json")));
        f.provider->setFileAccess(files);
        f.state->failWrites = true;
        // A renamed workspace gives the export and the store a text to search for.
        f.provider->updateWorkspaceName(QStringLiteral("지킬 이름"));
        f.provider->saveNow();
        QTRY_VERIFY(f.provider->saveFailed());
        // close() returns false because the close is refused while the last save failed.
        QVERIFY(!f.window->close());
        QVERIFY(f.window->isVisible());
        QTRY_VERIFY(f.window->findChild<QWidget*>(QStringLiteral("closeQuestion")));
        keepScreenshot(*f.window, QStringLiteral("close-question-light"));
        if (answer.isEmpty()) {
            QTest::keyClick(f.window.get(), Qt::Key_Escape);
        } else {
            const bool storeBack = QTest::currentDataTag() == QByteArray("retry, store back");
            // Only "retry, store back" lets writes succeed again; for every other answer they keep
            // failing.
            f.state->failWrites = !storeBack;
            auto* button = f.window->findChild<QPushButton*>(answer);
            QVERIFY(button);
            button->click();
        }
        if (closes) {
            QTRY_VERIFY(!f.window->isVisible());
        } else {
            // For the rows that stay open, any save started by the answer must finish before the
            // window is checked.
            QTRY_VERIFY(!f.provider->isSaving());
            QVERIFY(f.window->isVisible());
        }
        if (answer == QLatin1String("closeExport")) {
            QString error;
            QVERIFY(readWholeFile(*files->path, &error).value_or("").find("지킬 이름") != std::string::npos);
        }
        if (QTest::currentDataTag() == QByteArray("retry, store back"))
            QVERIFY(f.state->value(kWorkspaceKey).value_or("").find("지킬 이름") != std::string::npos);
        // A retry that fails again brings the question back.
        if (QTest::currentDataTag() == QByteArray("retry, still failing"))
            QTRY_VERIFY(f.window->findChild<QWidget*>(QStringLiteral("closeQuestion")));
    }

    void storeThatCannotOpenShowsTheReason()
    {
        Fixture f;
        f.state->failOpen = true;
        f.start();
        QVERIFY(!f.window->mainScreen());
        QVERIFY(f.window->findChild<QWidget*>(QStringLiteral("errorScreen"))->isVisible());
        QCOMPARE(f.window->findChild<QLabel*>(QStringLiteral("errorTitle"))->text(),
                 QStringLiteral("작업 공간을 열 수 없습니다"));
        QVERIFY(f.window->findChild<QLabel*>(QStringLiteral("errorReason"))
                    ->text()
                    .contains(QStringLiteral("unable to open")));
        keepScreenshot(*f.window, QStringLiteral("error"));
        // A store that failed to open is never written, so nothing overwrites it.
        QCOMPARE(f.state->writeCount(), std::size_t(0));
    }

    // Every notice shows its whole text, wrapped, and Enter or Esc closes it.
    void noticeScreensShowTheirWholeText_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("enter") << int(Qt::Key_Return);
        QTest::newRow("esc") << int(Qt::Key_Escape);
    }
    void noticeScreensShowTheirWholeText()
    {
        QFETCH(int, key);
        Fixture f;
        // Opening reports the workspace as held by another window.
        f.state->lockedOpen = true;
        f.start();
        f.window->resize(900, 600);
        auto* reason = f.window->findChild<QLabel*>(QStringLiteral("errorReason"));
        QCOMPARE(reason->text(),
                 QStringLiteral("다른 Ondrel 창이 이 작업 공간을 열어 두고 있습니다. 그 창을 사용하세요."));
        // The label must be at least as tall as its text needs at its present width.
        QTRY_VERIFY(reason->height() >= reason->heightForWidth(reason->width()));
        // Width capped at 520 and text needing more than one line of the font, so the text wraps.
        QVERIFY(reason->width() <= 520 && reason->heightForWidth(reason->width()) > reason->fontMetrics().height());
        keepScreenshot(*f.window, QStringLiteral("error-locked"));
        // The key goes to whatever holds focus; either Enter or Esc must close the window.
        QTRY_VERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QTRY_VERIFY(!f.window->isVisible());
    }

    // The store file replaced under the running window (a sync tool, a restore): the next save says
    // "저장 실패", never "저장됨", closing asks first, and the workspace can still be exported.
    void replacedStoreShowsTheFailedSave()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ondrel.sqlite"));
        SqliteFixture f(path);
        QTRY_VERIFY(f.window->mainScreen());
        auto files = std::make_shared<ScriptedSaveDialog>(dir.filePath(QStringLiteral("rescue.json")));
        f.provider->setFileAccess(files);
        // Writes a stranger file, then removes the store and renames the stranger into its place
        // while the window runs.
        QFile other(dir.filePath(QStringLiteral("other")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("a file that took the store's place\n");
        other.close();
        QVERIFY(QFile::remove(path));
        QVERIFY(other.rename(path));

        f.provider->updateWorkspaceName(QStringLiteral("지킬 이름"));
        f.provider->saveNow();
        QTRY_COMPARE(f.saveIndicator(), QStringLiteral("저장 실패"));
        keepScreenshot(*f.window, QStringLiteral("store-replaced"));
        QVERIFY(!f.window->close());
        QTRY_VERIFY(f.window->findChild<QWidget*>(QStringLiteral("closeQuestion")));
        f.window->findChild<QPushButton*>(QStringLiteral("closeExport"))->click();
        QTRY_VERIFY(!f.window->isVisible());
        QString error;
        QVERIFY(readWholeFile(*files->path, &error).value_or("").find("지킬 이름") != std::string::npos);
        // The failed save left the replacement file byte for byte as it was.
        QCOMPARE(readWholeFile(path, &error), std::optional(std::string("a file that took the store's place\n")));
    }

    // A store that can only be read opens with a notice; an edit closed on at once is not dropped in
    // silence: the close waits for its save, which fails, and asks.
    void readOnlyStoreShowsTheNoticeAndAsksOnClose()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ondrel.sqlite"));
        {
            WorkspaceStore stored = StorageService::createDefault();
            stored.workspaceName = QStringLiteral("읽기만 하는 곳");
            SqlitePreferenceStore writer(path);
            writer.set(kWorkspaceKey, encodeWorkspace(stored));
        }
        // 0444 makes the file readable by all and writable by none.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
        SqliteFixture f(path);
        QTRY_VERIFY(f.window->mainScreen());
        QCOMPARE(f.window->findChild<QLabel*>(QStringLiteral("workspaceName"))->text(),
                 QStringLiteral("읽기만 하는 곳"));
        auto* notice = f.window->findChild<QLabel*>(QStringLiteral("readOnlyText"));
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        QVERIFY(notice->text().contains(QStringLiteral("변경 내용을 저장할 수 없습니다")));
        keepScreenshot(*f.window, QStringLiteral("read-only-notice"));
        f.window->findChild<QPushButton*>(QStringLiteral("readOnlyClose"))->click();
        QTRY_VERIFY(!f.window->findChild<QLabel*>(QStringLiteral("readOnlyText")));

        f.provider->updateWorkspaceName(QStringLiteral("바뀐 이름"));
        // The rename is still waiting as an auto save, so the close below has to wait for it.
        QVERIFY(f.provider->hasPendingAutoSave());
        QVERIFY(!f.window->close());
        QTRY_VERIFY(f.window->findChild<QWidget*>(QStringLiteral("closeQuestion")));
        QVERIFY(f.window->isVisible());
        // The close waited for that save, and its failure shows in the indicator.
        QCOMPARE(f.saveIndicator(), QStringLiteral("저장 실패"));
    }

    // A store whose lock cannot be made is reported in Korean, the technical reason aside.
    void storeThatCannotBeLockedSaysWhyInKorean()
    {
        QTemporaryDir dir;
        // A name the file system takes, and one more it does not: the lock's.
        const QString path = dir.filePath(QString(248, QLatin1Char('a')) + QStringLiteral(".sqlite"));
        SqliteFixture f(path);
        QTRY_VERIFY(f.provider->startFailure());
        auto* reason = f.window->findChild<QLabel*>(QStringLiteral("errorReason"));
        // The technical text stays out of the label, and the Korean text is shown instead.
        QVERIFY2(!reason->text().contains(QStringLiteral("cannot lock")), qPrintable(reason->text()));
        QVERIFY(reason->text().contains(QStringLiteral("잠금 파일")));
    }

    // A second start asks the running one, over the local socket, to show its window, and learns
    // that it did; a stranger's bytes or another store's instance ask nothing.
    void secondStartRaisesTheRunningWindow()
    {
        QTemporaryDir dir;
        ScopedEnv env;
        env.set("XDG_RUNTIME_DIR", dir.path().toUtf8());
        const QString store = dir.filePath(QStringLiteral("store.sqlite"));
        SingleInstance running(store);
        QVERIFY(running.listen());
        QSignalSpy asked(&running, &SingleInstance::activationRequested);
        // activateRunning blocks while it waits for an answer, so it runs on another thread while
        // the QTRY wait keeps the main event loop turning for `running` to reply.
        auto second = std::async(std::launch::async, [store] { return SingleInstance(store).activateRunning(); });
        QTRY_COMPARE(second.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        QVERIFY(second.get());
        QCOMPARE(asked.count(), 1);

        // An instance for another store finds nothing to ask within its short wait.
        QVERIFY(!SingleInstance(dir.filePath(QStringLiteral("other.sqlite"))).activateRunning(200));
        QLocalSocket stranger;
        stranger.connectToServer(running.serverName());
        QVERIFY(stranger.waitForConnected(1000));
        // Bytes that are not exactly the expected message: the server drops the connection and
        // emits nothing.
        stranger.write("ondrel-activate-please-and-more\n");
        QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(asked.count(), 1);
    }
};

// QTEST_MAIN makes the application object and runs every slot; the moc include below is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestShell)
#include "test_shell.moc"
