#include "core/services/sqlite_preference_store.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

constexpr char kUsage[] = "usage: ondrel-cli [--version] [--help]\n"
                          "\n"
                          "Ondrel's command-line companion.\n"
                          "\n"
                          "  --version   print the version and exit\n"
                          "  --help      print this help and exit\n";

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ondrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ONDREL_VERSION));
    const QStringList args = QCoreApplication::arguments().mid(1);

    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        std::fputs(kUsage, stdout);
        return args.isEmpty() ? 2 : 0;
    }
    if (args.first() == QLatin1String("--version")) {
        std::printf("ondrel-cli %s\n", ONDREL_VERSION);
        return 0;
    }
    std::fprintf(stderr, "ondrel-cli: unknown command \"%s\"\n\n%s", args.first().toLocal8Bit().constData(), kUsage);
    return 2;
}
