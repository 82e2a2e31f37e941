#pragma once

#include "core/providers/workspace_provider.h"

#include "common/panel.h"

#include <QWidget>

class QButtonGroup;
class QLabel;

namespace ondrel {

class ImeLineEdit;
struct AppTheme;

// Theme choice (applied at once), the workspace name (committed by Enter), version and storage.
class SettingsDialog final : public Panel
{
    Q_OBJECT
public:
    explicit SettingsDialog(WorkspaceProvider& provider, QWidget* parent = nullptr);

    static void open(WorkspaceProvider& provider, QWidget* anchor);
    // "light", "dark" or "system": the part shown selected.
    QString selectedTheme() const;

private:
    void refresh();
    void restyle(const AppTheme& theme);

    WorkspaceProvider& m_provider;
    QButtonGroup* m_themes;
    ImeLineEdit* m_name;
    QString m_nameTail; // what the name field does not hold of a long name
};

} // namespace ondrel
