// The app as a process among others: one window per store and user over a local socket that no one
// else can take or wear out, and an end on SIGTERM that keeps the last edit.

#include "core/fake_store.h"
#include "core/providers/workspace_provider.h"
#include "core/scoped_env.h"
#include "core/services/sqlite_preference_store.h"
#include "utils/quit_on_signals.h"
#include "utils/single_instance.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <grp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ondrel;

namespace {

constexpr uid_t kNobody = 65534;
const QString kEditedName = QStringLiteral("시그널 전에 고친 이름");

int modeOf(const QString& path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Child: the running instance of the store in argv, with as few file descriptors as a crowded
// process has left, answering until it is killed.
int serveChild(const QString& store)
{
    const rlimit few = {256, 256};
    ::setrlimit(RLIMIT_NOFILE, &few);
    SingleInstance instance(store);
    if (!instance.listen())
        return 3;
    std::fputs("listening\n", stdout);
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// Child: the app's storage and quitting, on the store in argv. Makes an edit and says "ready"; when
// `busy`, also hands the edit to the writer and then blocks its UI thread until stdin closes.
int editChild(const QString& store, bool busy)
{
    WorkspaceProvider provider(
        std::make_unique<StorageService>([store] { return std::make_unique<SqlitePreferenceStore>(store); }));
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &provider,
                     &WorkspaceProvider::dispose);
    QuitOnSignals quit([&provider] { provider.storage().waitForWritesFor(std::chrono::seconds(5)); });
    QObject::connect(&provider, &WorkspaceProvider::loaded, &provider, [&provider, busy] {
        provider.updateWorkspaceName(kEditedName);
        if (busy)
            provider.saveNow();
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        char byte = 0;
        while (busy && ::read(STDIN_FILENO, &byte, 1) > 0) {
        }
    });
    provider.initialize();
    return QCoreApplication::exec();
}

// Child of fork(): another user's process listening at `name` and answering "ok" to anyone, twice.
[[noreturn]] void squat(const QByteArray& name, int ready)
{
    ::alarm(20); // never outlives a test that went wrong
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), std::min<size_t>(name.size(), sizeof address.sun_path - 1));
    // Bound while still root (the folder is root's), then listening as nobody: the credentials a peer
    // sees are those of the listen.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::setgroups(0, nullptr) != 0 ||
        ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 || ::listen(fd, 4) != 0)
        ::_exit(3);
    [[maybe_unused]] const auto said = ::write(ready, "l", 1);
    for (int i = 0; i < 2; ++i) {
        const int peer = ::accept(fd, nullptr, nullptr);
        char buffer[64];
        [[maybe_unused]] const auto n = ::read(peer, buffer, sizeof buffer);
        ::send(peer, "ok\n", 3, MSG_NOSIGNAL);
        ::close(peer);
    }
    ::_exit(0);
}

struct Child
{
    QProcess process;

    Child(const char* mode, const QString& store)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode), store});
    }
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    Q_DISABLE_COPY_MOVE(Child)
    bool said(const QByteArray& line)
    {
        while (!process.canReadLine())
            if (!process.waitForReadyRead(10000))
                return false;
        return process.readLine() == line + '\n';
    }
};

std::optional<std::string> storedWorkspace(const QString& store)
{
    SqlitePreferenceStore reader(store, SqlitePreferenceStore::Access::ReadOnly);
    return reader.get(kWorkspaceKey);
}

} // namespace

class TestAppProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The socket lives in $XDG_RUNTIME_DIR, or else in a folder of the user's own made 0700; a folder
    // that others may write or that is someone else's is not used at all.
    void socketLivesInAPrivateFolder()
    {
        QTemporaryDir runtime;
        QTemporaryDir tmp;
        {
            ScopedEnv env;
            env.set("XDG_RUNTIME_DIR", runtime.path().toUtf8());
            SingleInstance instance(tmp.filePath(QStringLiteral("s.sqlite")));
            QCOMPARE(QFileInfo(instance.serverName()).absolutePath(), runtime.path());
            QVERIFY(instance.listen());
            QVERIFY(QFileInfo::exists(instance.serverName()));
            QCOMPARE(modeOf(runtime.path()), 0700);
        }
        {
            ScopedEnv env;
            env.set("XDG_RUNTIME_DIR", "").set("TMPDIR", tmp.path().toUtf8());
            const mode_t oldMask = ::umask(022);
            auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
            SingleInstance instance(tmp.filePath(QStringLiteral("s.sqlite")));
            const QString folder = QFileInfo(instance.serverName()).absolutePath();
            QCOMPARE(folder, tmp.filePath(QStringLiteral("ondrel-%1").arg(::getuid())));
            QCOMPARE(modeOf(folder), 0700);
            QVERIFY(instance.listen());

            // Others may write there: refused, and the runtime folder likewise.
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0770) == 0);
            QVERIFY(SingleInstance(tmp.filePath(QStringLiteral("t.sqlite"))).serverName().isEmpty());
            env.set("XDG_RUNTIME_DIR", tmp.path().toUtf8());
            QVERIFY(::chmod(QFile::encodeName(tmp.path()).constData(), 0777) == 0);
            QVERIFY(SingleInstance(tmp.filePath(QStringLiteral("t.sqlite"))).serverName().isEmpty());
            QVERIFY(::chmod(QFile::encodeName(tmp.path()).constData(), 0700) == 0);
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
            if (::getuid() == 0) {
                // Someone else's folder, even a private one.
                QVERIFY(::chown(QFile::encodeName(folder).constData(), kNobody, kNobody) == 0);
                env.set("XDG_RUNTIME_DIR", "");
                QVERIFY(SingleInstance(tmp.filePath(QStringLiteral("t.sqlite"))).serverName().isEmpty());
                QVERIFY(::chown(QFile::encodeName(folder).constData(), 0, 0) == 0);
            }
        }
    }

    // Another user's process listening at the expected name and answering "ok" is not believed: the
    // start goes on. Only root can make such a process here; the check itself is tested for all.
    void anotherUsersAnswerIsNotTrusted()
    {
        int pair[2];
        QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) == 0);
        QVERIFY(SingleInstance::peerIsSameUser(pair[0]));
        ::close(pair[0]);
        ::close(pair[1]);
        QVERIFY(!SingleInstance::peerIsSameUser(-1));
        if (::getuid() != 0)
            QSKIP("making a process of another user needs root");

        QTemporaryDir runtime;
        ScopedEnv env;
        env.set("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        const QString store = runtime.filePath(QStringLiteral("s.sqlite"));
        const QString name = SingleInstance(store).serverName();
        int ready[2];
        QVERIFY(::pipe(ready) == 0);
        std::fflush(nullptr);
        const pid_t squatter = ::fork();
        if (squatter == 0)
            squat(QFile::encodeName(name), ready[1]);
        ::close(ready[1]);
        char listening = 0;
        QCOMPARE(::read(ready[0], &listening, 1), ssize_t(1));
        ::close(ready[0]);
        // It does answer "ok" to whoever asks…
        QLocalSocket probe;
        probe.connectToServer(name);
        QVERIFY(probe.waitForConnected(5000));
        probe.write("ondrel-activate\n");
        while (probe.bytesAvailable() < 3 && probe.waitForReadyRead(5000)) {
        }
        QCOMPARE(probe.readAll(), QByteArray("ok\n"));
        // …but not as this user.
        QVERIFY(!SingleInstance(store).activateRunning(5000));
        int status = 0;
        QCOMPARE(::waitpid(squatter, &status, 0), squatter);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    // A flood of idle one-byte connections, more than the running process has file descriptors, leaves
    // it listening and answering a later start.
    void idleConnectionsDoNotWearOutTheServer()
    {
        QTemporaryDir runtime;
        ScopedEnv env;
        env.set("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        const QString store = runtime.filePath(QStringLiteral("s.sqlite"));
        Child server("--serve", store);
        QVERIFY(server.said("listening"));

        const QByteArray name = QFile::encodeName(SingleInstance(store).serverName());
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.constData(), name.size());
        QList<int> idle;
        for (int i = 0; i < 1100; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            QVERIFY(fd >= 0);
            const timeval patience = {5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                ::close(fd);
                break;
            }
            ::send(fd, "o", 1, MSG_NOSIGNAL);
            idle << fd;
        }
        const qsizetype connected = idle.size();
        const bool answered = SingleInstance(store).activateRunning(5000);
        for (const int fd : idle)
            ::close(fd);
        QCOMPARE(connected, qsizetype(1100));
        QVERIFY(answered);
        QCOMPARE(server.process.state(), QProcess::Running);
    }

    // SIGTERM quits as a normal quit does: the edit waiting for the save timer is written first.
    void sigtermWritesThePendingEdit()
    {
        QTemporaryDir dir;
        const QString store = dir.filePath(QStringLiteral("ondrel.sqlite"));
        Child app("--edit", store);
        QVERIFY(app.said("ready"));
        ::kill(static_cast<pid_t>(app.process.processId()), SIGTERM);
        QTRY_COMPARE_WITH_TIMEOUT(app.process.state(), QProcess::NotRunning, 20000);
        QCOMPARE(app.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.process.exitCode(), 0);
        QVERIFY(storedWorkspace(store).value_or("").find(kEditedName.toStdString()) != std::string::npos);
    }

    // A UI thread that never returns to its loop does not keep the process alive after SIGTERM: the
    // save the writer thread was given is finished, then the signal ends the process.
    void sigtermEndsAStuckApp()
    {
        QTemporaryDir dir;
        const QString store = dir.filePath(QStringLiteral("ondrel.sqlite"));
        Child app("--edit-busy", store);
        QVERIFY(app.said("ready"));
        ::kill(static_cast<pid_t>(app.process.processId()), SIGTERM);
        QTRY_COMPARE_WITH_TIMEOUT(app.process.state(), QProcess::NotRunning, 20000);
        QCOMPARE(app.process.exitStatus(), QProcess::CrashExit);
        QVERIFY(storedWorkspace(store).value_or("").find(kEditedName.toStdString()) != std::string::npos);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--serve"))
        return serveChild(args[2]);
    if (args.size() == 3 && args[1].startsWith(QLatin1String("--edit")))
        return editChild(args[2], args[1] == QLatin1String("--edit-busy"));
    TestAppProcess test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_app_process.moc"
