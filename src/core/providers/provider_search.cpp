#include "workspace_provider.h"

#include <QSet>

#include <algorithm>

namespace ondrel {

namespace {

constexpr int kMaxResults = 20;
constexpr qsizetype kSnippetContext = 20;

} // namespace

QList<SearchResult> WorkspaceProvider::search(const QString& query) const
{
    if (query.trimmed().isEmpty())
        return {};
    // Case-insensitive matching folds case as lower-casing would, and keeps positions in the stored
    // text, so a snippet is cut exactly around the match.
    const qsizetype n = query.size();
    const QSet<QString> roots(m_store.rootPageIds.cbegin(), m_store.rootPageIds.cend());

    // Hits are ranked by score, in the order found within a score. Content hits all score below
    // title hits, so once 20 are found no later block can make the list; titles are still checked.
    QList<SearchResult> prefixHits, titleHits, contentHits;
    for (const auto& [pageId, page] : m_store.pages) {
        if (page.isArchived || (!page.parentId && !roots.contains(pageId)))
            continue;
        const std::optional<QString> icon = page.icon ? std::optional(page.icon->value) : std::nullopt;
        if (page.title.contains(query, Qt::CaseInsensitive)) {
            const bool prefix = page.title.startsWith(query, Qt::CaseInsensitive);
            (prefix ? prefixHits : titleHits)
                .append({pageId, page.title, icon, std::nullopt, QStringLiteral("title"), prefix ? 100 : 70});
        }
        if (contentHits.size() >= kMaxResults)
            continue;
        for (const QString& blockId : page.blockIds) {
            const StoredBlock* stored = m_store.blocks.find(blockId);
            if (!stored)
                continue;
            const std::optional<QString>& text = stored->searchText();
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
            contentHits.append({pageId, page.title, icon, snippet, QStringLiteral("content"), 50});
            if (contentHits.size() >= kMaxResults)
                break;
        }
    }
    QList<SearchResult> hits = prefixHits + titleHits + contentHits;
    if (hits.size() > kMaxResults)
        hits.resize(kMaxResults);
    return hits;
}

} // namespace ondrel
