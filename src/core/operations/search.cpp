#include "search.h"

#include "core/models/hangul.h"
#include "core/providers/workspace_provider.h"
#include "core/search/canvas_search_text.h"

#include <QSet>

#include <algorithm>

namespace ondrel {

namespace {

constexpr int kMaxResults = 20;
constexpr qsizetype kSnippetContext = 20;
// A canvas line longer than this is cut around the match like any text.
constexpr qsizetype kCanvasLineMax = 80;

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

// The query in its three readings: as typed, as initial consonants ("ㅎㄱ" for 한글), and with its
// last syllable still growing ("회의로" for 회의록).
struct Query
{
    QString lowered;
    bool initials = false;
    std::optional<PartialHangulQuery> partial;

    explicit Query(const QString& query)
        : lowered(query.toLower()), initials(isInitialsQuery(lowered)),
          partial(initials ? std::nullopt : PartialHangulQuery::of(lowered))
    {
    }
    bool fuzzy() const { return initials || partial; }

    TextMatch exact(QStringView text) const { return {text.indexOf(lowered), lowered.size()}; }
    // `initialsOf` gives the text's initials when they are needed (cached for blocks).
    template <typename Initials> TextMatch approximate(QStringView text, Initials initialsOf) const
    {
        if (initials)
            return findIgnoringSpaces(initialsOf(), lowered);
        return partial ? partial->find(text) : TextMatch{};
    }
};

} // namespace

QList<SearchResult> searchWorkspace(const WorkspaceStore& store, const QString& query)
{
    SearchIndex index;
    return searchWorkspace(store, index, query);
}

QList<SearchResult> searchWorkspace(const WorkspaceProvider& provider, const QString& query)
{
    return searchWorkspace(provider.store(), provider.searchIndex(), query);
}

QList<SearchResult> searchWorkspace(const WorkspaceStore& store, SearchIndex& index, const QString& query)
{
    if (query.trimmed().isEmpty())
        return {};
    // Lower-cased texts are compared, not case-folded ones: "µ" and "μ" stay apart, as do "ſ" and "s".
    const Query q(query);
    const QSet<QString> roots(store.rootPageIds.cbegin(), store.rootPageIds.cend());

    // Hits are ranked by score, in the order found within a score. Content hits all score below
    // title hits, so once 20 plain content hits are found no later block can make the list; titles
    // are still checked. Hits by initials or a half-typed syllable rank after the plain ones of
    // their kind.
    QList<SearchResult> prefixHits, titleHits, approximatePrefixHits, approximateTitleHits, contentHits,
        approximateContentHits;
    for (const auto& [pageId, page] : store.pages) {
        if (page.isArchived || (!page.parentId && !roots.contains(pageId)))
            continue;
        const std::optional<QString> icon = page.icon ? std::optional(page.icon->value) : std::nullopt;
        const QString title = page.title.toLower();
        if (const TextMatch m = q.exact(title); m.start >= 0) {
            const bool prefix = m.start == 0;
            const auto [from, to] = originalSpan(page.title, title.size(), m.start, m.length);
            (prefix ? prefixHits : titleHits)
                .append({pageId, page.title, icon, std::nullopt, QStringLiteral("title"), prefix ? 100 : 70, from,
                         to - from});
        } else if (q.fuzzy()) {
            if (const TextMatch a = q.approximate(title, [&] { return hangulInitials(title); }); a.start >= 0) {
                const bool prefix = a.start == 0;
                const auto [from, to] = originalSpan(page.title, title.size(), a.start, a.length);
                (prefix ? approximatePrefixHits : approximateTitleHits)
                    .append({pageId, page.title, icon, std::nullopt, QStringLiteral("title"), prefix ? 65 : 60, from,
                             to - from});
            }
        }
        if (contentHits.size() >= kMaxResults)
            continue;
        const SearchIndex::Page& read = index.pageOf(store, pageId, page);
        const QStringView all(read.lowered);
        // The page's texts are scanned as one for the next place any reading matches; the block there
        // is then read on its own, as if each block were searched in turn (a match never runs past
        // its block's end, as no query holds the separator; one that would is dropped there).
        qsizetype from = 0;
        while (from < all.size()) {
            qsizetype at = -1;
            if (q.fuzzy() && approximateContentHits.size() < kMaxResults) {
                const TextMatch a =
                    q.approximate(all.mid(from), [&] { return QStringView(read.initials()).mid(from); });
                at = a.start < 0 ? -1 : from + a.start;
            } else {
                at = all.indexOf(q.lowered, from);
            }
            if (at < 0)
                break;
            const SearchIndex::Entry& entry = read.blocks[read.blockAt(at)];
            from = entry.start + entry.length + 1;
            const QStringView lowered = all.mid(entry.start, entry.length);
            const QStringView initials =
                q.initials ? QStringView(read.initials()).mid(entry.start, entry.length) : QStringView();
            // The approximate readings find every plain match too (a consonant stands for itself among
            // the initials, a syllable matches itself as a growing one), so a text they miss is read
            // once, not twice; once 20 approximate hits are in, only plain ones can still rank.
            TextMatch m;
            bool exact = false;
            if (q.fuzzy() && approximateContentHits.size() < kMaxResults) {
                const TextMatch a = q.approximate(lowered, [&] { return initials; });
                if (a.start < 0)
                    continue;
                m = q.exact(lowered);
                exact = m.start >= 0;
                if (!exact)
                    m = a;
            } else {
                m = q.exact(lowered);
                exact = m.start >= 0;
                if (!exact)
                    continue;
            }
            const StoredBlock* stored = store.blocks.find(entry.blockId);
            if (!stored || !stored->searchText(canvasSearchText))
                continue;
            const QString* text = &*stored->searchText(canvasSearchText);
            const auto [matchStart, matchEnd] = originalSpan(*text, lowered.size(), m.start, m.length);
            const qsizetype length = text->size();
            qsizetype start = std::clamp<qsizetype>(matchStart - kSnippetContext, 0, length);
            qsizetype end = std::clamp<qsizetype>(matchEnd + kSnippetContext, 0, length);
            const bool canvas = stored->isCanvas();
            if (canvas) {
                // A canvas hit shows the one thing it names ("users.email"), not its neighbours.
                const qsizetype lineStart =
                    matchStart == 0 ? 0 : text->lastIndexOf(QLatin1Char('\n'), matchStart - 1) + 1;
                qsizetype lineEnd = text->indexOf(QLatin1Char('\n'), matchEnd);
                if (lineEnd < 0)
                    lineEnd = length;
                if (lineEnd - lineStart <= kCanvasLineMax) {
                    start = lineStart;
                    end = lineEnd;
                } else {
                    start = std::max(start, lineStart);
                    end = std::min(end, lineEnd);
                }
            }
            // Never cut an emoji or other character outside the BMP in half.
            if (start > 0 && text->at(start).isLowSurrogate())
                --start;
            if (end < length && text->at(end).isLowSurrogate())
                ++end;
            const bool cutBefore = start > 0 && !(canvas && text->at(start - 1) == QLatin1Char('\n'));
            const bool cutAfter = end < length && !(canvas && text->at(end) == QLatin1Char('\n'));
            const QString lead = cutBefore ? QStringLiteral("...") : QString();
            QString snippet = lead + text->mid(start, end - start) + (cutAfter ? QStringLiteral("...") : QString());
            (exact ? contentHits : approximateContentHits)
                .append({pageId, page.title, icon, snippet, QStringLiteral("content"), exact ? 50 : 40,
                         lead.size() + matchStart - start, matchEnd - matchStart});
            if (contentHits.size() >= kMaxResults)
                break;
        }
    }
    QList<SearchResult> hits =
        prefixHits + titleHits + approximatePrefixHits + approximateTitleHits + contentHits + approximateContentHits;
    if (hits.size() > kMaxResults)
        hits.resize(kMaxResults);
    return hits;
}

} // namespace ondrel
