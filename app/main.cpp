#include "core/providers/workspace_provider.h"
#include "core/services/sqlite_preference_store.h"
#include "theme/app_theme.h"
#include "app_window.h"
#include "utils/qt_file_access.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace ondrel;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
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
    WorkspaceProvider provider(std::make_unique<StorageService>(
        [storePath] { return std::make_unique<SqlitePreferenceStore>(storePath); }));
    // A change made just before quitting is still written.
    QObject::connect(&app, &QApplication::aboutToQuit, &provider, &WorkspaceProvider::dispose);

    AppWindow window(provider);
    provider.setFileAccess(std::make_shared<QtFileAccess>(&window));
    window.show();
    provider.initialize();
    return QApplication::exec();
}
