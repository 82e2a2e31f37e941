#pragma once

#include <QColor>

class QMenu;
class QObject;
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

// Undoes (or redoes) the last keystrokes of the text field at the keyboard focus `widget` (one shown
// on a graphics view too) when that field has some of its own to take back, and says whether it
// did. A field with nothing of its own leaves the keys to the workspace, so Ctrl+Z is never a key
// that does nothing while there is a change to undo.
bool replayInField(WorkspaceProvider& provider, QWidget* widget, bool undoing);

// Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y for the keyboard anywhere in `scope`: the focused text field's own
// keystrokes first (replayInField()), else the workspace's last change, with its toast.
void bindHistoryKeys(WorkspaceProvider& provider, QWidget* scope);

// Lets the undo keys through to the shortcuts, for as long as `owner` lives, whenever the focused
// text field has nothing of its own to take back (text fields otherwise claim them); a field that
// has some replays them as replayInField() does.
void passFieldHistoryKeysOn(WorkspaceProvider& provider, QObject* owner);

} // namespace ondrel
