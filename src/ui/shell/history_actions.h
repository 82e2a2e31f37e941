#pragma once

#include <QColor>

class QMenu;
class QWidget;

namespace ondrel {

class WorkspaceProvider;

// Undoes (or redoes) the workspace's last change and says what it was in a toast ("카드 삭제를
// 취소했습니다"). Nothing happens when there is nothing to undo.
void undoLastChange(WorkspaceProvider& provider, QWidget* anchor);
void redoLastChange(WorkspaceProvider& provider, QWidget* anchor);

// Adds "실행 취소" and "다시 실행" to `menu`, each enabled when there is something to undo or redo and
// run once the menu has closed.
void addHistoryActions(QMenu* menu, WorkspaceProvider& provider, QWidget* anchor, const QColor& iconColor);

// Whether the keyboard focus at `widget` is in a field that edits text, where Ctrl+Z is the field's
// own undo; a field shown on a graphics view counts too.
bool editsText(QWidget* widget);

} // namespace ondrel
