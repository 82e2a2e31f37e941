#include "single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ondrel {

namespace {

const QByteArray kRequest = QByteArrayLiteral("ondrel-activate\n");
const QByteArray kAnswer = QByteArrayLiteral("ok\n");

// A folder is private when it is a real folder (not a link), this user's, and nobody else may add or
// replace names in it.
bool isPrivateFolder(const QByteArray& path)
{
    struct stat st = {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

SingleInstance::SingleInstance(const QString& storePath, QObject* parent) : QObject(parent)
{
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return;
    const QByteArray key = QByteArray::number(::getuid()) + '\0' + storePath.toUtf8();
    m_name = folder + QStringLiteral("/ondrel-") +
             QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::runtimeFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && runtime.startsWith('/') && isPrivateFolder(runtime))
        return QFile::decodeName(runtime);
    const QString own = QDir::tempPath() + QStringLiteral("/ondrel-") + QString::number(::getuid());
    const QByteArray path = QFile::encodeName(own);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    return isPrivateFolder(path) ? own : QString();
}

bool SingleInstance::peerIsSameUser(qintptr fd)
{
    ucred cred = {};
    socklen_t length = sizeof cred;
    return fd >= 0 && ::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 &&
           length == sizeof cred && cred.uid == ::getuid();
}

bool SingleInstance::activateRunning(int timeoutMs)
{
    if (m_name.isEmpty())
        return false;
    // Blocking waits, before the event loop runs: the start goes on or ends on the answer.
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // An answer counts only from a process of this user: anyone else's "ok" would end every start.
    if (!peerIsSameUser(socket.socketDescriptor()))
        return false;
    socket.write(kRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (socket.bytesAvailable() < kAnswer.size())
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    return socket.read(kAnswer.size()) == kAnswer;
}

bool SingleInstance::listen()
{
    if (m_server)
        return true;
    if (m_name.isEmpty())
        return false;
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_name)) {
        // A socket left by an instance that crashed: nobody answered activateRunning, so take it over.
        // The folder is this user's alone, so the name is no one else's.
        QLocalServer::removeServer(m_name);
        if (!server->listen(m_name)) {
            delete server;
            return false;
        }
    }
    m_server = server;
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept()
{
    while (QLocalSocket* peer = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(peer->socketDescriptor())) {
            peer->abort();
            peer->deleteLater();
            continue;
        }
        if (m_waiting.size() >= kMaxPending) {
            QLocalSocket* oldest = m_waiting.takeFirst();
            oldest->abort();
            oldest->deleteLater();
        }
        m_waiting.append(peer);
        connect(peer, &QObject::destroyed, this, [this, peer] { m_waiting.removeOne(peer); });
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        QTimer::singleShot(kRequestTimeoutMs, peer, [peer] {
            peer->abort();
            peer->deleteLater();
        });
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            // Only the one request is understood; anything else, or more, ends the connection.
            if (peer->bytesAvailable() < kRequest.size())
                return;
            m_waiting.removeOne(peer);
            const bool asked = peer->read(kRequest.size()) == kRequest && peer->bytesAvailable() == 0;
            if (asked) {
                peer->write(kAnswer);
                peer->flush();
                emit activationRequested();
            }
            peer->disconnectFromServer();
        });
    }
}

} // namespace ondrel
