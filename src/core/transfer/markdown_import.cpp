/*
 * Turns a page tree read from Markdown into new workspace pages and blocks inside one edit, and
 * turns pasted Markdown into blocks of an existing page. Import runs in two passes over the read
 * tree. First collectIds gives every read page its id, so links and cards can name pages that are
 * not stored yet. Then addPage stores each page, its blocks and its children, and hands board
 * pages to addBoard, which claims some child files as card content pages and calls back into
 * addPage for them.
 */
#include "markdown_import.h"

#include "../operations/block_operations.h"
#include "../operations/workspace_edit.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

namespace ondrel {

namespace {

// The ids handed out to the pages of one import, and the ways a link or a card finds them.
struct ImportIds
{
    // Keyed by the address of each read page, so the read tree must stay alive and unchanged until
    // the import is done.
    QHash<const ReadPage*, QString> ids;
    // A link matches only when its cleaned absolute path equals one of these source paths as
    // strings.
    QHash<QString, QString> byPath;
    QHash<QString, const ReadPage*> pages;
};

// A PageModel is made here only for its fresh id; every page of the tree gets one before any page
// is stored.
void collectIds(const ReadPage& page, ImportIds& to, LocalDateTime now)
{
    const QString id = PageModel::create(page.title, PageType::note, now).id;
    to.ids.insert(&page, id);
    to.pages.insert(id, &page);
    if (!page.sourcePath.isEmpty())
        to.byPath.insert(page.sourcePath, id);
    for (const ReadPage& child : page.children)
        collectIds(child, to, now);
}

// The imported page a link names: a relative path to one of the imported files, percent-encoded or not.
std::optional<QString> linkedPage(const ReadPage& page, const QString& target, const QHash<QString, QString>& byPath)
{
    // Web and mail links, and links from a page with no source file, never name an imported page.
    if (page.sourcePath.isEmpty() || target.isEmpty() || target.contains(QLatin1String("://")) ||
        target.startsWith(QLatin1String("mailto:")))
        return std::nullopt;
    // The fragment is dropped, so "주간.md#안건" looks up "주간.md".
    QString path = target.section(u'#', 0, 0);
    const QDir dir = QFileInfo(page.sourcePath).absoluteDir();
    // The raw path is tried first, then its decoded form, so "My%20Page.md" also finds a file
    // named "My Page.md".
    for (const QString& candidate : {path, QUrl::fromPercentEncoding(path.toUtf8())}) {
        const auto it = byPath.constFind(QDir::cleanPath(dir.absoluteFilePath(candidate)));
        if (it != byPath.constEnd())
            return *it;
    }
    return std::nullopt;
}

// Declared ahead because addBoard and addPage call each other.
void addPage(WorkspaceEdit& edit, const ReadPage& read, const std::optional<QString>& parentId, const ImportIds& ids,
             const std::optional<QString>& cardTitle = std::nullopt);

// A board's columns and cards; a card's content page is the file its link names among the board's
// own files, or a new empty page. Returns the board's files that became content pages.
QSet<const ReadPage*> addBoard(WorkspaceEdit& edit, PageModel& page, const ReadPage& read,
                               const std::vector<ReadColumn>& columns, const ImportIds& ids)
{
    // Only the board's direct child files can be claimed. With `taken`, if two cards link the same
    // file, only the first card gets it and the second gets a new empty page.
    QSet<const ReadPage*> own;
    for (const ReadPage& child : read.children)
        own.insert(&child);
    QSet<const ReadPage*> taken;
    std::vector<std::pair<const ReadPage*, PageModel>> contents;
    for (const ReadColumn& c : columns) {
        BlockModel column = BlockModel::create(page.id, BlockType::boardColumn, edit.now());
        column.text = c.name;
        for (const ReadCard& readCard : c.cards) {
            const ReadPage* content = nullptr;
            if (readCard.linkTarget)
                if (const auto id = linkedPage(read, *readCard.linkTarget, ids.byPath)) {
                    const ReadPage* r = ids.pages.value(*id);
                    if (own.contains(r) && !taken.contains(r)) {
                        content = r;
                        taken.insert(r);
                    }
                }
            // A page is made for every card. When a file was claimed, its id is swapped for the
            // one collectIds gave that file, so the card's link matches the page addPage later
            // stores.
            PageModel contentPage = PageModel::create(readCard.title, PageType::note, edit.now());
            if (content)
                contentPage.id = ids.ids.value(content);
            BlockModel card = BlockModel::create(page.id, BlockType::boardCard, edit.now());
            card.text = readCard.title;
            card.emoji = readCard.emoji;
            card.parentBlockId = column.id;
            card.linkedPageId = contentPage.id;
            edit.storeBlock(card);
            column.children.append(card.id);
            contents.emplace_back(content, std::move(contentPage));
        }
        edit.storeBlock(column);
        page.blockIds.append(column.id);
    }
    // Content pages are added with no parent, so they stay outside the tree. Each claimed file
    // takes its card's title, not its own.
    for (auto& [content, contentPage] : contents) {
        if (content)
            addPage(edit, *content, std::nullopt, ids, contentPage.title);
        else
            edit.putPage(contentPage);
    }
    return taken;
}

void addPage(WorkspaceEdit& edit, const ReadPage& read, const std::optional<QString>& parentId, const ImportIds& ids,
             const std::optional<QString>& cardTitle)
{
    // The id comes from collectIds, so links resolved before this page existed point at it.
    PageModel page = PageModel::create(cardTitle.value_or(read.title), PageType::note, edit.now());
    page.id = ids.ids.value(&read);
    // A card's content page is outside the tree and, as the board makes one, has no icon.
    if (!cardTitle)
        page.icon = PageIcon::emoji(QStringLiteral("📄"));
    page.parentId = parentId;
    if (read.icon)
        page.icon = PageIcon::emoji(*read.icon);
    QSet<const ReadPage*> contents;
    // A card's content page is never read as a board.
    if (const auto columns = cardTitle ? std::nullopt : readBoard(read.blocks)) {
        page.pageType = PageType::board;
        if (!read.icon)
            page.icon = PageIcon::emoji(QStringLiteral("📋"));
        contents = addBoard(edit, page, read, *columns, ids);
    } else {
        for (const ReadBlock& r : read.blocks) {
            BlockModel block = blockFromRead(r, page.id, edit.now());
            // Only a text block that is nothing but one link to an imported file becomes a page
            // link; any text before the link keeps it as text.
            if (r.linkTarget && r.linkLead.trimmed().isEmpty() && block.type == BlockType::text)
                if (const auto linked = linkedPage(read, *r.linkTarget, ids.byPath)) {
                    block.type = BlockType::pageLink;
                    block.text = r.linkText;
                    block.linkedPageId = linked;
                }
            page.blockIds.append(block.id);
            edit.storeBlock(block);
        }
    }
    // Children claimed as card content pages are neither listed nor added under this page, because
    // addBoard has already added them.
    for (const ReadPage& child : read.children)
        if (!contents.contains(&child))
            page.children.append(ids.ids.value(&child));
    edit.putPage(page);
    for (const ReadPage& child : read.children)
        if (!contents.contains(&child))
            addPage(edit, child, page.id, ids);
}

} // namespace

BlockModel blockFromRead(const ReadBlock& read, const QString& pageId, LocalDateTime now)
{
    BlockModel block = BlockModel::create(pageId, read.type, now);
    block.text = read.text;
    block.checked = read.checked;
    if (read.type == BlockType::code)
        block.language = read.language;
    if (read.type == BlockType::callout)
        block.emoji = read.emoji;
    if (read.type == BlockType::image)
        block.imageUrl = read.imageUrl;
    return block;
}

QString importMarkdownPages(WorkspaceEdit& edit, const ReadPage& page, const QString& parentId)
{
    ImportIds ids;
    collectIds(page, ids, edit.now());
    const QString topId = ids.ids.value(&page);
    edit.describe({QStringLiteral("Markdown 가져오기")}, topId);
    // With no parent found, the top page goes to the root list, and no parent id is passed on to
    // addPage.
    PageModel* parent = parentId.isEmpty() ? nullptr : edit.editPage(parentId);
    if (parent)
        parent->children.append(topId);
    else
        edit.rootPageIds().append(topId);
    addPage(edit, page, parent ? std::optional(parentId) : std::nullopt, ids);
    edit.show(topId);
    return topId;
}

QString importMarkdownPages(WorkspaceProvider& provider, const ReadPage& page, const QString& parentId)
{
    return runEdit(provider, [&](WorkspaceEdit& edit) { return importMarkdownPages(edit, page, parentId); });
}

QStringList insertMarkdownBlocks(WorkspaceEdit& edit, const QString& pageId, const QString& afterBlockId,
                                 const QString& markdown)
{
    // Throws before describe, so a missing page records no step.
    if (!edit.store().pages.contains(pageId))
        throw OperationError(QStringLiteral("Page not found: ") + pageId);
    const QByteArray utf8 = markdown.toUtf8();
    const std::vector<ReadBlock> read = readMarkdown(std::string_view(utf8.constData(), size_t(utf8.size())));
    // A paste that reads as no blocks describes no step and returns an empty list.
    if (read.empty())
        return {};
    edit.describe({QStringLiteral("붙여넣기")}, pageId);
    PageModel* page = edit.editPage(pageId);
    // `at` is the index just after `afterBlockId`. An id not on the page gives indexOf -1, so `at`
    // is 0, and the blocks go at the end. For example, with blocks [a, b, c] and `afterBlockId` b,
    // `at` is 2.
    qsizetype at = afterBlockId.isEmpty() ? page->blockIds.size() : page->blockIds.indexOf(afterBlockId) + 1;
    if (at <= 0)
        at = page->blockIds.size();
    // An empty text block the caret stood in gives its place to what was pasted.
    if (const auto after = afterBlockId.isEmpty() ? std::nullopt : findBlock(edit.store(), afterBlockId);
        after && after->pageId == pageId && after->type == BlockType::text && after->text.isEmpty()) {
        // With [a, e, c] and an empty text block e, `at` goes from 2 to 1, e is removed, and the
        // pasted blocks start at index 1.
        --at;
        page->blockIds.removeAt(at);
        edit.removeBlock(afterBlockId);
        // The page is fetched again after removeBlock, so the insert below works on the page as
        // the edit now holds it.
        page = edit.editPage(pageId);
    }
    QStringList ids;
    for (const ReadBlock& r : read) {
        const BlockModel block = blockFromRead(r, pageId, edit.now());
        edit.storeBlock(block);
        ids << block.id;
    }
    // Inserting at `at + i` keeps the pasted blocks in the order they were read.
    for (qsizetype i = 0; i < ids.size(); ++i)
        page->blockIds.insert(at + i, ids[i]);
    return ids;
}

QStringList insertMarkdownBlocks(WorkspaceProvider& provider, const QString& pageId, const QString& afterBlockId,
                                 const QString& markdown)
{
    return runEdit(provider,
                   [&](WorkspaceEdit& edit) { return insertMarkdownBlocks(edit, pageId, afterBlockId, markdown); });
}

} // namespace ondrel
