#pragma once

#include <QString>

class QColor;
class QMenu;
class QWidget;

namespace ondrel {

class WorkspaceProvider;

// Adds the "내보내기" submenu (object name "exportMenu") of the page's formats to a page menu; a page
// with nothing to export gets none. Each format is one row of the table in export_actions.cpp.
void addExportMenu(QMenu* menu, WorkspaceProvider& provider, const QString& pageId, QWidget* context,
                   const QColor& iconColor);

} // namespace ondrel
