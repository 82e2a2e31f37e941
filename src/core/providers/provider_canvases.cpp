#include "workspace_provider.h"

namespace ondrel {

std::optional<BlockModel> WorkspaceProvider::canvasBlock(const QString& pageId, BlockType type) const
{
    const PageModel* page = m_store.pages.find(pageId);
    if (!page)
        return std::nullopt;
    // Only the canvas block is decoded: another block of the page that cannot be read (a hand-edited
    // file) does not hide the canvas. A canvas block that cannot be read throws.
    for (const QString& id : page->blockIds)
        if (const StoredBlock* stored = m_store.blocks.find(id); stored && storedBlockType(stored->json()) == type)
            return stored->model();
    return std::nullopt;
}

void WorkspaceProvider::updateCanvas(const QString& pageId, BlockType type, const QString& text, const EditLabel& label)
{
    EditLabel named = label;
    if (named.text.isEmpty())
        named.text = type == BlockType::erdCanvas ? QStringLiteral("다이어그램 편집") : QStringLiteral("그림 편집");
    const auto b = canvasBlock(pageId, type);
    if (b && b->text == text)
        return;
    Recording recording(*this, named, pageId);
    if (b) {
        storeBlock(b->copyWith({.text = text}, now()));
    } else {
        // A page of this kind that came without its canvas block (an imported or hand-edited
        // document) gets one now, so the first drawing on it is kept.
        const PageModel* found = m_store.pages.find(pageId);
        const PageType kind = type == BlockType::erdCanvas ? PageType::erd : PageType::design;
        if (!found || found->pageType != kind)
            return;
        PageModel* page = editPage(pageId);
        BlockModel block = BlockModel::create(pageId, type, now());
        block.text = text;
        storeBlock(block);
        page->blockIds.append(block.id);
        page->updatedAt = now();
    }
    // The canvas holds the live document itself; others learn of it at the next notification.
    scheduleAutoSave();
}

std::optional<BlockModel> WorkspaceProvider::getDesignCanvasBlock(const QString& pageId) const
{
    return canvasBlock(pageId, BlockType::designCanvas);
}

void WorkspaceProvider::updateDesignCanvasData(const QString& pageId, const QString& text, const EditLabel& label)
{
    updateCanvas(pageId, BlockType::designCanvas, text, label);
}

std::optional<BlockModel> WorkspaceProvider::getErdCanvasBlock(const QString& pageId) const
{
    return canvasBlock(pageId, BlockType::erdCanvas);
}

void WorkspaceProvider::updateErdCanvasData(const QString& pageId, const QString& text, const EditLabel& label)
{
    updateCanvas(pageId, BlockType::erdCanvas, text, label);
}

} // namespace ondrel
