#pragma once

#include "theme/app_theme.h"

#include <QWidget>

class QStackedLayout;

namespace ondrel {

class ErrorScreen;
class LoadingScreen;
class MainScreen;
class WorkspaceProvider;

// The root window: the loading screen while the workspace loads, then the main screen (or the error
// screen when the store cannot be opened). Follows the workspace's theme setting.
class AppWindow final : public QWidget
{
    Q_OBJECT
public:
    explicit AppWindow(WorkspaceProvider& provider, QWidget* parent = nullptr);

    const AppTheme& theme() const { return *m_theme; }
    MainScreen* mainScreen() const { return m_main; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void refresh();
    void applyTheme();
    // The last save failed: closing would lose the edits, so the user chooses what happens first.
    void askBeforeClosing();

    WorkspaceProvider& m_provider;
    const AppTheme* m_theme = &AppTheme::light(); // one of the two themes, which live for the whole run
    bool m_themeApplied = false;
    QStackedLayout* m_stack;
    LoadingScreen* m_loading;
    ErrorScreen* m_error;
    MainScreen* m_main = nullptr;
    bool m_closeAnyway = false;    // the user chose to close without saving, or the edits are safe
    bool m_closeAfterSave = false; // "다시 시도": close once the retried save lands
};

} // namespace ondrel
