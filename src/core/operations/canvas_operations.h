#pragma once

#include "../models/block_model.h"
#include "workspace_edit.h"

#include <QString>

#include <optional>
#include <string>

namespace ondrel {

// Canvases: the text of the page's one canvas block. A canvas block that cannot be read throws.
// `utf8Text`, when given, gets the canvas text as stored if the block was decoded for this call (empty
// otherwise), so a reader need not convert the record's text back to UTF-8.
std::optional<BlockModel> getDesignCanvasBlock(const WorkspaceStore& store, const QString& pageId,
                                               std::string* utf8Text = nullptr);
std::optional<BlockModel> getErdCanvasBlock(const WorkspaceStore& store, const QString& pageId,
                                            std::string* utf8Text = nullptr);

// The updates save but do not notify (EditKind::canvasData); `label` names the edit in the history.
void updateDesignCanvasData(WorkspaceEdit& edit, const QString& pageId, const QString& text,
                            const EditLabel& label = {});
void updateErdCanvasData(WorkspaceEdit& edit, const QString& pageId, const QString& text, const EditLabel& label = {});

void updateDesignCanvasData(WorkspaceProvider& provider, const QString& pageId, const QString& text,
                            const EditLabel& label = {});
void updateErdCanvasData(WorkspaceProvider& provider, const QString& pageId, const QString& text,
                         const EditLabel& label = {});

} // namespace ondrel
