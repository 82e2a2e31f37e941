#pragma once

#include "theme/app_theme.h"

#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QStackedWidget;
class QVariantAnimation;

namespace ondrel {

class CalendarScreen;
class EditorScreen;
class SidebarToggleButton;
class SidebarWidget;
class WorkspaceProvider;

// The screen once the workspace is loaded: the sidebar slot on the left, the page area on the right,
// and the application-wide shortcuts.
class MainScreen final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSlideMs = 200;

    explicit MainScreen(WorkspaceProvider& provider, QWidget* parent = nullptr);

    bool sidebarVisible() const { return m_sidebarVisible; }
    int sidebarSlotWidth() const;
    EditorScreen* editor() const { return m_editor; }
    void toggleSidebar();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyTheme(const AppTheme& theme);
    void refresh();

    WorkspaceProvider& m_provider;
    bool m_sidebarVisible = true;
    bool m_focusedOnce = false;
    QWidget* m_slot;
    SidebarWidget* m_sidebar;
    QFrame* m_divider;
    QWidget* m_calendarSlot = nullptr;
    QPointer<CalendarScreen> m_calendar;
    // The day whose schedules the change being announced touched, for a calendar it opens.
    QString m_changedDay;
    bool m_resetting = false;
    QStackedWidget* m_content = nullptr;
    EditorScreen* m_editor = nullptr;
    QVariantAnimation* m_slide;
};

} // namespace ondrel
