#include "workspace_provider.h"

#include <QSet>

#include <algorithm>

namespace ondrel {

namespace {

constexpr int kMaxResults = 20;
constexpr qsizetype kSnippetContext = 20;

// The text of a block object, or nullopt when the block cannot be read. Reads just the keys a block
// must have to be decodable, so a search over 100,000 blocks converts only the texts it compares.
std::optional<QString> searchableText(const Json& block)
{
    if (!block.is_object())
        return std::nullopt;
    try {
        const FieldReader r(block, QStringLiteral("block"));
        r.requiredString("id");
        r.requiredString("pageId");
        r.requiredDateTime("createdAt");
        r.requiredDateTime("updatedAt");
        return r.string("text", QString());
    } catch (const DocumentError&) {
        return std::nullopt;
    }
}

} // namespace

QList<SearchResult> WorkspaceProvider::search(const QString& query) const
{
    QList<SearchResult> hits;
    if (query.trimmed().isEmpty())
        return hits;
    // Case-insensitive matching folds case as lower-casing would, and keeps positions in the stored
    // text, so a snippet is cut exactly around the match.
    const qsizetype n = query.size();
    const QSet<QString> roots(m_store.rootPageIds.cbegin(), m_store.rootPageIds.cend());

    for (const auto& [pageId, page] : m_store.pages) {
        if (page.isArchived || (!page.parentId && !roots.contains(pageId)))
            continue;
        const std::optional<QString> icon = page.icon ? std::optional(page.icon->value) : std::nullopt;
        if (page.title.contains(query, Qt::CaseInsensitive)) {
            const int score = page.title.startsWith(query, Qt::CaseInsensitive) ? 100 : 70;
            hits.append({pageId, page.title, icon, std::nullopt, QStringLiteral("title"), score});
        }
        for (const QString& blockId : page.blockIds) {
            const Json* json = m_store.blocks.find(blockId);
            if (!json)
                continue;
            const auto text = searchableText(*json);
            if (!text)
                continue; // an unreadable block is skipped, not fatal
            const qsizetype i = text->indexOf(query, 0, Qt::CaseInsensitive);
            if (i < 0)
                continue;
            const qsizetype length = text->size();
            qsizetype start = std::clamp<qsizetype>(i - kSnippetContext, 0, length);
            qsizetype end = std::clamp<qsizetype>(i + n + kSnippetContext, 0, length);
            // Never cut an emoji or other character outside the BMP in half.
            if (start > 0 && text->at(start).isLowSurrogate())
                --start;
            if (end < length && text->at(end).isLowSurrogate())
                ++end;
            QString snippet = (start > 0 ? QStringLiteral("...") : QString()) + text->mid(start, end - start)
                              + (end < length ? QStringLiteral("...") : QString());
            hits.append({pageId, page.title, icon, snippet, QStringLiteral("content"), 50});
        }
    }
    std::stable_sort(hits.begin(), hits.end(), [](const SearchResult& a, const SearchResult& b) { return a.score > b.score; });
    if (hits.size() > kMaxResults)
        hits.resize(kMaxResults);
    return hits;
}

} // namespace ondrel
