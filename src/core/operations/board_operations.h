#pragma once

#include "../models/block_model.h"
#include "workspace_edit.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondrel {

// Boards: a board page's blocks are its columns, each listing its cards; a card links to a hidden
// page of its own.
QList<BlockModel> getBoardColumns(const WorkspaceStore& store, const QString& pageId);
QList<BlockModel> getColumnCards(const WorkspaceStore& store, const QString& columnId);
// Whether `pageId` is the hidden page of a card on `boardPageId`: a page that hangs under no page,
// is no root page and is not the board. A hand-edited file may link a card to any page; only such
// a page is renamed, edited or deleted through its card.
bool isCardContentPage(const WorkspaceStore& store, const QString& pageId, const QString& boardPageId);

BlockModel createBoardColumn(WorkspaceEdit& edit, const QString& pageId);
BlockModel createBoardCard(WorkspaceEdit& edit, const QString& pageId, const QString& columnId, const QString& title);
void moveCard(WorkspaceEdit& edit, const QString& cardId, const QString& targetColumnId, int index);
void deleteBoardCard(WorkspaceEdit& edit, const QString& cardId);
void deleteBoardColumn(WorkspaceEdit& edit, const QString& columnId);
void updateBoardCardTitle(WorkspaceEdit& edit, const QString& cardId, const QString& title);
void updateBoardCardEmoji(WorkspaceEdit& edit, const QString& cardId, const QString& emoji);
// Removes the card block and the hidden page it links to (never `boardPageId` nor a page of the tree).
void deleteCardAndContentPage(WorkspaceEdit& edit, const QString& cardId, const std::optional<QString>& linkedPageId,
                              const QString& boardPageId);

BlockModel createBoardColumn(WorkspaceProvider& provider, const QString& pageId);
BlockModel createBoardCard(WorkspaceProvider& provider, const QString& pageId, const QString& columnId,
                           const QString& title);
void moveCard(WorkspaceProvider& provider, const QString& cardId, const QString& targetColumnId, int index);
void deleteBoardCard(WorkspaceProvider& provider, const QString& cardId);
void deleteBoardColumn(WorkspaceProvider& provider, const QString& columnId);
void updateBoardCardTitle(WorkspaceProvider& provider, const QString& cardId, const QString& title);
void updateBoardCardEmoji(WorkspaceProvider& provider, const QString& cardId, const QString& emoji);

} // namespace ondrel
