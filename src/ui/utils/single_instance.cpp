#include "single_instance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace ondrel {

namespace {

const QByteArray kRequest = QByteArrayLiteral("ondrel-activate\n");
const QByteArray kAnswer = QByteArrayLiteral("ok\n");

} // namespace

SingleInstance::SingleInstance(const QString& storePath, QObject* parent) : QObject(parent)
{
    const QByteArray key = QByteArray::number(::getuid()) + '\0' + storePath.toUtf8();
    m_name = QStringLiteral("ondrel-") +
             QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::activateRunning(int timeoutMs)
{
    // Blocking waits, before the event loop runs: the start goes on or ends on the answer.
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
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
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_name)) {
        // A socket left by an instance that crashed: nobody answered activateRunning, so take it over.
        QLocalServer::removeServer(m_name);
        if (!server->listen(m_name)) {
            delete server;
            return false;
        }
    }
    m_server = server;
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                // Only the one request is understood; anything else, or more, ends the connection.
                if (peer->bytesAvailable() < kRequest.size())
                    return;
                const bool asked = peer->read(kRequest.size()) == kRequest && peer->bytesAvailable() == 0;
                if (asked) {
                    peer->write(kAnswer);
                    peer->flush();
                    emit activationRequested();
                }
                peer->disconnectFromServer();
            });
        }
    });
    return true;
}

} // namespace ondrel
