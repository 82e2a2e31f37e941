#include "canvas_operations.h"

namespace ondrel {

namespace {

std::optional<BlockModel> canvasBlock(const WorkspaceStore& store, const QString& pageId, BlockType type,
                                      std::string* utf8Text = nullptr)
{
    const PageModel* page = store.pages.find(pageId);
    if (!page)
        return std::nullopt;
    // Only the canvas block is decoded: another block of the page that cannot be read (a hand-edited
    // file) does not hide the canvas. A canvas block that cannot be read throws.
    for (const QString& id : page->blockIds)
        if (const StoredBlock* stored = store.blocks.find(id); stored && stored->type() == type)
            return stored->model(utf8Text);
    return std::nullopt;
}

void updateCanvas(WorkspaceEdit& edit, const QString& pageId, BlockType type, const QString& text,
                  const EditLabel& label)
{
    EditLabel named = label;
    if (named.text.isEmpty())
        named.text = type == BlockType::erdCanvas ? QStringLiteral("다이어그램 편집") : QStringLiteral("그림 편집");
    const auto b = canvasBlock(edit.store(), pageId, type);
    if (b && b->text == text)
        return;
    // The canvas holds the live document itself; others learn of it at the next notification.
    edit.describe(named, pageId, EditKind::canvasData);
    if (b) {
        edit.storeBlock(b->copyWith({.text = text}, edit.now()));
        return;
    }
    // A page of this kind that came without its canvas block (an imported or hand-edited document)
    // gets one now, so the first drawing on it is kept.
    const PageModel* found = edit.store().pages.find(pageId);
    const PageType kind = type == BlockType::erdCanvas ? PageType::erd : PageType::design;
    if (!found || found->pageType != kind)
        return;
    PageModel* page = edit.editPage(pageId);
    BlockModel block = BlockModel::create(pageId, type, edit.now());
    block.text = text;
    edit.storeBlock(block);
    page->blockIds.append(block.id);
    page->updatedAt = edit.now();
}

} // namespace

std::optional<BlockModel> getDesignCanvasBlock(const WorkspaceStore& store, const QString& pageId,
                                               std::string* utf8Text)
{
    return canvasBlock(store, pageId, BlockType::designCanvas, utf8Text);
}

std::optional<BlockModel> getErdCanvasBlock(const WorkspaceStore& store, const QString& pageId, std::string* utf8Text)
{
    return canvasBlock(store, pageId, BlockType::erdCanvas, utf8Text);
}

void updateDesignCanvasData(WorkspaceEdit& edit, const QString& pageId, const QString& text, const EditLabel& label)
{
    updateCanvas(edit, pageId, BlockType::designCanvas, text, label);
}

void updateErdCanvasData(WorkspaceEdit& edit, const QString& pageId, const QString& text, const EditLabel& label)
{
    updateCanvas(edit, pageId, BlockType::erdCanvas, text, label);
}

void updateDesignCanvasData(WorkspaceProvider& provider, const QString& pageId, const QString& text,
                            const EditLabel& label)
{
    runEdit(provider, [&](WorkspaceEdit& edit) { updateDesignCanvasData(edit, pageId, text, label); });
}

void updateErdCanvasData(WorkspaceProvider& provider, const QString& pageId, const QString& text,
                         const EditLabel& label)
{
    runEdit(provider, [&](WorkspaceEdit& edit) { updateErdCanvasData(edit, pageId, text, label); });
}

} // namespace ondrel
