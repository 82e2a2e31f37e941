#include "markdown_export.h"

#include "markdown_names.h"
#include "markdown_writer.h"

#include <QDir>
#include <QFileInfo>

namespace ondrel {

namespace {

// Beyond this the tree of a damaged file loops or runs away; deeper pages are left out.
constexpr int kMaxTreeDepth = 64;
constexpr size_t kFlushBytes = 256 * 1024;

QString folderOf(const QString& relativePath)
{
    const qsizetype slash = relativePath.lastIndexOf(u'/');
    return slash < 0 ? QString() : relativePath.left(slash + 1);
}

std::optional<BlockModel> decodedBlock(const StoredBlock& stored)
{
    try {
        // Decoded for the call only: the store's cached record would stay in memory for every block.
        return stored.read([](const Json& object) { return BlockModel::fromJson(object); });
    } catch (const DocumentError&) {
        return std::nullopt; // a block that cannot be read is left out, as the editor leaves it out
    }
}

} // namespace

MarkdownExport::MarkdownExport(const WorkspaceStore& store, const QString& pageId, const QString& folder)
    : m_folder(QDir::cleanPath(folder))
{
    StemPicker names;
    for (const QFileInfo& e : QDir(m_folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        names.reserve(e.fileName());
        if (e.fileName().endsWith(QLatin1String(".md"), Qt::CaseInsensitive))
            names.reserve(e.fileName().chopped(3));
    }
    if (!pageId.isEmpty()) {
        plan(store, pageId, QString(), names, 0);
    } else {
        for (const QString& id : store.rootPageIds)
            plan(store, id, QString(), names, 0);
    }
}

MarkdownExport::~MarkdownExport() = default;

void MarkdownExport::plan(const WorkspaceStore& store, const QString& pageId, const QString& dir, StemPicker& names,
                          int depth)
{
    const PageModel* page = store.pages.find(pageId);
    if (!page || page->isArchived || depth > kMaxTreeDepth || m_planIndex.contains(pageId))
        return;
    const QString stem = names.pick(page->title);
    m_planIndex.insert(pageId, qsizetype(m_plan.size()));
    m_plan.push_back({pageId, dir + stem + QStringLiteral(".md")});
    m_blocksTotal += page->blockIds.size();

    QStringList inside;
    for (const QString& child : page->children)
        inside << child;
    if (page->pageType == PageType::board) {
        for (const QString& columnId : page->blockIds) {
            const StoredBlock* column = store.blocks.find(columnId);
            if (!column || column->type() != BlockType::boardColumn)
                continue;
            for (const QString& cardId : column->read([](const Json& o) { return storedStringList(o, "children"); })) {
                ++m_blocksTotal;
                if (const StoredBlock* card = store.blocks.find(cardId))
                    if (auto linked = card->read([](const Json& o) { return storedString(o, "linkedPageId"); }))
                        inside << *linked;
            }
        }
    }
    if (inside.isEmpty())
        return;
    const QString subfolder = dir + stem + u'/';
    StemPicker childNames;
    for (const QFileInfo& e :
         QDir(m_folder + u'/' + subfolder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        childNames.reserve(e.fileName());
        if (e.fileName().endsWith(QLatin1String(".md"), Qt::CaseInsensitive))
            childNames.reserve(e.fileName().chopped(3));
    }
    for (const QString& child : inside)
        plan(store, child, subfolder, childNames, depth + 1);
}

QString MarkdownExport::firstFile() const
{
    return m_plan.empty() ? QString() : m_folder + u'/' + m_plan.front().relativePath;
}

std::optional<QString> MarkdownExport::linkFrom(const QString& fromPath, const QString& pageId) const
{
    const auto it = m_planIndex.constFind(pageId);
    if (it == m_planIndex.constEnd())
        return std::nullopt;
    const QDir from(m_folder + u'/' + folderOf(fromPath));
    return from.relativeFilePath(m_folder + u'/' + m_plan[size_t(*it)].relativePath);
}

bool MarkdownExport::openNext(const WorkspaceStore& store)
{
    while (m_next < m_plan.size()) {
        const Planned& next = m_plan[m_next++];
        const PageModel* page = store.pages.find(next.pageId);
        if (!page || page->isArchived)
            continue;
        const QString path = m_folder + u'/' + next.relativePath;
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            m_error = QStringLiteral("폴더를 만들 수 없습니다: %1").arg(QFileInfo(path).absolutePath());
            return false;
        }
        m_file = std::make_unique<QFile>(path);
        // NewOnly: a file that appeared since the plan is never written over.
        if (!m_file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_error = QStringLiteral("파일을 쓸 수 없습니다: %1 (%2)").arg(path, m_file->errorString());
            m_file.reset();
            return false;
        }
        m_currentPath = next.relativePath;
        m_pendingBlocks = page->blockIds;
        m_pendingAt = 0;
        m_board = page->pageType == PageType::board;
        const QString from = m_currentPath;
        m_writer =
            std::make_unique<MarkdownBlockWriter>([this, from](const QString& id) { return linkFrom(from, id); });
        return true;
    }
    return false;
}

bool MarkdownExport::flush(bool force)
{
    if (!m_file || (!force && m_buffer.size() < kFlushBytes))
        return true;
    if (m_file->write(m_buffer.data(), qint64(m_buffer.size())) != qint64(m_buffer.size())) {
        m_error = QStringLiteral("파일을 쓸 수 없습니다: %1 (%2)").arg(m_file->fileName(), m_file->errorString());
        return false;
    }
    m_buffer.clear();
    return true;
}

bool MarkdownExport::finishFile()
{
    if (!flush(true))
        return false;
    m_file->close();
    if (m_file->error() != QFileDevice::NoError) {
        m_error = QStringLiteral("파일을 쓸 수 없습니다: %1 (%2)").arg(m_file->fileName(), m_file->errorString());
        return false;
    }
    m_file.reset();
    m_writer.reset();
    ++m_filesWritten;
    return true;
}

bool MarkdownExport::writeSome(const WorkspaceStore& store, qsizetype blockBudget)
{
    if (m_error)
        return false;
    while (blockBudget > 0) {
        if (!m_file && !openNext(store))
            return false;
        while (m_pendingAt < m_pendingBlocks.size() && blockBudget > 0) {
            const StoredBlock* stored = store.blocks.find(m_pendingBlocks[m_pendingAt++]);
            --blockBudget;
            ++m_blocksWritten;
            const std::optional<BlockModel> block = stored ? decodedBlock(*stored) : std::nullopt;
            if (!block || block->type == BlockType::erdCanvas || block->type == BlockType::designCanvas)
                continue; // a canvas goes as a picture, not as text
            if (!m_board || block->type != BlockType::boardColumn) {
                m_writer->append(m_buffer, *block);
            } else {
                // A board: a section per column listing its cards, each a link to its page when it has one.
                m_writer->append(m_buffer, *block);
                for (const QString& cardId : block->children) {
                    const StoredBlock* cardStored = store.blocks.find(cardId);
                    const std::optional<BlockModel> card = cardStored ? decodedBlock(*cardStored) : std::nullopt;
                    ++m_blocksWritten;
                    if (!card)
                        continue;
                    QString title = card->text;
                    title.replace(u'\n', u' ');
                    const auto target =
                        card->linkedPageId ? linkFrom(m_currentPath, *card->linkedPageId) : std::nullopt;
                    const QString label = target ? u'[' + markdownInline(title, false) + QStringLiteral("](") +
                                                       markdownDestination(*target) + u')'
                                                 : markdownInline(title, card->emoji.isEmpty());
                    m_writer->appendListItem(m_buffer, QStringLiteral("- ") +
                                                           (card->emoji.isEmpty() ? QString() : card->emoji + u' ') +
                                                           label);
                }
            }
            if (!flush(false))
                return false;
        }
        if (m_pendingAt >= m_pendingBlocks.size() && !finishFile())
            return false;
    }
    return m_error ? false : (m_file || m_next < m_plan.size());
}

bool MarkdownExport::writeAll(const WorkspaceStore& store)
{
    while (writeSome(store, 4096)) {
    }
    return !m_error;
}

} // namespace ondrel
