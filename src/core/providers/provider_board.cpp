#include "workspace_provider.h"

#include <algorithm>

namespace ondrel {

QList<BlockModel> WorkspaceProvider::getBoardColumns(const QString& pageId) const
{
    QList<BlockModel> out;
    const PageModel* page = m_store.pages.find(pageId);
    if (!page)
        return out;
    for (const QString& id : page->blockIds)
        if (auto b = block(id); b && b->type == BlockType::boardColumn)
            out.append(*b);
    return out;
}

QList<BlockModel> WorkspaceProvider::getColumnCards(const QString& columnId) const
{
    QList<BlockModel> out;
    const auto column = block(columnId);
    if (!column)
        return out;
    for (const QString& id : column->children)
        if (auto b = block(id))
            out.append(*b);
    return out;
}

BlockModel WorkspaceProvider::createBoardColumn(const QString& pageId)
{
    if (!m_store.pages.contains(pageId))
        throw OperationError(QStringLiteral("Page not found: ") + pageId);
    Recording recording(*this, {QStringLiteral("컬럼 추가")}, pageId);
    PageModel* page = editPage(pageId);
    BlockModel column = BlockModel::create(pageId, BlockType::boardColumn, now());
    column.text = QStringLiteral("새 컬럼");
    storeBlock(column);
    page->blockIds.append(column.id);
    commit({.blocksOf = {pageId}});
    return column;
}

BlockModel WorkspaceProvider::createBoardCard(const QString& pageId, const QString& columnId, const QString& title)
{
    const auto column = block(columnId);
    if (!column)
        throw OperationError(QStringLiteral("Column not found: ") + columnId);
    Recording recording(*this, {QStringLiteral("카드 추가")}, pageId);

    // The content page hangs under no page and is no root page: only its card leads to it.
    PageModel content = PageModel::create(title, PageType::note, now());
    putPage(content);

    BlockModel card = BlockModel::create(pageId, BlockType::boardCard, now());
    card.parentBlockId = columnId;
    card.text = title;
    card.emoji = QString();
    card.linkedPageId = content.id;
    storeBlock(card);

    QStringList children = column->children;
    children.append(card.id);
    storeBlock(column->copyWith({.children = children}, now()));
    commit({.blocksOf = {pageId}});
    return card;
}

void WorkspaceProvider::moveCard(const QString& cardId, const QString& targetColumnId, int index)
{
    const auto card = block(cardId);
    if (!card)
        return;
    const auto target = block(targetColumnId);
    Recording recording(*this, {QStringLiteral("카드 이동")}, card->pageId);
    auto insertAt = [&](QStringList children) {
        children.removeAll(cardId);
        children.insert(std::clamp<qsizetype>(index, 0, children.size()), cardId);
        return children;
    };

    if (card->parentBlockId == targetColumnId) {
        // A card dropped where it stands changes nothing.
        if (!target || insertAt(target->children) == target->children)
            return;
        storeBlock(target->copyWith({.children = insertAt(target->children)}, now()));
        commit({.blocksOf = {card->pageId}});
        return;
    }
    // A card must always stand in the column its parentBlockId names: a column that is not there
    // would lose the card from the board, so such a move is refused.
    if (!target)
        return;
    const auto old = card->parentBlockId ? block(*card->parentBlockId) : std::nullopt;
    if (old) {
        QStringList children = old->children;
        children.removeAll(cardId);
        storeBlock(old->copyWith({.children = children}, now()));
    }
    storeBlock(target->copyWith({.children = insertAt(target->children)}, now()));
    storeBlock(card->copyWith({.parentBlockId = targetColumnId}, now()));
    commit({.blocksOf = {card->pageId, target->pageId}});
}

void WorkspaceProvider::deleteCardAndContentPage(const QString& cardId, const std::optional<QString>& linkedPageId,
                                                 const QString& boardPageId)
{
    removeBlock(cardId);
    // A bad file may link a card to its own board or to a page of the tree; such a page is left in
    // place (its deletion is the caller's, or nobody's).
    if (!linkedPageId || !isCardContentPage(*linkedPageId, boardPageId))
        return;
    const PageModel* content = m_store.pages.find(*linkedPageId);
    const QStringList blockIds = content->blockIds;
    for (const QString& id : blockIds)
        removeBlock(id);
    removePage(*linkedPageId);
}

bool WorkspaceProvider::isCardContentPage(const QString& pageId, const QString& boardPageId) const
{
    const PageModel* page = m_store.pages.find(pageId);
    if (!page || pageId == boardPageId || page->parentId)
        return false;
    // A board asks for each of its cards: the root pages are looked up in a set, made again when the
    // list changes. The set's copy of the list shares its data, so any change detaches the list and
    // moves its data elsewhere.
    if (m_rootSetOf.constData() != m_store.rootPageIds.constData() ||
        m_rootSetOf.size() != m_store.rootPageIds.size()) {
        m_rootSetOf = m_store.rootPageIds;
        m_rootSet = QSet<QString>(m_rootSetOf.cbegin(), m_rootSetOf.cend());
    }
    return !m_rootSet.contains(pageId);
}

void WorkspaceProvider::deleteBoardCard(const QString& cardId)
{
    const auto card = block(cardId);
    // Only a card: a bad file may list a column or a text block among a column's cards.
    if (!card || card->type != BlockType::boardCard)
        return;
    Recording recording(*this, {QStringLiteral("카드 삭제")}, card->pageId);
    const auto column = card->parentBlockId ? block(*card->parentBlockId) : std::nullopt;
    if (column) {
        QStringList children = column->children;
        children.removeAll(cardId);
        storeBlock(column->copyWith({.children = children}, now()));
    }
    deleteCardAndContentPage(cardId, card->linkedPageId, card->pageId);
    commit({.pages = {card->linkedPageId.value_or(QString())}, .blocksOf = {card->pageId}});
}

void WorkspaceProvider::deleteBoardColumn(const QString& columnId)
{
    const auto column = block(columnId);
    if (!column)
        return;
    Recording recording(*this, {QStringLiteral("컬럼 삭제")}, column->pageId);
    QList<BlockModel> cards;
    for (const QString& id : column->children)
        if (auto card = block(id); card && card->type == BlockType::boardCard && id != columnId)
            cards.append(*card);
    for (const BlockModel& card : cards)
        deleteCardAndContentPage(card.id, card.linkedPageId, column->pageId);
    if (PageModel* page = editPage(column->pageId))
        page->blockIds.removeAll(columnId);
    removeBlock(columnId);
    commit({.blocksOf = {column->pageId}});
}

void WorkspaceProvider::updateBoardCardTitle(const QString& cardId, const QString& title)
{
    const auto card = block(cardId);
    if (!card || card->text == title)
        return;
    Recording recording(*this, {QStringLiteral("카드 제목 변경"), QStringLiteral("card:") + cardId}, card->pageId);
    storeBlock(card->copyWith({.text = title}, now()));
    if (card->linkedPageId && isCardContentPage(*card->linkedPageId, card->pageId)) {
        if (PageModel* content = editPage(*card->linkedPageId)) {
            content->title = title;
            content->updatedAt = now();
        }
    }
    commit({.pages = {card->linkedPageId.value_or(QString())}, .blocksOf = {card->pageId}});
}

void WorkspaceProvider::updateBoardCardEmoji(const QString& cardId, const QString& emoji)
{
    const auto card = block(cardId);
    if (!card)
        return;
    Recording recording(*this, {QStringLiteral("카드 아이콘 변경")}, card->pageId);
    storeBlock(card->copyWith({.emoji = emoji}, now()));
    commit({.blocksOf = {card->pageId}});
}

} // namespace ondrel
