#include "workspace_provider.h"

namespace ondrel {

std::optional<BlockModel> WorkspaceProvider::canvasBlock(const QString& pageId, BlockType type) const
{
    const PageModel* page = m_store.pages.find(pageId);
    if (!page)
        return std::nullopt;
    for (const QString& id : page->blockIds)
        if (auto b = block(id); b && b->type == type)
            return b;
    return std::nullopt;
}

void WorkspaceProvider::updateCanvas(const QString& pageId, BlockType type, const QString& text)
{
    const auto b = canvasBlock(pageId, type);
    if (!b)
        return;
    storeBlock(b->copyWith({.text = text}, now()));
    // The canvas holds the live document itself; others learn of it at the next notification.
    scheduleAutoSave();
}

std::optional<BlockModel> WorkspaceProvider::getDesignCanvasBlock(const QString& pageId) const
{
    return canvasBlock(pageId, BlockType::designCanvas);
}

void WorkspaceProvider::updateDesignCanvasData(const QString& pageId, const QString& text)
{
    updateCanvas(pageId, BlockType::designCanvas, text);
}

std::optional<BlockModel> WorkspaceProvider::getErdCanvasBlock(const QString& pageId) const
{
    return canvasBlock(pageId, BlockType::erdCanvas);
}

void WorkspaceProvider::updateErdCanvasData(const QString& pageId, const QString& text)
{
    updateCanvas(pageId, BlockType::erdCanvas, text);
}

} // namespace ondrel
