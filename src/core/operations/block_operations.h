/*
 * Declares the block operations in two forms: one acts on a WorkspaceEdit, and the other takes a
 * WorkspaceProvider and wraps the same call in runEdit.
 */
#pragma once

#include "../models/block_model.h"
#include "workspace_edit.h"

#include <QString>

#include <optional>

namespace ondrel {

// Blocks. A block whose stored object cannot be read makes these throw DocumentError, unchanged.
std::optional<BlockModel> findBlock(const WorkspaceStore& store, const QString& blockId);

// Throws OperationError for an unknown page; the default null afterBlockId appends the block at
// the end of the page.
BlockModel createBlock(WorkspaceEdit& edit, const QString& pageId, const QString& afterBlockId = QString());
// Typed text: saved, not announced (EditKind::typedText).
void updateBlockText(WorkspaceEdit& edit, const QString& blockId, const QString& text);
void deleteBlock(WorkspaceEdit& edit, const QString& blockId);
// Either index outside the page's block list leaves the list as it is.
void reorderBlocks(WorkspaceEdit& edit, const QString& pageId, int oldIndex, int newIndex);
void convertBlockType(WorkspaceEdit& edit, const QString& blockId, BlockType type);
void toggleTodo(WorkspaceEdit& edit, const QString& blockId);

// Returns the record that the edit form created.
BlockModel createBlock(WorkspaceProvider& provider, const QString& pageId, const QString& afterBlockId = QString());
void updateBlockText(WorkspaceProvider& provider, const QString& blockId, const QString& text);
void deleteBlock(WorkspaceProvider& provider, const QString& blockId);
void reorderBlocks(WorkspaceProvider& provider, const QString& pageId, int oldIndex, int newIndex);
void convertBlockType(WorkspaceProvider& provider, const QString& blockId, BlockType type);
void toggleTodo(WorkspaceProvider& provider, const QString& blockId);

} // namespace ondrel
