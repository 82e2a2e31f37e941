#include "app_window.h"
#include "core/providers/workspace_provider.h"
#include "core/services/sqlite_preference_store.h"
#include "guarded_application.h"
#include "theme/app_theme.h"
#include "utils/qt_file_access.h"
#include "utils/single_instance.h"

#include <QApplication>
#include <QSocketNotifier>

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

using namespace ondrel;

namespace {

int g_signalPipe[2] = {-1, -1};

// SIGTERM and SIGINT (a logout, a kill, Ctrl+C in a terminal) quit through the event loop, so a
// pending save is still written. The handler only writes a byte; the loop does the rest.
void quitOnSignals(QApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        char byte = 0;
        [[maybe_unused]] const auto n = ::read(g_signalPipe[1], &byte, 1);
        notifier->setEnabled(false);
        QApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = [](int) {
        const char byte = 1;
        [[maybe_unused]] const auto n = ::write(g_signalPipe[0], &byte, 1);
    };
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ondrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Ondrel"));
    QApplication::setApplicationVersion(QStringLiteral(ONDREL_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon/app_icon.png")));

    // Korean throughout, including Qt's own controls (context menus, dialogs).
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    QLocale::setDefault(korean);
    QTranslator qtTranslator;
    if (qtTranslator.load(korean, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    QApplication::setFont(appFont(14));
    quitOnSignals(app);

    const QString storePath = SqlitePreferenceStore::defaultPath();
    // A second start brings the running window to the front and ends.
    SingleInstance instance(storePath);
    if (instance.activateRunning())
        return 0;
    instance.listen();

    WorkspaceProvider provider(
        std::make_unique<StorageService>([storePath] { return std::make_unique<SqlitePreferenceStore>(storePath); }));
    // A change made just before quitting is still written.
    QObject::connect(&app, &QApplication::aboutToQuit, &provider, &WorkspaceProvider::dispose);

    AppWindow window(provider);
    provider.setFileAccess(std::make_shared<QtFileAccess>(&window));
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, [&window] {
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window.show();
        window.raise();
        window.activateWindow();
    });
    window.show();
    provider.initialize();
    return QApplication::exec();
}
