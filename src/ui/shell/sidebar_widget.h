#pragma once

#include "sidebar_theme.h"
#include "theme/app_theme.h"
#include "utils/coalesced_refresh.h"

#include <QWidget>

class QLabel;
class QMenu;
class QStackedWidget;
class QVBoxLayout;

namespace ondrel {

class BottomDropdownButton;
class SidebarModel;
class SidebarTreeView;
class ImeLineEdit;
class WorkspaceProvider;

// The left navigation panel: workspace name, search / home / calendar, favourites, the page tree,
// the trash, and the save indicator with its file and settings menu.
class SidebarWidget final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 240;

    explicit SidebarWidget(WorkspaceProvider& provider, QWidget* parent = nullptr);

    bool isEditingName() const { return m_editingName; }
    // Exposed for tests: the menus as last opened.
    QMenu* contextMenu() const { return m_contextMenu; }
    QMenu* bottomMenu() const { return m_bottomMenu; }
    SidebarTreeView* tree() const { return m_tree; }

    void onSave();
    void onSettings();
    void showContextMenu(const QString& pageId);
    // Moves the page as the tree asked; a refused move shows why in a toast and changes nothing.
    void movePageAsked(const QString& pageId, const QString& parentId, int index);
    // Shows the page's row in the tree: the rows above it unfolded, brought into view with rows around
    // it, the list's keyboard row on it (the keyboard stays where it is).
    void revealPage(const QString& pageId);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyTheme(const AppTheme& theme);
    void refresh();
    void showWorkspaceName();
    void showSaveState();
    void rebuildActions();
    void startEditingName();
    void commitName();
    void createPageAsked(const QString& parentId);
    void openBottomMenu();

    WorkspaceProvider& m_provider;
    SidebarTheme m_colors;
    CoalescedRefresh m_refresh;
    bool m_editingName = false;

    QWidget* m_header;
    QStackedWidget* m_nameStack;
    QLabel* m_name;
    QLabel* m_pencil;
    ImeLineEdit* m_nameField;
    QString m_nameTail; // the part of a long workspace name the field does not hold
    QWidget* m_actions = nullptr;
    QWidget* m_calendarButton = nullptr;
    // Favourites, the page tree and the trash: one model and its view.
    SidebarModel* m_model;
    SidebarTreeView* m_tree;
    BottomDropdownButton* m_bottom;
    QMenu* m_contextMenu = nullptr;
    QMenu* m_bottomMenu = nullptr;
};

} // namespace ondrel
