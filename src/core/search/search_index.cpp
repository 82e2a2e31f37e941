#include "search_index.h"

#include "canvas_search_text.h"
#include "core/models/hangul.h"

#include <algorithm>

namespace ondrel {

const QString& SearchIndex::Page::initials() const
{
    if (!cachedInitials)
        cachedInitials = hangulInitials(lowered);
    return *cachedInitials;
}

std::size_t SearchIndex::Page::blockAt(qsizetype at) const
{
    const auto after = std::upper_bound(blocks.begin(), blocks.end(), at,
                                        [](qsizetype position, const Entry& e) { return position < e.start; });
    return after == blocks.begin() ? 0 : static_cast<std::size_t>(after - blocks.begin() - 1);
}

const SearchIndex::Page& SearchIndex::pageOf(const WorkspaceStore& store, const QString& pageId, const PageModel& page)
{
    if (const auto it = m_pages.constFind(pageId); it != m_pages.cend())
        return *it;
    Page read;
    read.blocks.reserve(static_cast<std::size_t>(page.blockIds.size()));
    std::vector<QString> texts;
    texts.reserve(static_cast<std::size_t>(page.blockIds.size()));
    qsizetype size = 0;
    for (const QString& blockId : page.blockIds) {
        const StoredBlock* stored = store.blocks.find(blockId);
        if (!stored)
            continue;
        // An unreadable block is left out, not fatal. The text is read without being kept on the
        // block: the page's string holds it, and a hit reads its block again for the snippet.
        std::optional<QString> text = stored->searchTextUncached(canvasSearchText);
        if (!text)
            continue;
        read.blocks.push_back({blockId, size, 0});
        size += text->size() + 1;
        texts.push_back(std::move(*text));
    }
    read.lowered.reserve(size);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Lower-casing keeps the length of every character but one (İ), so each block's place is
        // taken after its text is in.
        read.blocks[i].start = read.lowered.size();
        read.lowered += texts[i].toLower();
        read.blocks[i].length = read.lowered.size() - read.blocks[i].start;
        read.lowered += kSeparator;
    }
    read.lowered.squeeze();
    return *m_pages.insert(pageId, std::move(read));
}

bool SearchIndex::warm(const WorkspaceStore& store, std::chrono::milliseconds budget)
{
    const auto until = std::chrono::steady_clock::now() + budget;
    auto it = store.pages.end();
    if (!m_warmNext.isEmpty()) {
        it = store.pages.at(m_warmNext);
        if (it == store.pages.end())
            m_cleanPass = false; // the page it stopped at is gone: a whole pass must show all is read
    }
    int read = 0;
    for (;;) {
        if (it == store.pages.end()) {
            // The end of a pass (or a resume point that is gone): done if the pass read nothing from
            // the first page on, else one more pass from the start for pages forgotten behind it.
            if (m_cleanPass) {
                m_warmNext.clear();
                return true;
            }
            it = store.pages.begin();
            m_cleanPass = true;
            if (it == store.pages.end())
                return true;
        }
        const auto& [pageId, page] = *it;
        if (!page.isArchived && !m_pages.contains(pageId)) {
            // The clock is read every few pages (a page is about fifty blocks), and a turn reads a
            // few pages whatever its budget.
            if (read > 0 && read % 4 == 0 && std::chrono::steady_clock::now() >= until) {
                m_warmNext = pageId;
                return false;
            }
            pageOf(store, pageId, page);
            ++read;
            m_cleanPass = false;
        }
        ++it;
    }
}

} // namespace ondrel
