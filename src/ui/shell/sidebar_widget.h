#pragma once

#include "sidebar_theme.h"
#include "theme/app_theme.h"
#include "utils/coalesced_refresh.h"
#include "utils/keyed_widgets.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>

class QLabel;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace ondrel {

class BottomDropdownButton;
class PageTreeRow;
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

    void onSave();
    void onLoad();
    void onSettings();
    void showContextMenu(const QString& pageId);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyTheme(const AppTheme& theme);
    void refresh();
    void showWorkspaceName();
    void showSaveState();
    void updatePageRows(const QString& pageId);
    void rebuildTree();
    void rebuildActions();
    struct TreeEntry
    {
        QString pageId;
        int level;
        bool hasChildren;
        bool expanded;
    };
    void collectTree(QList<TreeEntry>& out, const QString& pageId, int level, QSet<QString>& seen) const;
    PageTreeRow* makeRow(const TreeEntry& entry, QWidget* parent);
    // The rows the tree needs now, and a text that changes whenever their shape does.
    struct TreeShape
    {
        QList<QList<TreeEntry>> favorites;
        QList<TreeEntry> pages;
        QString signature;
    };
    TreeShape treeShape() const;
    QList<TreeEntry> entriesUnder(const QString& pageId) const;
    static QString rowKey(const TreeEntry& entry);
    void reconcileTree(const QList<TreeEntry>& entries);
    // Where the keyboard is among the rows, so that a row made again in place of the one that had it
    // takes it back (Space on a section header, an arrow, …).
    struct FocusPlace
    {
        QPointer<QWidget> widget;
        QString row;         // the row's object name
        QString pageId;      // of a page or trash row
        QString part;        // the row's own button that has it (expandArrow, restore, …); empty for the row
        bool inTree = false; // a page shows twice when it is a favourite
    };
    FocusPlace focusPlace() const;
    void restoreFocus(const FocusPlace& place);
    void startEditingName();
    void commitName();
    void createPageAsked(const QString& parentId);
    void openBottomMenu();

    WorkspaceProvider& m_provider;
    SidebarTheme m_colors;
    CoalescedRefresh m_refresh;
    bool m_editingName = false;
    bool m_favoritesExpanded = true;
    bool m_pagesExpanded = true;
    bool m_trashExpanded = false;
    QSet<QString> m_expanded;
    QString m_treeSignature;

    QWidget* m_header;
    QStackedWidget* m_nameStack;
    QLabel* m_name;
    QLabel* m_pencil;
    ImeLineEdit* m_nameField;
    QString m_nameTail; // the part of a long workspace name the field does not hold
    QWidget* m_actions = nullptr;
    QWidget* m_calendarButton = nullptr;
    QScrollArea* m_scroll;
    QWidget* m_content = nullptr;
    QWidget* m_upperSections = nullptr; // favourites and the pages header, made again on every change of shape
    QWidget* m_tree = nullptr;          // the page tree, reconciled row by row
    QWidget* m_lowerSections = nullptr; // the add-page button and the trash
    std::unique_ptr<KeyedWidgets<PageTreeRow>> m_treeRows; // by page, depth and arrow
    BottomDropdownButton* m_bottom;
    QMenu* m_contextMenu = nullptr;
    QMenu* m_bottomMenu = nullptr;
};

} // namespace ondrel
