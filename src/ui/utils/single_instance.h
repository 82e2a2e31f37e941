#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace ondrel {

// One window per workspace store. A second start asks the running one, over a local socket in a
// folder only this user can enter, to come to the front, and then ends instead of showing a notice.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)
public:
    // Connections that have not asked within this time are closed, and at most kMaxPending wait at
    // once: a new one closes the one that has waited longest. So idle connections cannot use up the
    // process's file descriptors, and a start that asks at once is answered even after a flood.
    static constexpr int kRequestTimeoutMs = 1000;
    static constexpr int kMaxPending = 16;

    // `storePath` names the workspace: one running instance per store file and user.
    explicit SingleInstance(const QString& storePath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket's full path; empty when there is no private folder to put it in (then nothing is
    // asked and nothing answered: each start runs on its own, and the store's lock keeps it honest).
    const QString& serverName() const { return m_name; }
    // True when a running instance of this user answered and was asked to show its window.
    bool activateRunning(int timeoutMs = 1500);
    // Starts answering later starts; false when the name cannot be taken.
    bool listen();

    // The folder for the socket: $XDG_RUNTIME_DIR, or else ondrel-<uid> in the temporary folder,
    // made 0700. A folder that is not the user's own or that others may write is refused (empty).
    static QString runtimeFolder();
    // Whether the process at the other end of the connected local socket `fd` runs as this user.
    static bool peerIsSameUser(qintptr fd);

signals:
    // A later start asked for the window.
    void activationRequested();

private:
    void accept();

    QString m_name;
    QLocalServer* m_server = nullptr;
    QList<QLocalSocket*> m_waiting; // connections that have not asked yet, oldest first
};

} // namespace ondrel
