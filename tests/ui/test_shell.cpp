#include "app_window.h"
#include "core/providers/workspace_provider.h"
#include "core/fake_store.h"
#include "screens/editor_screen.h"
#include "screens/main_screen.h"
#include "widgets/sidebar_rows.h"

#include <QLabel>
#include <QtTest>

using namespace ondrel;

namespace {

// Set ONDREL_SCREENSHOTS to a folder to keep what the tests render, for a person to look at.
void keepScreenshot(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("ONDREL_SCREENSHOTS");
    if (!dir.isEmpty())
        w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

struct Fixture
{
    std::shared_ptr<FakeStoreState> state = std::make_shared<FakeStoreState>();
    std::unique_ptr<WorkspaceProvider> provider;
    std::unique_ptr<AppWindow> window;

    void start()
    {
        provider = std::make_unique<WorkspaceProvider>(fakeStorage(state));
        window = std::make_unique<AppWindow>(*provider);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        provider->initialize();
        QTRY_VERIFY(window->mainScreen() || provider->startFailure());
    }
    QString saveIndicator() const { return window->findChild<BottomDropdownButton*>(QStringLiteral("saveIndicator"))->text(); }
};

} // namespace

class TestShell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void startsOnTheLoadingScreenThenShowsTheMainScreen()
    {
        Fixture f;
        f.state->firstWriteDelay = std::chrono::milliseconds(0);
        f.provider = std::make_unique<WorkspaceProvider>(fakeStorage(f.state));
        f.window = std::make_unique<AppWindow>(*f.provider);
        f.window->show();
        QVERIFY(f.window->findChild<QWidget*>(QStringLiteral("loadingScreen"))->isVisible());
        keepScreenshot(*f.window, QStringLiteral("loading-light"));
        f.provider->initialize();
        QTRY_VERIFY(f.window->mainScreen() && f.window->mainScreen()->isVisible());
        QVERIFY(!f.window->findChild<QWidget*>(QStringLiteral("loadingScreen"))->isVisible());
        QCOMPARE(f.window->findChild<QLabel*>(QStringLiteral("workspaceName"))->text(), QStringLiteral("My Ondrel"));
        QTRY_COMPARE(f.window->mainScreen()->editor()->breadcrumb(), QStringList{QStringLiteral("👋 시작하기")});
        keepScreenshot(*f.window, QStringLiteral("main-light"));
    }

    void themeFollowsTheSetting()
    {
        Fixture f;
        f.start();
        QVERIFY(!f.window->theme().dark || systemPrefersDark());
        f.provider->setTheme(QStringLiteral("dark"));
        QVERIFY(f.window->theme().dark);
        QCOMPARE(f.window->palette().color(QPalette::Window), QColor(0xFF1E1E1E));
        keepScreenshot(*f.window, QStringLiteral("main-dark"));
        f.provider->setTheme(QStringLiteral("light"));
        QVERIFY(!f.window->theme().dark);
        QCOMPARE(f.window->palette().color(QPalette::Window), QColor(0xFFFFFFFF));
        f.provider->setTheme(QStringLiteral("DARK")); // not a choice: follows the system
        QCOMPARE(f.window->theme().dark, systemPrefersDark());
    }

    void ctrlBackslashSlidesTheSidebar()
    {
        Fixture f;
        f.start();
        MainScreen* main = f.window->mainScreen();
        QCOMPARE(main->sidebarSlotWidth(), 240);
        QTest::keyClick(main, Qt::Key_Backslash, Qt::ControlModifier);
        QVERIFY(!main->sidebarVisible());
        QTRY_COMPARE(main->sidebarSlotWidth(), 0);
        keepScreenshot(*f.window, QStringLiteral("main-sidebar-hidden"));

        // A second toggle mid-slide turns back from where the slide is, without a jump.
        QTest::keyClick(main, Qt::Key_Backslash, Qt::ControlModifier);
        QTest::qWait(MainScreen::kSlideMs / 2);
        const int midway = main->sidebarSlotWidth();
        QVERIFY(midway > 0 && midway < 240);
        QTest::keyClick(main, Qt::Key_Backslash, Qt::ControlModifier);
        QTest::qWait(20);
        QVERIFY(main->sidebarSlotWidth() <= midway + 30);
        QTRY_COMPARE(main->sidebarSlotWidth(), 0);

        // The toggle button does the same.
        QTest::mouseClick(f.window->findChild<QWidget*>(QStringLiteral("sidebarToggle")), Qt::LeftButton);
        QTRY_COMPARE(main->sidebarSlotWidth(), 240);
        QVERIFY(main->sidebarVisible());
    }

    void ctrlSSavesAndTheIndicatorFollows()
    {
        Fixture f;
        f.state->firstWriteDelay = std::chrono::milliseconds(300);
        f.start();
        QCOMPARE(f.saveIndicator(), QStringLiteral("저장됨"));
        QTest::keyClick(f.window->mainScreen(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!f.provider->isSaving());
        QTest::keyClick(f.window->mainScreen(), Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(f.saveIndicator(), QStringLiteral("저장 중..."));
        QTRY_COMPARE(f.state->writeCount(), std::size_t(1));
        QTRY_COMPARE(f.saveIndicator(), QStringLiteral("저장됨"));

        f.state->failWrites = true;
        QTest::keyClick(f.window->mainScreen(), Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(f.saveIndicator(), QStringLiteral("저장 실패"));
        f.state->failWrites = false;
        QTest::keyClick(f.window->mainScreen(), Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(f.saveIndicator(), QStringLiteral("저장됨"));
    }

    void storeThatCannotOpenShowsTheReason()
    {
        Fixture f;
        f.state->failOpen = true;
        f.start();
        QVERIFY(!f.window->mainScreen());
        QVERIFY(f.window->findChild<QWidget*>(QStringLiteral("errorScreen"))->isVisible());
        QCOMPARE(f.window->findChild<QLabel*>(QStringLiteral("errorTitle"))->text(), QStringLiteral("작업 공간을 열 수 없습니다"));
        QVERIFY(f.window->findChild<QLabel*>(QStringLiteral("errorReason"))->text().contains(QStringLiteral("unable to open")));
        keepScreenshot(*f.window, QStringLiteral("error"));
        QCOMPARE(f.state->writeCount(), std::size_t(0));
    }
};

QTEST_MAIN(TestShell)
#include "test_shell.moc"
