#pragma once

#include "theme/app_theme.h"

#include <QWidget>

class QLabel;

namespace ondrel {

class WorkspaceProvider;

// The left navigation panel: the workspace name at the top and the save indicator at the bottom.
class SidebarWidget final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 240;

    explicit SidebarWidget(WorkspaceProvider& provider, QWidget* parent = nullptr);
    void applyTheme(const AppTheme& theme);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    WorkspaceProvider& m_provider;
    SidebarTheme m_colors;
    QLabel* m_name;
    QLabel* m_saveState;
};

} // namespace ondrel
