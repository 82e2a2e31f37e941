#pragma once

#include "../models/workspace_store.h"
#include "../services/storage_service.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace ondrel {

// The one state object: owns the document and its storage, knows what is shown, and is the only way
// to change the document. Every changing operation restarts the 600 ms save timer, then emits changed().
class WorkspaceProvider final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkspaceProvider)

public:
    static constexpr int kAutoSaveDelayMs = 600;

    explicit WorkspaceProvider(std::unique_ptr<StorageService> storage, QObject* parent = nullptr);
    // Writes a pending automatic save before it goes.
    ~WorkspaceProvider() override;

    const WorkspaceStore& store() const { return m_store; }
    StorageService& storage() { return *m_storage; }
    const QString& currentPageId() const { return m_currentPageId; } // null when none
    bool isLoading() const { return m_isLoading; }
    bool isSaving() const { return m_savesInFlight > 0; }
    bool showCalendar() const { return m_showCalendar; }
    const PageModel* currentPage() const;

    // The last save failed and nothing has been saved since; the document is still in memory.
    bool saveFailed() const { return m_lastSaveError.has_value(); }
    QString lastSaveError() const { return m_lastSaveError.value_or(QString()); }
    // The store could not be opened at start; nothing is shown but this reason, and nothing is written.
    const std::optional<StorageFailure>& startFailure() const { return m_startFailure; }
    // The stored text could not be read and was copied aside under this key (empty otherwise).
    const QString& keptAsideKey() const { return m_keptAsideKey; }
    bool hasPendingAutoSave() const { return m_autoSaveTimer.isActive(); }

    void initialize();
    void saveNow();
    void navigateToPage(const QString& pageId);
    void navigateToCalendar();
    void setTheme(const QString& theme);
    void updateWorkspaceName(const QString& name);
    // Writes a pending automatic save and waits until every save is in the store. Safe to call twice.
    void dispose();

signals:
    void changed();
    // Emitted once the document is loaded (or failed to load).
    void loaded();

private:
    void commit();
    void scheduleAutoSave();
    void startSave();

    std::unique_ptr<StorageService> m_storage;
    WorkspaceStore m_store;
    QString m_currentPageId;
    bool m_isLoading = true;
    bool m_showCalendar = false;
    bool m_disposed = false;
    int m_savesInFlight = 0;
    std::optional<QString> m_lastSaveError;
    std::optional<StorageFailure> m_startFailure;
    QString m_keptAsideKey;
    QTimer m_autoSaveTimer;
};

} // namespace ondrel
