/*
 * Block edits on the workspace document. Each function finds the block through findBlock, which
 * decodes its stored object into a record. It then calls describe with a label and the page,
 * builds a changed copy with copyWith stamped with edit.now(), and writes it back with storeBlock.
 * Every operation comes twice: the one taking a WorkspaceEdit does the change, and the one taking
 * a WorkspaceProvider runs it inside runEdit. A missing block or page makes most of them return
 * without touching the store; createBlock throws OperationError instead.
 */
#include "block_operations.h"

namespace ondrel {

std::optional<BlockModel> findBlock(const WorkspaceStore& store, const QString& blockId)
{
    const StoredBlock* stored = store.blocks.find(blockId);
    if (!stored)
        return std::nullopt;
    // model() returns a reference to the block's cached record and throws DocumentError when the
    // object cannot be read; building the optional copies that record, so the caller owns its
    // BlockModel.
    return stored->model();
}

BlockModel createBlock(WorkspaceEdit& edit, const QString& pageId, const QString& afterBlockId)
{
    if (!edit.store().pages.contains(pageId))
        throw OperationError(QStringLiteral("Page not found: ") + pageId);
    edit.describe({QStringLiteral("블록 추가")}, pageId);
    PageModel* page = edit.editPage(pageId);
    BlockModel b = BlockModel::create(pageId, BlockType::text, edit.now());
    edit.storeBlock(b);
    // A null afterBlockId, or one not on the page, gives -1 and the block is appended. With
    // blockIds [a,b,c] and afterBlockId b, after is 1 and the new id goes to position 2:
    // [a,b,new,c].
    const qsizetype after = afterBlockId.isNull() ? -1 : page->blockIds.indexOf(afterBlockId);
    if (after < 0)
        page->blockIds.append(b.id);
    else
        page->blockIds.insert(after + 1, b.id);
    return b;
}

void updateBlockText(WorkspaceEdit& edit, const QString& blockId, const QString& text)
{
    const auto b = findBlock(edit.store(), blockId);
    // Identical text returns before describe or storeBlock, so it changes nothing in the store.
    if (!b || b->text == text)
        return;
    // The view that typed already shows the text; the next notification reaches the others.
    edit.describe({b->type == BlockType::boardColumn ? QStringLiteral("컬럼 이름 변경") : QStringLiteral("입력"),
                   QStringLiteral("text:") + blockId},
                  b->pageId, EditKind::typedText);
    edit.storeBlock(b->copyWith({.text = text}, edit.now()));
}

void deleteBlock(WorkspaceEdit& edit, const QString& blockId)
{
    // Only the id and the page are needed, so a block that cannot be read can still be deleted.
    const StoredBlock* stored = edit.store().blocks.find(blockId);
    if (!stored)
        return;
    // pageId() may be nullopt; then describe gets a null page, no page list is edited, and the
    // block is still removed.
    const auto pageId = stored->pageId();
    edit.describe({QStringLiteral("블록 삭제")}, pageId.value_or(QString()));
    if (pageId)
        if (PageModel* page = edit.editPage(*pageId))
            page->blockIds.removeAll(blockId);
    edit.removeBlock(blockId);
}

void reorderBlocks(WorkspaceEdit& edit, const QString& pageId, int oldIndex, int newIndex)
{
    const PageModel* found = edit.store().pages.find(pageId);
    if (!found)
        return;
    const qsizetype n = found->blockIds.size();
    // Positions outside the list would corrupt it; callers pass positions of their own list.
    if (oldIndex < 0 || oldIndex >= n || newIndex < 0 || newIndex >= n)
        return;
    edit.describe({QStringLiteral("블록 이동")}, pageId);
    PageModel* page = edit.editPage(pageId);
    // newIndex is a position in the list after the take: [a,b,c] with old 0 and new 2 becomes
    // [b,c] and then [b,c,a].
    const QString id = page->blockIds.takeAt(oldIndex);
    page->blockIds.insert(newIndex, id);
}

void convertBlockType(WorkspaceEdit& edit, const QString& blockId, BlockType type)
{
    const auto b = findBlock(edit.store(), blockId);
    if (!b)
        return;
    edit.describe({QStringLiteral("블록 변환")}, b->pageId);
    // Stores a new record even when the type is already `type`.
    edit.storeBlock(b->copyWith({.type = type}, edit.now()));
}

void toggleTodo(WorkspaceEdit& edit, const QString& blockId)
{
    const auto b = findBlock(edit.store(), blockId);
    if (!b)
        return;
    // The label follows the state before the toggle.
    edit.describe({b->checked ? QStringLiteral("할 일 체크 해제") : QStringLiteral("할 일 체크")}, b->pageId);
    edit.storeBlock(b->copyWith({.checked = !b->checked}, edit.now()));
}

BlockModel createBlock(WorkspaceProvider& provider, const QString& pageId, const QString& afterBlockId)
{
    // The created record passes back out through runEdit's result.
    return runEdit(provider, [&](WorkspaceEdit& edit) { return createBlock(edit, pageId, afterBlockId); });
}

void updateBlockText(WorkspaceProvider& provider, const QString& blockId, const QString& text)
{
    runEdit(provider, [&](WorkspaceEdit& edit) { updateBlockText(edit, blockId, text); });
}

void deleteBlock(WorkspaceProvider& provider, const QString& blockId)
{
    runEdit(provider, [&](WorkspaceEdit& edit) { deleteBlock(edit, blockId); });
}

void reorderBlocks(WorkspaceProvider& provider, const QString& pageId, int oldIndex, int newIndex)
{
    runEdit(provider, [&](WorkspaceEdit& edit) { reorderBlocks(edit, pageId, oldIndex, newIndex); });
}

void convertBlockType(WorkspaceProvider& provider, const QString& blockId, BlockType type)
{
    runEdit(provider, [&](WorkspaceEdit& edit) { convertBlockType(edit, blockId, type); });
}

void toggleTodo(WorkspaceProvider& provider, const QString& blockId)
{
    runEdit(provider, [&](WorkspaceEdit& edit) { toggleTodo(edit, blockId); });
}

} // namespace ondrel
