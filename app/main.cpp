#include "app_window.h"
#include "core/providers/workspace_provider.h"
#include "core/services/sqlite_preference_store.h"
#include "guarded_application.h"
#include "theme/app_theme.h"
#include "utils/qt_file_access.h"
#include "utils/quit_on_signals.h"
#include "utils/single_instance.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace ondrel;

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
    // A stuck window still ends on SIGTERM, once the writer thread has stored what it was given.
    QuitOnSignals signalQuit([&provider] { provider.storage().waitForWritesFor(std::chrono::seconds(5)); });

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
