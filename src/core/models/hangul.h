#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace ondrel {

// Hangul for search: initial consonants (초성) and a last syllable still being composed; and the
// object particle a word takes.

// `word` followed by 을 when it ends in a syllable with a final consonant, by 를 otherwise:
// "카드 삭제" → "카드 삭제를", "입력" → "입력을".
QString withObjectParticle(const QString& word);

// True for a query of compatibility consonants that can start a syllable (ㄱ…ㅎ, ㄲ ㄸ ㅃ ㅆ ㅉ),
// with or without spaces between them, and nothing else: "ㅎㄱ", "ㅈㄱ ㅎㅇ".
bool isInitialsQuery(QStringView query);
// `text` with every Hangul syllable replaced by its initial as a compatibility consonant; every
// other character as it is. One UTF-16 unit stays one unit, so positions carry over.
QString hangulInitials(QStringView text);

// A match: where it starts and how many UTF-16 units it spans.
struct TextMatch
{
    qsizetype start = -1;
    qsizetype length = 0;
    bool operator==(const TextMatch&) const = default;
};

// Where the non-space characters of `query` stand in `text` one after another, spaces of the text
// between them skipped: a phrase's initials are typed with or without its spaces ("ㅈㄱㅎㅇ" and
// "ㅈㄱ ㅎㅇ" both find "ㅈㄱ ㅎㅇ", the initials of 주간 회의). The span runs from the first to the last.
TextMatch findIgnoringSpaces(QStringView text, QStringView query);

// A query whose last character may still grow while it is typed: "회의로" on the way to "회의록",
// "한그" to "한글", "회ㅇ" to "회의", "횡" (ㅇ taken as a final) to "회의".
class PartialHangulQuery
{
public:
    // Nothing for a query that does not end in Hangul.
    static std::optional<PartialHangulQuery> of(QStringView query);
    // The first place in `text` where the query matches with its last character grown.
    TextMatch find(QStringView text) const;

private:
    // The text units matched by the last character at `at`, or 0.
    qsizetype lastMatches(QStringView text, qsizetype at) const;

    QString m_prefix;
    char16_t m_last = 0;
};

} // namespace ondrel
