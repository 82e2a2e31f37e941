/*
 * Builds and reshapes the workspace's page tree: new pages with their starting blocks, the root,
 * favorite, archived and recent lists, trash and restore, permanent deletion, and title, icon and
 * favorite edits. Mutators open a Recording with a label and subject page, change existing pages
 * only through editPage, call keepRootPageIds() before touching rootPageIds, and finish with
 * commit() naming what changed; the list queries only read m_store.
 */
#include "workspace_provider.h"

#include <QSet>

#include <algorithm>

namespace ondrel {

namespace {

// Notes, like any value the switch does not name, get the plain page emoji.
QString iconFor(PageType type)
{
    switch (type) {
    case PageType::board: return QStringLiteral("📋");
    case PageType::erd: return QStringLiteral("🗃️");
    case PageType::design: return QStringLiteral("🎨");
    case PageType::note: break;
    }
    return QStringLiteral("📄");
}

} // namespace

// The page and its blocks are built before the page is put in the store. A null parent id, or one
// editPage finds no page for, makes it a top-level page after the existing roots; either way it
// becomes current and the calendar view closes.
PageModel WorkspaceProvider::createPage(PageType type, const QString& parentId)
{
    PageModel page = PageModel::create(QStringLiteral("제목 없음"), type, now());
    page.icon = PageIcon::emoji(iconFor(type));
    Recording recording(*this, {QStringLiteral("페이지 만들기")}, page.id);
    PageModel* parent = parentId.isNull() ? nullptr : editPage(parentId);
    if (parent)
        page.parentId = parentId;

    auto addBlock = [&](BlockType blockType, const QString& text) {
        BlockModel block = BlockModel::create(page.id, blockType, now());
        block.text = text;
        page.blockIds.append(block.id);
        storeBlock(block);
    };
    // A board starts with three columns in this order, ERD and design pages with one empty canvas
    // each, and a note with no blocks.
    switch (type) {
    case PageType::board:
        for (const QString& title : {QStringLiteral("할 일"), QStringLiteral("진행 중"), QStringLiteral("완료")})
            addBlock(BlockType::boardColumn, title);
        break;
    case PageType::erd: addBlock(BlockType::erdCanvas, QString()); break;
    case PageType::design: addBlock(BlockType::designCanvas, QString()); break;
    case PageType::note: break;
    }

    if (parent) {
        parent->children.append(page.id);
    } else {
        keepRootPageIds();
        m_store.rootPageIds.append(page.id);
    }
    putPage(page);
    m_showCalendar = false;
    m_currentPageId = page.id;
    commit({.tree = true});
    return page;
}

// In rootPageIds order, skipping ids with no stored page and archived pages.
QList<PageModel> WorkspaceProvider::rootPages() const
{
    QList<PageModel> out;
    for (const QString& id : m_store.rootPageIds)
        if (const PageModel* p = m_store.pages.find(id); p && !p->isArchived)
            out.append(*p);
    return out;
}

QList<PageModel> WorkspaceProvider::favoritePages() const
{
    QList<PageModel> out;
    for (const auto& [id, p] : m_store.pages)
        if (p.isFavorite && !p.isArchived)
            out.append(p);
    return out;
}

// Every archived page, not only subtree roots: archiveTree flags each descendant, so a trashed
// page and its children all show here.
QList<PageModel> WorkspaceProvider::archivedPages() const
{
    QList<PageModel> out;
    for (const auto& [id, p] : m_store.pages)
        if (p.isArchived)
            out.append(p);
    return out;
}

// Unarchived pages that were ever visited, newest first, with stable_sort keeping store order on
// ties; of nine visited pages, the six most recent are returned.
QList<PageModel> WorkspaceProvider::getRecentPagesList() const
{
    QList<PageModel> out;
    for (const auto& [id, p] : m_store.pages)
        if (!p.isArchived && p.lastVisitedAt)
            out.append(p);
    std::stable_sort(out.begin(), out.end(),
                     [](const PageModel& a, const PageModel& b) { return *a.lastVisitedAt > *b.lastVisitedAt; });
    if (out.size() > 6)
        out.resize(6);
    return out;
}

void WorkspaceProvider::archiveTree(const QString& pageId)
{
    // Depth first, in children order; the visited set keeps a looped tree from a bad file finite.
    QSet<QString> archived;
    QStringList stack{pageId};
    while (!stack.isEmpty()) {
        const QString id = stack.takeLast();
        if (archived.contains(id))
            continue;
        PageModel* page = editPage(id);
        if (!page)
            continue;
        archived.insert(id);
        page->isArchived = true;
        // Children go on the stack in reverse so the first is popped next: for children A and B
        // the order is the page, A and its subtree, then B.
        for (auto it = page->children.crbegin(); it != page->children.crend(); ++it)
            stack.append(*it);
    }
    // If the current page was trashed, the first root still shown becomes current, or none if
    // every root is archived. Committing is left to the caller.
    if (archived.contains(m_currentPageId)) {
        m_currentPageId = QString();
        for (const QString& id : m_store.rootPageIds) {
            if (const PageModel* root = m_store.pages.find(id); root && !root->isArchived) {
                m_currentPageId = id;
                break;
            }
        }
    }
}

void WorkspaceProvider::archivePage(const QString& pageId)
{
    if (!m_store.pages.contains(pageId))
        return;
    Recording recording(*this, {QStringLiteral("휴지통으로 이동")}, pageId);
    archiveTree(pageId);
    commit({.tree = true});
}

void WorkspaceProvider::restorePage(const QString& pageId)
{
    Recording recording(*this, {QStringLiteral("페이지 복원")}, pageId);
    PageModel* page = editPage(pageId);
    if (!page)
        return;
    // Only this page comes back; its descendants keep their archived flag.
    page->isArchived = false;
    // A page is only reachable under a parent that is shown: one that was deleted or is still in
    // the trash would hide it, so it comes back at the top level instead.
    if (page->parentId) {
        PageModel* parent = m_store.pages.find(*page->parentId);
        if (!parent || parent->isArchived) {
            if (parent && parent->children.contains(pageId))
                editPage(*page->parentId)->children.removeAll(pageId);
            page->parentId.reset();
        }
    }
    if (!page->parentId && !m_store.rootPageIds.contains(pageId)) {
        keepRootPageIds();
        m_store.rootPageIds.append(pageId);
    }
    commit({.tree = true});
}

void WorkspaceProvider::deletePermanently(const QString& pageId)
{
    const PageModel* found = m_store.pages.find(pageId);
    if (!found)
        return;
    Recording recording(*this, {QStringLiteral("영구 삭제")}, pageId);
    // Copied first: deleting a card's content page may remove this very page (a card linked to its
    // own board), so the record is not touched again after the blocks go.
    const QStringList blockIds = found->blockIds;
    const std::optional<QString> parentId = found->parentId;
    // Children that outlive their parent (restored earlier, or still in the trash) move to the top
    // level, so none of them becomes unreachable.
    const QStringList orphans = found->children;

    // Only ids, types and links are needed here, so a block that cannot be read goes with its page.
    for (const QString& id : blockIds) {
        const StoredBlock* stored = m_store.blocks.find(id);
        if (!stored)
            continue;
        // Cards in a board column go with their linked content pages, passing this page's id; a
        // column listing its own id, or a child that is not a card, is skipped.
        if (storedBlockType(stored->json()) == BlockType::boardColumn) {
            for (const QString& cardId : storedStringList(stored->json(), "children")) {
                const StoredBlock* card = m_store.blocks.find(cardId);
                if (card && cardId != id && storedBlockType(card->json()) == BlockType::boardCard)
                    deleteCardAndContentPage(cardId, storedString(card->json(), "linkedPageId"), pageId);
            }
        }
        removeBlock(id);
    }
    if (m_store.rootPageIds.contains(pageId)) {
        keepRootPageIds();
        m_store.rootPageIds.removeAll(pageId);
    }
    if (parentId)
        if (PageModel* parent = editPage(*parentId))
            parent->children.removeAll(pageId);
    removePage(pageId);
    for (const QString& childId : orphans) {
        const PageModel* child = m_store.pages.find(childId);
        // Only children still pointing at this page move: one that is gone or was reparented since
        // it was listed is left alone. An archived orphan becomes an archived root, which
        // rootPages() hides.
        if (!child || child->parentId != pageId)
            continue;
        editPage(childId)->parentId.reset();
        if (!m_store.rootPageIds.contains(childId)) {
            keepRootPageIds();
            m_store.rootPageIds.append(childId);
        }
    }
    commit({.tree = true});
}

void WorkspaceProvider::toggleFavorite(const QString& pageId)
{
    const PageModel* found = m_store.pages.find(pageId);
    if (!found)
        return;
    Recording recording(*this, {found->isFavorite ? QStringLiteral("즐겨찾기 해제") : QStringLiteral("즐겨찾기 추가")},
                        pageId);
    PageModel* page = editPage(pageId);
    page->isFavorite = !page->isFavorite;
    commit({.tree = true, .pages = {pageId}});
}

void WorkspaceProvider::updatePageTitle(const QString& pageId, const QString& title)
{
    const PageModel* found = m_store.pages.find(pageId);
    if (!found || found->title == title)
        return;
    // This Recording carries a second string built from the page id, so successive title edits to
    // one page share it and edits to other pages do not.
    Recording recording(*this, {QStringLiteral("제목 입력"), QStringLiteral("title:") + pageId}, pageId);
    PageModel* page = editPage(pageId);
    page->title = title;
    page->updatedAt = now();
    commit({.pages = {pageId}});
}

void WorkspaceProvider::updatePageIcon(const QString& pageId, const QString& emoji)
{
    Recording recording(*this, {QStringLiteral("아이콘 변경")}, pageId);
    PageModel* page = editPage(pageId);
    if (!page)
        return;
    // Unlike the title, the icon is written and stamped even when it is unchanged.
    page->icon = PageIcon::emoji(emoji);
    page->updatedAt = now();
    commit({.pages = {pageId}});
}

} // namespace ondrel
