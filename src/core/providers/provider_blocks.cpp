#include "workspace_provider.h"

namespace ondrel {

BlockModel WorkspaceProvider::createBlock(const QString& pageId, const QString& afterBlockId)
{
    PageModel* page = m_store.pages.find(pageId);
    if (!page)
        throw OperationError(QStringLiteral("Page not found: ") + pageId);
    BlockModel b = BlockModel::create(pageId, BlockType::text, now());
    storeBlock(b);
    const qsizetype after = afterBlockId.isNull() ? -1 : page->blockIds.indexOf(afterBlockId);
    if (after < 0)
        page->blockIds.append(b.id);
    else
        page->blockIds.insert(after + 1, b.id);
    commit({.blocksOf = {pageId}});
    return b;
}

void WorkspaceProvider::updateBlockText(const QString& blockId, const QString& text)
{
    const auto b = block(blockId);
    if (!b)
        return;
    storeBlock(b->copyWith({.text = text}, now()));
    // The view that typed already shows the text; the next notification reaches the others.
    scheduleAutoSave();
}

void WorkspaceProvider::deleteBlock(const QString& blockId)
{
    // Only the id and the page are needed, so a block that cannot be read can still be deleted.
    const StoredBlock* stored = m_store.blocks.find(blockId);
    if (!stored)
        return;
    const auto pageId = storedString(stored->json(), "pageId");
    if (pageId)
        if (PageModel* page = m_store.pages.find(*pageId))
            page->blockIds.removeAll(blockId);
    m_store.blocks.remove(blockId);
    commit({.blocksOf = {pageId.value_or(QString())}});
}

void WorkspaceProvider::reorderBlocks(const QString& pageId, int oldIndex, int newIndex)
{
    PageModel* page = m_store.pages.find(pageId);
    if (!page)
        return;
    const qsizetype n = page->blockIds.size();
    // Positions outside the list would corrupt it; callers pass positions of their own list.
    if (oldIndex < 0 || oldIndex >= n || newIndex < 0 || newIndex >= n)
        return;
    const QString id = page->blockIds.takeAt(oldIndex);
    page->blockIds.insert(newIndex, id);
    commit({.blocksOf = {pageId}});
}

void WorkspaceProvider::convertBlockType(const QString& blockId, BlockType type)
{
    const auto b = block(blockId);
    if (!b)
        return;
    storeBlock(b->copyWith({.type = type}, now()));
    commit({.blocksOf = {b->pageId}});
}

void WorkspaceProvider::toggleTodo(const QString& blockId)
{
    const auto b = block(blockId);
    if (!b)
        return;
    storeBlock(b->copyWith({.checked = !b->checked}, now()));
    commit({.blocksOf = {b->pageId}});
}

} // namespace ondrel
