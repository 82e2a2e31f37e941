#pragma once

#include "core/models/workspace_store.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace ondrel {

// What search reads of each page's blocks, kept between searches in the order the page lists them:
// the lower-cased texts of its readable blocks one after another in one string, each ended by a NUL
// (which no query holds, so no match runs from one block into the next), each block's id and place
// in it, and the same string as initial consonants once a search by initials has asked for it. A
// search scans each page's string in one pass, through memory laid out in the order it reads, and
// looks a block up only for a hit: with a million blocks, following a pointer to every block's own
// text cost more than reading it.
// Whoever changes the store forgets the pages it touches; a forgotten page is read again when a
// search next reaches it.
class SearchIndex
{
public:
    struct Entry
    {
        QString blockId;
        qsizetype start = 0; // in the page's texts
        qsizetype length = 0;
    };
    static constexpr QChar kSeparator = QChar(0);
    struct Page
    {
        QString lowered; // the blocks' lower-cased texts, each followed by kSeparator
        std::vector<Entry> blocks;
        mutable std::optional<QString> cachedInitials = {};
        // `lowered` with each Hangul syllable as its initial consonant (the same length), made on first use.
        const QString& initials() const;
        // The index in `blocks` of the block whose text (or separator) holds `at`.
        std::size_t blockAt(qsizetype at) const;
    };

    // What is read of the page `pageId` (whose record is `page`), read from `store` when the page was
    // forgotten since it was last read.
    const Page& pageOf(const WorkspaceStore& store, const QString& pageId, const PageModel& page);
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
    QHash<QString, Page> m_pages;
    // Where warming stopped: each turn goes on from there rather than walking past every page read
    // already (with 20,000 pages, that walk outgrew the turn). Warming ends when a whole pass from
    // the first page finds nothing left to read; forgetting a page spoils the pass under way.
    QString m_warmNext;
    bool m_cleanPass = false; // the pass under way started at the first page and has read nothing
};

} // namespace ondrel
