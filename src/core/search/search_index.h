#pragma once

#include "core/models/workspace_store.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace ondrel {

// What search reads of each page's blocks, kept between searches in the order the page lists them:
// each readable block's id beside its lower-cased text, and its initial consonants once a search by
// initials has asked for them. A search walks these arrays instead of looking every block up by id.
// The texts are shared with the blocks' own caches, so the index costs little besides its arrays.
// Whoever changes the store forgets the pages it touches; a forgotten page is read again when a
// search next reaches it.
class SearchIndex
{
public:
    struct Entry
    {
        QString blockId;
        QString lowered;
        mutable std::optional<QString> cachedInitials = {};
        // The lower-cased text with each Hangul syllable as its initial consonant, made on first use.
        const QString& initials() const;
    };

    // The entries of the page `pageId` (whose record is `page`), read from `store` when the page was
    // forgotten since it was last read.
    const std::vector<Entry>& blocksOf(const WorkspaceStore& store, const QString& pageId, const PageModel& page);
    // Reads pages not yet read, in document order, for about `budget`; true once every page that is
    // not in the trash has been read. Run a little at a time while nothing else happens, it lets the
    // first search after a load answer at once.
    bool warm(const WorkspaceStore& store, std::chrono::milliseconds budget);
    // Whether the page has been read since it was last forgotten.
    bool covers(const QString& pageId) const { return m_pages.contains(pageId); }
    void forget(const QString& pageId)
    {
        m_pages.remove(pageId);
        m_cleanPass = false;
    }
    void forgetAll()
    {
        m_pages.clear();
        m_cleanPass = false;
    }

private:
    QHash<QString, std::vector<Entry>> m_pages;
    // Where warming stopped: each turn goes on from there rather than walking past every page read
    // already (with 20,000 pages, that walk outgrew the turn). Warming ends when a whole pass from
    // the first page finds nothing left to read; forgetting a page spoils the pass under way.
    QString m_warmNext;
    bool m_cleanPass = false; // the pass under way started at the first page and has read nothing
};

} // namespace ondrel
