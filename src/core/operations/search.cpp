#include "search.h"

#include "core/models/hangul.h"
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

    TextMatch exact(const QString& text) const { return {text.indexOf(lowered), lowered.size()}; }
    // `initialsOf` gives the text's initials when they are needed (cached for blocks).
    template <typename Initials> TextMatch approximate(const QString& text, Initials initialsOf) const
    {
        if (initials)
            return findIgnoringSpaces(initialsOf(), lowered);
        return partial ? partial->find(text) : TextMatch{};
    }
};

} // namespace

QList<SearchResult> searchWorkspace(const WorkspaceStore& store, const QString& query)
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
        for (const QString& blockId : page.blockIds) {
            const StoredBlock* stored = store.blocks.find(blockId);
            if (!stored)
                continue;
            const std::optional<QString>& lowered = stored->searchTextLowered(canvasSearchText);
            if (!lowered)
                continue; // an unreadable block is skipped, not fatal
            // The approximate readings find every plain match too (a consonant stands for itself among
            // the initials, a syllable matches itself as a growing one), so a text they miss is read
            // once, not twice; once 20 approximate hits are in, only plain ones can still rank.
            TextMatch m;
            bool exact = false;
            if (q.fuzzy() && approximateContentHits.size() < kMaxResults) {
                const TextMatch a = q.approximate(
                    *lowered, [stored]() -> const QString& { return stored->searchInitials(canvasSearchText); });
                if (a.start < 0)
                    continue;
                m = q.exact(*lowered);
                exact = m.start >= 0;
                if (!exact)
                    m = a;
            } else {
                m = q.exact(*lowered);
                exact = m.start >= 0;
                if (!exact)
                    continue;
            }
            const QString* text = &*stored->searchText(canvasSearchText);
            const auto [matchStart, matchEnd] = originalSpan(*text, lowered->size(), m.start, m.length);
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

void prepareForSearch(const StoredBlock& block)
{
    if (block.searchTextLowered(canvasSearchText))
        block.searchInitials(canvasSearchText);
}

} // namespace ondrel
