#include "page_operations.h"

#include "board_operations.h"

#include <QSet>

#include <algorithm>

namespace ondrel {

namespace {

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

void archiveTree(WorkspaceEdit& edit, const QString& pageId)
{
    // Depth first, in children order; the visited set keeps a looped tree from a bad file finite.
    QSet<QString> archived;
    QStringList stack{pageId};
    while (!stack.isEmpty()) {
        const QString id = stack.takeLast();
        if (archived.contains(id))
            continue;
        PageModel* page = edit.editPage(id);
        if (!page)
            continue;
        archived.insert(id);
        page->isArchived = true;
        for (auto it = page->children.crbegin(); it != page->children.crend(); ++it)
            stack.append(*it);
    }
    if (archived.contains(edit.currentPageId())) {
        QString shown;
        for (const QString& id : edit.store().rootPageIds) {
            if (const PageModel* root = edit.store().pages.find(id); root && !root->isArchived) {
                shown = id;
                break;
            }
        }
        edit.show(shown);
    }
}

// Whether a card of some board links to the page. Looked for only for pages outside the tree, the
// only ones a card's content page can be.
bool linkedByCard(const WorkspaceStore& store, const QString& pageId)
{
    for (const auto& [id, stored] : store.blocks)
        if (stored.type() == BlockType::boardCard &&
            stored.read([](const Json& o) { return storedString(o, "linkedPageId"); }) == pageId)
            return true;
    return false;
}

// A page hangs in the tree when it is a root page or lists a parent.
bool inTree(const WorkspaceStore& store, const PageModel& page)
{
    return page.parentId || store.rootPageIds.contains(page.id);
}

} // namespace

PageModel createPage(WorkspaceEdit& edit, PageType type, const QString& parentId)
{
    PageModel page = PageModel::create(QStringLiteral("제목 없음"), type, edit.now());
    page.icon = PageIcon::emoji(iconFor(type));
    edit.describe({QStringLiteral("페이지 만들기")}, page.id);
    PageModel* parent = parentId.isNull() ? nullptr : edit.editPage(parentId);
    if (parent)
        page.parentId = parentId;

    auto addBlock = [&](BlockType blockType, const QString& text) {
        BlockModel block = BlockModel::create(page.id, blockType, edit.now());
        block.text = text;
        page.blockIds.append(block.id);
        edit.storeBlock(block);
    };
    switch (type) {
    case PageType::board:
        for (const QString& title : {QStringLiteral("할 일"), QStringLiteral("진행 중"), QStringLiteral("완료")})
            addBlock(BlockType::boardColumn, title);
        break;
    case PageType::erd: addBlock(BlockType::erdCanvas, QString()); break;
    case PageType::design: addBlock(BlockType::designCanvas, QString()); break;
    case PageType::note: break;
    }

    if (parent)
        parent->children.append(page.id);
    else
        edit.rootPageIds().append(page.id);
    edit.putPage(page);
    edit.show(page.id);
    return page;
}

void archivePage(WorkspaceEdit& edit, const QString& pageId)
{
    if (!edit.store().pages.contains(pageId))
        return;
    edit.describe({QStringLiteral("휴지통으로 이동")}, pageId);
    archiveTree(edit, pageId);
}

void restorePage(WorkspaceEdit& edit, const QString& pageId)
{
    edit.describe({QStringLiteral("페이지 복원")}, pageId);
    PageModel* page = edit.editPage(pageId);
    if (!page)
        return;
    page->isArchived = false;
    // A page is only reachable under a parent that is shown: one that was deleted or is still in
    // the trash would hide it, so it comes back at the top level instead.
    if (page->parentId) {
        const PageModel* parent = edit.store().pages.find(*page->parentId);
        if (!parent || parent->isArchived) {
            if (parent && parent->children.contains(pageId))
                edit.editPage(*page->parentId)->children.removeAll(pageId);
            page->parentId.reset();
        }
    }
    if (!page->parentId && !edit.store().rootPageIds.contains(pageId))
        edit.rootPageIds().append(pageId);
}

void deletePermanently(WorkspaceEdit& edit, const QString& pageId)
{
    const PageModel* found = edit.store().pages.find(pageId);
    if (!found)
        return;
    edit.describe({QStringLiteral("영구 삭제")}, pageId);
    // Copied first: deleting a card's content page may remove this very page (a card linked to its
    // own board), so the record is not touched again after the blocks go.
    const QStringList blockIds = found->blockIds;
    const std::optional<QString> parentId = found->parentId;
    // Children that outlive their parent (restored earlier, or still in the trash) move to the top
    // level, so none of them becomes unreachable.
    const QStringList orphans = found->children;

    // Only ids, types and links are needed here, so a block that cannot be read goes with its page.
    for (const QString& id : blockIds) {
        const StoredBlock* stored = edit.store().blocks.find(id);
        if (!stored)
            continue;
        if (stored->type() == BlockType::boardColumn) {
            for (const QString& cardId : storedStringList(stored->json(), "children")) {
                const StoredBlock* card = edit.store().blocks.find(cardId);
                if (card && cardId != id && card->type() == BlockType::boardCard)
                    deleteCardAndContentPage(edit, cardId, storedString(card->json(), "linkedPageId"), pageId);
            }
        }
        edit.removeBlock(id);
    }
    if (edit.store().rootPageIds.contains(pageId))
        edit.rootPageIds().removeAll(pageId);
    if (parentId)
        if (PageModel* parent = edit.editPage(*parentId))
            parent->children.removeAll(pageId);
    edit.removePage(pageId);
    for (const QString& childId : orphans) {
        const PageModel* child = edit.store().pages.find(childId);
        if (!child || child->parentId != pageId)
            continue;
        edit.editPage(childId)->parentId.reset();
        if (!edit.store().rootPageIds.contains(childId))
            edit.rootPageIds().append(childId);
    }
}

void toggleFavorite(WorkspaceEdit& edit, const QString& pageId)
{
    const PageModel* found = edit.store().pages.find(pageId);
    if (!found)
        return;
    edit.describe({found->isFavorite ? QStringLiteral("즐겨찾기 해제") : QStringLiteral("즐겨찾기 추가")}, pageId);
    PageModel* page = edit.editPage(pageId);
    page->isFavorite = !page->isFavorite;
}

void updatePageTitle(WorkspaceEdit& edit, const QString& pageId, const QString& title)
{
    const PageModel* found = edit.store().pages.find(pageId);
    if (!found || found->title == title)
        return;
    edit.describe({QStringLiteral("제목 입력"), QStringLiteral("title:") + pageId}, pageId);
    PageModel* page = edit.editPage(pageId);
    page->title = title;
    page->updatedAt = edit.now();
}

void updatePageIcon(WorkspaceEdit& edit, const QString& pageId, const QString& emoji)
{
    edit.describe({QStringLiteral("아이콘 변경")}, pageId);
    PageModel* page = edit.editPage(pageId);
    if (!page)
        return;
    page->icon = PageIcon::emoji(emoji);
    page->updatedAt = edit.now();
}

std::optional<QString> pageMoveRefusal(const WorkspaceStore& store, const QString& pageId, const QString& newParentId)
{
    const PageModel* page = store.pages.find(pageId);
    if (!page)
        return QStringLiteral("옮길 페이지를 찾을 수 없습니다.");
    if (page->isArchived)
        return QStringLiteral("휴지통에 있는 페이지는 옮길 수 없습니다.");
    if (!inTree(store, *page) && linkedByCard(store, pageId))
        return QStringLiteral("카드의 내용 페이지는 옮길 수 없습니다.");
    if (newParentId.isNull())
        return std::nullopt;
    if (newParentId == pageId)
        return QStringLiteral("페이지를 자기 자신 안으로 옮길 수 없습니다.");
    const PageModel* target = store.pages.find(newParentId);
    if (!target)
        return QStringLiteral("옮겨 갈 페이지를 찾을 수 없습니다.");
    // Up from the new parent to the top: the page itself on the way means the new parent is one of its
    // descendants; a page in the trash hides all below it. The top must be a root page, else the new
    // parent is outside the tree (a card's page, or a bad file's loop or missing parent).
    QSet<QString> seen;
    for (const PageModel* at = target;;) {
        if (at->id == pageId)
            return QStringLiteral("페이지를 자신의 하위 페이지 안으로 옮길 수 없습니다.");
        if (at->isArchived)
            return QStringLiteral("휴지통에 있는 페이지 안으로는 옮길 수 없습니다.");
        seen.insert(at->id);
        const PageModel* up = at->parentId && !seen.contains(*at->parentId) ? store.pages.find(*at->parentId) : nullptr;
        if (up) {
            at = up;
            continue;
        }
        if (store.rootPageIds.contains(at->id))
            break;
        return linkedByCard(store, at->id) ? QStringLiteral("카드의 내용 페이지 안으로는 옮길 수 없습니다.")
                                           : QStringLiteral("페이지 트리에 없는 페이지 안으로는 옮길 수 없습니다.");
    }
    return std::nullopt;
}

std::optional<QString> movePage(WorkspaceEdit& edit, const QString& pageId, const QString& newParentId, int index)
{
    const WorkspaceStore& store = edit.store();
    if (auto refusal = pageMoveRefusal(store, pageId, newParentId))
        return refusal;
    const PageModel* page = store.pages.find(pageId);
    const std::optional<QString> oldParentId = page->parentId;
    const std::optional<QString> parentId = newParentId.isNull() ? std::nullopt : std::optional(newParentId);
    const QStringList& list = parentId ? store.pages.find(*parentId)->children : store.rootPageIds;
    QStringList placed = list;
    placed.removeAll(pageId);
    placed.insert(index < 0 || index > placed.size() ? placed.size() : index, pageId);
    // Where it stands already: no change and no step. (A bad file may list a child among the root
    // pages too; a move tidies that up.)
    const bool strayRoot = oldParentId && store.rootPageIds.contains(pageId);
    if (oldParentId == parentId && placed == list && !strayRoot)
        return std::nullopt;

    edit.describe({QStringLiteral("페이지 이동")}, pageId);
    edit.markMoved(pageId);
    if (store.rootPageIds.contains(pageId))
        edit.rootPageIds().removeAll(pageId);
    if (oldParentId && oldParentId != parentId)
        if (const PageModel* old = store.pages.find(*oldParentId); old && old->children.contains(pageId))
            edit.editPage(*oldParentId)->children.removeAll(pageId);
    if (parentId)
        edit.editPage(*parentId)->children = placed;
    else
        edit.rootPageIds() = placed;
    if (oldParentId != parentId)
        edit.editPage(pageId)->parentId = parentId;
    return std::nullopt;
}

PageModel createPage(WorkspaceProvider& provider, PageType type, const QString& parentId)
{
    return runEdit(provider, [&](WorkspaceEdit& edit) { return createPage(edit, type, parentId); });
}

void archivePage(WorkspaceProvider& provider, const QString& pageId)
{
    runEdit(provider, [&](WorkspaceEdit& edit) { archivePage(edit, pageId); });
}

void restorePage(WorkspaceProvider& provider, const QString& pageId)
{
    runEdit(provider, [&](WorkspaceEdit& edit) { restorePage(edit, pageId); });
}

void deletePermanently(WorkspaceProvider& provider, const QString& pageId)
{
    runEdit(provider, [&](WorkspaceEdit& edit) { deletePermanently(edit, pageId); });
}

void toggleFavorite(WorkspaceProvider& provider, const QString& pageId)
{
    runEdit(provider, [&](WorkspaceEdit& edit) { toggleFavorite(edit, pageId); });
}

void updatePageTitle(WorkspaceProvider& provider, const QString& pageId, const QString& title)
{
    runEdit(provider, [&](WorkspaceEdit& edit) { updatePageTitle(edit, pageId, title); });
}

void updatePageIcon(WorkspaceProvider& provider, const QString& pageId, const QString& emoji)
{
    runEdit(provider, [&](WorkspaceEdit& edit) { updatePageIcon(edit, pageId, emoji); });
}

std::optional<QString> movePage(WorkspaceProvider& provider, const QString& pageId, const QString& newParentId,
                                int index)
{
    return runEdit(provider, [&](WorkspaceEdit& edit) { return movePage(edit, pageId, newParentId, index); });
}

QList<PageModel> rootPages(const WorkspaceStore& store)
{
    QList<PageModel> out;
    for (const QString& id : store.rootPageIds)
        if (const PageModel* p = store.pages.find(id); p && !p->isArchived)
            out.append(*p);
    return out;
}

QList<PageModel> favoritePages(const WorkspaceStore& store)
{
    QList<PageModel> out;
    for (const auto& [id, p] : store.pages)
        if (p.isFavorite && !p.isArchived)
            out.append(p);
    return out;
}

QList<PageModel> archivedPages(const WorkspaceStore& store)
{
    QList<PageModel> out;
    for (const auto& [id, p] : store.pages)
        if (p.isArchived)
            out.append(p);
    return out;
}

QList<PageModel> getRecentPagesList(const WorkspaceStore& store)
{
    QList<PageModel> out;
    for (const auto& [id, p] : store.pages)
        if (!p.isArchived && p.lastVisitedAt)
            out.append(p);
    std::stable_sort(out.begin(), out.end(),
                     [](const PageModel& a, const PageModel& b) { return *a.lastVisitedAt > *b.lastVisitedAt; });
    if (out.size() > 6)
        out.resize(6);
    return out;
}

} // namespace ondrel
