#include "board_operations.h"

#include "block_operations.h"

#include <QSet>

#include <algorithm>

namespace ondrel {

QList<BlockModel> getBoardColumns(const WorkspaceStore& store, const QString& pageId)
{
    QList<BlockModel> out;
    const PageModel* page = store.pages.find(pageId);
    if (!page)
        return out;
    for (const QString& id : page->blockIds)
        if (auto b = findBlock(store, id); b && b->type == BlockType::boardColumn)
            out.append(*b);
    return out;
}

QList<BlockModel> getColumnCards(const WorkspaceStore& store, const QString& columnId)
{
    QList<BlockModel> out;
    const auto column = findBlock(store, columnId);
    if (!column)
        return out;
    for (const QString& id : column->children)
        if (auto b = findBlock(store, id))
            out.append(*b);
    return out;
}

bool isCardContentPage(const WorkspaceStore& store, const QString& pageId, const QString& boardPageId)
{
    const PageModel* page = store.pages.find(pageId);
    if (!page || pageId == boardPageId || page->parentId)
        return false;
    // A board asks for each of its cards: the root pages are looked up in a set, made again when the
    // list changes. The set's copy of the list shares its data, so any change detaches the list and
    // moves its data elsewhere. The views and their document live on one thread, each with its own.
    thread_local QStringList rootSetOf;
    thread_local QSet<QString> rootSet;
    if (rootSetOf.constData() != store.rootPageIds.constData() || rootSetOf.size() != store.rootPageIds.size()) {
        rootSetOf = store.rootPageIds;
        rootSet = QSet<QString>(rootSetOf.cbegin(), rootSetOf.cend());
    }
    return !rootSet.contains(pageId);
}

BlockModel createBoardColumn(WorkspaceEdit& edit, const QString& pageId)
{
    if (!edit.store().pages.contains(pageId))
        throw OperationError(QStringLiteral("Page not found: ") + pageId);
    edit.describe({QStringLiteral("컬럼 추가")}, pageId);
    PageModel* page = edit.editPage(pageId);
    BlockModel column = BlockModel::create(pageId, BlockType::boardColumn, edit.now());
    column.text = QStringLiteral("새 컬럼");
    edit.storeBlock(column);
    page->blockIds.append(column.id);
    return column;
}

BlockModel createBoardCard(WorkspaceEdit& edit, const QString& pageId, const QString& columnId, const QString& title)
{
    const auto column = findBlock(edit.store(), columnId);
    if (!column)
        throw OperationError(QStringLiteral("Column not found: ") + columnId);
    edit.describe({QStringLiteral("카드 추가")}, pageId);

    // The content page hangs under no page and is no root page: only its card leads to it.
    PageModel content = PageModel::create(title, PageType::note, edit.now());
    edit.putPage(content);

    BlockModel card = BlockModel::create(pageId, BlockType::boardCard, edit.now());
    card.parentBlockId = columnId;
    card.text = title;
    card.emoji = QString();
    card.linkedPageId = content.id;
    edit.storeBlock(card);

    QStringList children = column->children;
    children.append(card.id);
    edit.storeBlock(column->copyWith({.children = children}, edit.now()));
    return card;
}

void moveCard(WorkspaceEdit& edit, const QString& cardId, const QString& targetColumnId, int index)
{
    const auto card = findBlock(edit.store(), cardId);
    if (!card)
        return;
    const auto target = findBlock(edit.store(), targetColumnId);
    edit.describe({QStringLiteral("카드 이동")}, card->pageId);
    auto insertAt = [&](QStringList children) {
        children.removeAll(cardId);
        children.insert(std::clamp<qsizetype>(index, 0, children.size()), cardId);
        return children;
    };

    if (card->parentBlockId == targetColumnId) {
        // A card dropped where it stands changes nothing.
        if (!target || insertAt(target->children) == target->children)
            return;
        edit.storeBlock(target->copyWith({.children = insertAt(target->children)}, edit.now()));
        return;
    }
    // A card must always stand in the column its parentBlockId names: a column that is not there
    // would lose the card from the board, so such a move is refused.
    if (!target)
        return;
    const auto old = card->parentBlockId ? findBlock(edit.store(), *card->parentBlockId) : std::nullopt;
    if (old) {
        QStringList children = old->children;
        children.removeAll(cardId);
        edit.storeBlock(old->copyWith({.children = children}, edit.now()));
    }
    edit.storeBlock(target->copyWith({.children = insertAt(target->children)}, edit.now()));
    edit.storeBlock(card->copyWith({.parentBlockId = targetColumnId}, edit.now()));
}

void deleteCardAndContentPage(WorkspaceEdit& edit, const QString& cardId, const std::optional<QString>& linkedPageId,
                              const QString& boardPageId)
{
    edit.removeBlock(cardId);
    // A bad file may link a card to its own board or to a page of the tree; such a page is left in
    // place (its deletion is the caller's, or nobody's).
    if (!linkedPageId || !isCardContentPage(edit.store(), *linkedPageId, boardPageId))
        return;
    const PageModel* content = edit.store().pages.find(*linkedPageId);
    const QStringList blockIds = content->blockIds;
    for (const QString& id : blockIds)
        edit.removeBlock(id);
    edit.removePage(*linkedPageId);
}

void deleteBoardCard(WorkspaceEdit& edit, const QString& cardId)
{
    const auto card = findBlock(edit.store(), cardId);
    // Only a card: a bad file may list a column or a text block among a column's cards.
    if (!card || card->type != BlockType::boardCard)
        return;
    edit.describe({QStringLiteral("카드 삭제")}, card->pageId);
    const auto column = card->parentBlockId ? findBlock(edit.store(), *card->parentBlockId) : std::nullopt;
    if (column) {
        QStringList children = column->children;
        children.removeAll(cardId);
        edit.storeBlock(column->copyWith({.children = children}, edit.now()));
    }
    deleteCardAndContentPage(edit, cardId, card->linkedPageId, card->pageId);
}

void deleteBoardColumn(WorkspaceEdit& edit, const QString& columnId)
{
    const auto column = findBlock(edit.store(), columnId);
    if (!column)
        return;
    edit.describe({QStringLiteral("컬럼 삭제")}, column->pageId);
    QList<BlockModel> cards;
    for (const QString& id : column->children)
        if (auto card = findBlock(edit.store(), id); card && card->type == BlockType::boardCard && id != columnId)
            cards.append(*card);
    for (const BlockModel& card : cards)
        deleteCardAndContentPage(edit, card.id, card.linkedPageId, column->pageId);
    if (PageModel* page = edit.editPage(column->pageId))
        page->blockIds.removeAll(columnId);
    edit.removeBlock(columnId);
}

void updateBoardCardTitle(WorkspaceEdit& edit, const QString& cardId, const QString& title)
{
    const auto card = findBlock(edit.store(), cardId);
    if (!card || card->text == title)
        return;
    edit.describe({QStringLiteral("카드 제목 변경"), QStringLiteral("card:") + cardId}, card->pageId);
    edit.storeBlock(card->copyWith({.text = title}, edit.now()));
    if (card->linkedPageId && isCardContentPage(edit.store(), *card->linkedPageId, card->pageId)) {
        if (PageModel* content = edit.editPage(*card->linkedPageId)) {
            content->title = title;
            content->updatedAt = edit.now();
        }
    }
}

void updateBoardCardEmoji(WorkspaceEdit& edit, const QString& cardId, const QString& emoji)
{
    const auto card = findBlock(edit.store(), cardId);
    if (!card)
        return;
    edit.describe({QStringLiteral("카드 아이콘 변경")}, card->pageId);
    edit.storeBlock(card->copyWith({.emoji = emoji}, edit.now()));
}

BlockModel createBoardColumn(WorkspaceProvider& provider, const QString& pageId)
{
    return runEdit(provider, [&](WorkspaceEdit& edit) { return createBoardColumn(edit, pageId); });
}

BlockModel createBoardCard(WorkspaceProvider& provider, const QString& pageId, const QString& columnId,
                           const QString& title)
{
    return runEdit(provider, [&](WorkspaceEdit& edit) { return createBoardCard(edit, pageId, columnId, title); });
}

void moveCard(WorkspaceProvider& provider, const QString& cardId, const QString& targetColumnId, int index)
{
    runEdit(provider, [&](WorkspaceEdit& edit) { moveCard(edit, cardId, targetColumnId, index); });
}

void deleteBoardCard(WorkspaceProvider& provider, const QString& cardId)
{
    runEdit(provider, [&](WorkspaceEdit& edit) { deleteBoardCard(edit, cardId); });
}

void deleteBoardColumn(WorkspaceProvider& provider, const QString& columnId)
{
    runEdit(provider, [&](WorkspaceEdit& edit) { deleteBoardColumn(edit, columnId); });
}

void updateBoardCardTitle(WorkspaceProvider& provider, const QString& cardId, const QString& title)
{
    runEdit(provider, [&](WorkspaceEdit& edit) { updateBoardCardTitle(edit, cardId, title); });
}

void updateBoardCardEmoji(WorkspaceProvider& provider, const QString& cardId, const QString& emoji)
{
    runEdit(provider, [&](WorkspaceEdit& edit) { updateBoardCardEmoji(edit, cardId, emoji); });
}

} // namespace ondrel
