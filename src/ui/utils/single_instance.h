#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace ondrel {

// One window per workspace store. A second start asks the running one, over a local socket only this
// user can open, to come to the front, and then ends instead of showing a notice.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)
public:
    // `storePath` names the workspace: one running instance per store file and user.
    explicit SingleInstance(const QString& storePath, QObject* parent = nullptr);
    ~SingleInstance() override;

    const QString& serverName() const { return m_name; }
    // True when a running instance answered and was asked to show its window.
    bool activateRunning(int timeoutMs = 1500);
    // Starts answering later starts; false when the name cannot be taken.
    bool listen();

signals:
    // A later start asked for the window.
    void activationRequested();

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};

} // namespace ondrel
