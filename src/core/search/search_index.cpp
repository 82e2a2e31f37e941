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
    int read = 0;
    for (const auto& [pageId, page] : store.pages) {
        if (page.isArchived || m_pages.contains(pageId))
            continue;
        // The clock is read every few pages: a page is about fifty blocks.
        if (read++ % 4 == 0 && std::chrono::steady_clock::now() >= until)
            return false;
        blocksOf(store, pageId, page);
    }
    return true;
}

} // namespace ondrel
