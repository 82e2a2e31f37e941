#include "markdown_import.h"

#include "../operations/block_operations.h"
#include "../operations/workspace_edit.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace ondrel {

namespace {

void collectIds(const ReadPage& page, QHash<const ReadPage*, QString>& ids, QHash<QString, QString>& byPath,
                LocalDateTime now)
{
    const QString id = PageModel::create(page.title, PageType::note, now).id;
    ids.insert(&page, id);
    if (!page.sourcePath.isEmpty())
        byPath.insert(page.sourcePath, id);
    for (const ReadPage& child : page.children)
        collectIds(child, ids, byPath, now);
}

// The imported page a link names: a relative path to one of the imported files, percent-encoded or not.
std::optional<QString> linkedPage(const ReadPage& page, const QString& target, const QHash<QString, QString>& byPath)
{
    if (page.sourcePath.isEmpty() || target.isEmpty() || target.contains(QLatin1String("://")) ||
        target.startsWith(QLatin1String("mailto:")))
        return std::nullopt;
    QString path = target.section(u'#', 0, 0);
    const QDir dir = QFileInfo(page.sourcePath).absoluteDir();
    for (const QString& candidate : {path, QUrl::fromPercentEncoding(path.toUtf8())}) {
        const auto it = byPath.constFind(QDir::cleanPath(dir.absoluteFilePath(candidate)));
        if (it != byPath.constEnd())
            return *it;
    }
    return std::nullopt;
}

void addPage(WorkspaceEdit& edit, const ReadPage& read, const std::optional<QString>& parentId,
             const QHash<const ReadPage*, QString>& ids, const QHash<QString, QString>& byPath)
{
    PageModel page = PageModel::create(read.title, PageType::note, edit.now());
    page.id = ids.value(&read);
    page.icon = PageIcon::emoji(QStringLiteral("📄"));
    page.parentId = parentId;
    for (const ReadBlock& r : read.blocks) {
        BlockModel block = blockFromRead(r, page.id, edit.now());
        if (r.linkTarget && block.type == BlockType::text)
            if (const auto linked = linkedPage(read, *r.linkTarget, byPath)) {
                block.type = BlockType::pageLink;
                block.text = r.linkText;
                block.linkedPageId = linked;
            }
        page.blockIds.append(block.id);
        edit.storeBlock(block);
    }
    for (const ReadPage& child : read.children)
        page.children.append(ids.value(&child));
    edit.putPage(page);
    for (const ReadPage& child : read.children)
        addPage(edit, child, page.id, ids, byPath);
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
    QHash<const ReadPage*, QString> ids;
    QHash<QString, QString> byPath;
    collectIds(page, ids, byPath, edit.now());
    const QString topId = ids.value(&page);
    edit.describe({QStringLiteral("Markdown 가져오기")}, topId);
    PageModel* parent = parentId.isEmpty() ? nullptr : edit.editPage(parentId);
    if (parent)
        parent->children.append(topId);
    else
        edit.rootPageIds().append(topId);
    addPage(edit, page, parent ? std::optional(parentId) : std::nullopt, ids, byPath);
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
    if (!edit.store().pages.contains(pageId))
        throw OperationError(QStringLiteral("Page not found: ") + pageId);
    const QByteArray utf8 = markdown.toUtf8();
    const std::vector<ReadBlock> read = readMarkdown(std::string_view(utf8.constData(), size_t(utf8.size())));
    if (read.empty())
        return {};
    edit.describe({QStringLiteral("붙여넣기")}, pageId);
    PageModel* page = edit.editPage(pageId);
    qsizetype at = afterBlockId.isEmpty() ? page->blockIds.size() : page->blockIds.indexOf(afterBlockId) + 1;
    if (at <= 0)
        at = page->blockIds.size();
    // An empty text block the caret stood in gives its place to what was pasted.
    if (const auto after = afterBlockId.isEmpty() ? std::nullopt : findBlock(edit.store(), afterBlockId);
        after && after->pageId == pageId && after->type == BlockType::text && after->text.isEmpty()) {
        --at;
        page->blockIds.removeAt(at);
        edit.removeBlock(afterBlockId);
        page = edit.editPage(pageId);
    }
    QStringList ids;
    for (const ReadBlock& r : read) {
        const BlockModel block = blockFromRead(r, pageId, edit.now());
        edit.storeBlock(block);
        ids << block.id;
    }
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
