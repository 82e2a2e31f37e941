#include "search_index.h"

#include "canvas_search_text.h"
#include "core/models/hangul.h"

namespace ondrel {

const QString& SearchIndex::Entry::initials() const
{
    if (!cachedInitials)
        cachedInitials = hangulInitials(lowered);
    return *cachedInitials;
}

const std::vector<SearchIndex::Entry>& SearchIndex::blocksOf(const WorkspaceStore& store, const QString& pageId,
                                                             const PageModel& page)
{
    if (const auto it = m_pages.constFind(pageId); it != m_pages.cend())
        return *it;
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(page.blockIds.size()));
    for (const QString& blockId : page.blockIds) {
        const StoredBlock* stored = store.blocks.find(blockId);
        if (!stored)
            continue;
        // An unreadable block is left out, not fatal.
        if (const std::optional<QString>& lowered = stored->searchTextLowered(canvasSearchText))
            entries.push_back({blockId, *lowered});
    }
    return *m_pages.insert(pageId, std::move(entries));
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
            blocksOf(store, pageId, page);
            ++read;
            m_cleanPass = false;
        }
        ++it;
    }
}

} // namespace ondrel
