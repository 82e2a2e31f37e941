#include "workspace_provider.h"

#include <QSet>

#include <algorithm>

namespace ondrel {

namespace {

constexpr int kMaxResults = 20;
constexpr qsizetype kSnippetContext = 20;

// Where a match found at [from, from + length) of text.toLower() lies in `text`. Lower-casing keeps
// the length of every character but one (İ becomes i and a combining dot), so positions only need
// mapping when the lengths differ; a match that ends inside such a pair takes the whole character.
std::pair<qsizetype, qsizetype> originalSpan(const QString& text, qsizetype loweredLength, qsizetype from,
                                             qsizetype length)
{
    if (loweredLength == text.size())
        return {from, from + length};
    qsizetype lowered = 0;
    qsizetype start = -1;
    for (qsizetype i = 0; i < text.size();) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const qsizetype next = lowered + text.mid(i, units).toLower().size();
        if (start < 0 && next > from)
            start = i;
        if (next >= from + length)
            return {start, i + units};
        lowered = next;
        i += units;
    }
    return {std::max<qsizetype>(start, 0), text.size()};
}

} // namespace

QList<SearchResult> WorkspaceProvider::search(const QString& query) const
{
    if (query.trimmed().isEmpty())
        return {};
    // Lower-cased texts are compared, not case-folded ones: "µ" and "μ" stay apart, as do "ſ" and "s".
    const QString q = query.toLower();
    const QSet<QString> roots(m_store.rootPageIds.cbegin(), m_store.rootPageIds.cend());

    // Hits are ranked by score, in the order found within a score. Content hits all score below
    // title hits, so once 20 are found no later block can make the list; titles are still checked.
    QList<SearchResult> prefixHits, titleHits, contentHits;
    for (const auto& [pageId, page] : m_store.pages) {
        if (page.isArchived || (!page.parentId && !roots.contains(pageId)))
            continue;
        const std::optional<QString> icon = page.icon ? std::optional(page.icon->value) : std::nullopt;
        if (const QString title = page.title.toLower(); title.contains(q)) {
            const bool prefix = title.startsWith(q);
            (prefix ? prefixHits : titleHits)
                .append({pageId, page.title, icon, std::nullopt, QStringLiteral("title"), prefix ? 100 : 70});
        }
        if (contentHits.size() >= kMaxResults)
            continue;
        for (const QString& blockId : page.blockIds) {
            const StoredBlock* stored = m_store.blocks.find(blockId);
            if (!stored)
                continue;
            const std::optional<QString>& lowered = stored->searchTextLowered();
            if (!lowered)
                continue; // an unreadable block is skipped, not fatal
            const qsizetype found = lowered->indexOf(q);
            if (found < 0)
                continue;
            const QString* text = &*stored->searchText();
            const auto [matchStart, matchEnd] = originalSpan(*text, lowered->size(), found, q.size());
            const qsizetype length = text->size();
            qsizetype start = std::clamp<qsizetype>(matchStart - kSnippetContext, 0, length);
            qsizetype end = std::clamp<qsizetype>(matchEnd + kSnippetContext, 0, length);
            // Never cut an emoji or other character outside the BMP in half.
            if (start > 0 && text->at(start).isLowSurrogate())
                --start;
            if (end < length && text->at(end).isLowSurrogate())
                ++end;
            QString snippet = (start > 0 ? QStringLiteral("...") : QString()) + text->mid(start, end - start) +
                              (end < length ? QStringLiteral("...") : QString());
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
