#pragma once

#include <QString>

class QMenu;
class QWidget;

namespace ondrel {

class WorkspaceProvider;

// The "내보내기" and "가져오기" submenus. Each format is one row of a table in transfer_menu.cpp: its
// label, its object name, where it shows (the whole workspace's menu, a page's menus, or both) and
// what it runs once the menu has closed; a new format is one row more.
// `pageId` empty: the sidebar's bottom menu, for the whole workspace; else the menus of that page.
void addExportMenu(QMenu* menu, WorkspaceProvider& provider, QWidget* anchor, const QString& pageId = QString());
void addImportMenu(QMenu* menu, WorkspaceProvider& provider, QWidget* anchor);

} // namespace ondrel
