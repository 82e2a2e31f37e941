#pragma once

#include "../models/workspace_store.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondrel {

struct SearchResult
{
    QString pageId;
    QString pageTitle;
    std::optional<QString> pageIcon;
    std::optional<QString> snippet; // content hits only
    QString matchType;              // "title" or "content"
    // 100 title prefix, 70 title, 65 and 60 the same by initial consonants or a syllable still being
    // typed, 50 content, 40 content by initials or a half-typed syllable.
    int score = 0;
    // The matched part, in the snippet for content hits and in the title for title hits.
    qsizetype matchStart = -1;
    qsizetype matchLength = 0;
    bool operator==(const SearchResult&) const = default;
};

// The pages and blocks of `store` that match `query`, best first, at most 20: titles, then
// contents; plain matches before those by initial consonants or a syllable still being typed.
QList<SearchResult> searchWorkspace(const WorkspaceStore& store, const QString& query);

// Makes what a search reads of `block` (its text, lower-cased, and its initials) ahead of the search
// that would otherwise make it.
void prepareForSearch(const StoredBlock& block);

} // namespace ondrel
