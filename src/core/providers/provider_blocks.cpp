/*
 * Block operations on the workspace. Each one that changes something first opens a Recording named
 * by a label and the block's page, changes pages through editPage or keepPage and blocks through
 * storeBlock or removeBlock, then calls commit with the pages whose blocks changed. Typed text is
 * the exception: it schedules a save and leaves the notice to the next change.
 */
#include "workspace_provider.h"

namespace ondrel {

BlockModel WorkspaceProvider::createBlock(const QString& pageId, const QString& afterBlockId)
{
    if (!m_store.pages.contains(pageId))
        throw OperationError(QStringLiteral("Page not found: ") + pageId);
    Recording recording(*this, {QStringLiteral("블록 추가")}, pageId);
    PageModel* page = editPage(pageId);
    BlockModel b = BlockModel::create(pageId, BlockType::text, now());
    storeBlock(b);
    // A null id, or one not in the list (indexOf gives -1), appends at the end. Otherwise the
    // block goes right after it: with [a,b,c] and after b, index 1 puts the new block at 2, giving
    // [a,b,new,c].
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
    // Text that is already there opens no Recording and so leaves no history step.
    if (!b || b->text == text)
        return;
    // The "text:" key with the block id lets typing into the same block join the step before it
    // rather than add a step per keystroke.
    Recording recording(*this,
                        {b->type == BlockType::boardColumn ? QStringLiteral("컬럼 이름 변경") : QStringLiteral("입력"),
                         QStringLiteral("text:") + blockId},
                        b->pageId);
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
    Recording recording(*this, {QStringLiteral("블록 삭제")}, pageId.value_or(QString()));
    if (pageId)
        if (PageModel* page = editPage(*pageId))
            page->blockIds.removeAll(blockId);
    removeBlock(blockId);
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
    Recording recording(*this, {QStringLiteral("블록 이동")}, pageId);
    // The page is changed in place, so it must be kept as it was before its list is touched.
    keepPage(pageId);
    // The id is taken out before it is inserted: with [a,b,c], moving 0 to 2 gives [b,c] and then
    // [b,c,a].
    const QString id = page->blockIds.takeAt(oldIndex);
    page->blockIds.insert(newIndex, id);
    commit({.blocksOf = {pageId}});
}

void WorkspaceProvider::convertBlockType(const QString& blockId, BlockType type)
{
    const auto b = block(blockId);
    if (!b)
        return;
    Recording recording(*this, {QStringLiteral("블록 변환")}, b->pageId);
    storeBlock(b->copyWith({.type = type}, now()));
    commit({.blocksOf = {b->pageId}});
}

void WorkspaceProvider::toggleTodo(const QString& blockId)
{
    const auto b = block(blockId);
    if (!b)
        return;
    // The label follows the state before the toggle.
    Recording recording(*this, {b->checked ? QStringLiteral("할 일 체크 해제") : QStringLiteral("할 일 체크")},
                        b->pageId);
    storeBlock(b->copyWith({.checked = !b->checked}, now()));
    commit({.blocksOf = {b->pageId}});
}

} // namespace ondrel
