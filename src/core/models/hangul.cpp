#include "hangul.h"

#include <array>

namespace ondrel {

namespace {

constexpr char16_t kFirstSyllable = 0xAC00;
constexpr char16_t kLastSyllable = 0xD7A3;
constexpr int kMedials = 21;
constexpr int kFinals = 28;

// The compatibility consonant of each initial, in syllable order.
constexpr std::array<char16_t, 19> kInitialJamo = {0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139, 0x3141,
                                                   0x3142, 0x3143, 0x3145, 0x3146, 0x3147, 0x3148, 0x3149,
                                                   0x314A, 0x314B, 0x314C, 0x314D, 0x314E};
// The compatibility consonant of each final (0: none), in syllable order.
constexpr std::array<char16_t, 28> kFinalJamo = {
    0,      0x3131, 0x3132, 0x3133, 0x3134, 0x3135, 0x3136, 0x3137, 0x3139, 0x313A, 0x313B, 0x313C, 0x313D, 0x313E,
    0x313F, 0x3140, 0x3141, 0x3142, 0x3144, 0x3145, 0x3146, 0x3147, 0x3148, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};

struct Syllable
{
    int initial;
    int medial;
    int final; // 0: none
};

bool isSyllable(char16_t c)
{
    return c >= kFirstSyllable && c <= kLastSyllable;
}

Syllable split(char16_t c)
{
    const int index = c - kFirstSyllable;
    return {index / (kMedials * kFinals), (index / kFinals) % kMedials, index % kFinals};
}

int initialOfJamo(char16_t jamo)
{
    for (std::size_t i = 0; i < kInitialJamo.size(); ++i)
        if (kInitialJamo[i] == jamo)
            return static_cast<int>(i);
    return -1;
}

// Whether a syllable's initial is `initial` (or the text holds that consonant on its own).
bool startsWith(char16_t c, int initial)
{
    if (isSyllable(c))
        return split(c).initial == initial;
    return initial >= 0 && c == kInitialJamo[static_cast<std::size_t>(initial)];
}

// A medial a further vowel key can still change: ㅗ → ㅘ ㅙ ㅚ, ㅜ → ㅝ ㅞ ㅟ, ㅡ → ㅢ.
bool medialGrowsTo(int typed, int medial)
{
    if (typed == medial)
        return true;
    switch (typed) {
    case 8: return medial >= 9 && medial <= 11;
    case 13: return medial >= 14 && medial <= 16;
    case 18: return medial == 19;
    default: return false;
    }
}

// A final a further consonant key can still change: ㄱ → ㄳ, ㄴ → ㄵ ㄶ, ㄹ → ㄺ…ㅀ, ㅂ → ㅄ.
bool finalGrowsTo(int typed, int final)
{
    if (typed == final)
        return true;
    switch (typed) {
    case 1: return final == 3;
    case 4: return final == 5 || final == 6;
    case 8: return final >= 9 && final <= 15;
    case 17: return final == 18;
    default: return false;
    }
}

// A final that the next vowel key moves to the next syllable: the final it leaves behind and the
// initial it becomes there. ㄳ leaves ㄱ and gives ㅅ; a simple final leaves none.
std::optional<std::pair<int, int>> finalMovesOn(int final)
{
    const char16_t jamo = kFinalJamo[static_cast<std::size_t>(final)];
    if (const int initial = initialOfJamo(jamo); initial >= 0)
        return std::pair{0, initial};
    switch (final) {
    case 3: return std::pair{1, 9};   // ㄳ: ㄱ + ㅅ
    case 5: return std::pair{4, 12};  // ㄵ: ㄴ + ㅈ
    case 6: return std::pair{4, 18};  // ㄶ: ㄴ + ㅎ
    case 9: return std::pair{8, 0};   // ㄺ: ㄹ + ㄱ
    case 10: return std::pair{8, 6};  // ㄻ: ㄹ + ㅁ
    case 11: return std::pair{8, 7};  // ㄼ: ㄹ + ㅂ
    case 12: return std::pair{8, 9};  // ㄽ: ㄹ + ㅅ
    case 13: return std::pair{8, 16}; // ㄾ: ㄹ + ㅌ
    case 14: return std::pair{8, 17}; // ㄿ: ㄹ + ㅍ
    case 15: return std::pair{8, 18}; // ㅀ: ㄹ + ㅎ
    case 18: return std::pair{17, 9}; // ㅄ: ㅂ + ㅅ
    default: return std::nullopt;
    }
}

} // namespace

QString withObjectParticle(const QString& word)
{
    const char16_t last = word.isEmpty() ? 0 : word.back().unicode();
    const bool hasFinal = isSyllable(last) && split(last).final != 0;
    return word + (hasFinal ? QStringLiteral("을") : QStringLiteral("를"));
}

bool isInitialsQuery(QStringView query)
{
    bool any = false;
    for (const QChar c : query) {
        if (c == QLatin1Char(' '))
            continue;
        if (initialOfJamo(c.unicode()) < 0)
            return false;
        any = true;
    }
    return any;
}

TextMatch findIgnoringSpaces(QStringView text, QStringView query)
{
    // The query's spaces are stepped over in place: this runs once per block of a workspace.
    const auto nextLetter = [&](qsizetype i) {
        while (i < query.size() && query[i] == QLatin1Char(' '))
            ++i;
        return i;
    };
    const qsizetype first = nextLetter(0);
    if (first == query.size())
        return {};
    for (qsizetype from = text.indexOf(query[first]); from >= 0; from = text.indexOf(query[first], from + 1)) {
        qsizetype at = from;
        qsizetype q = first;
        while (q < query.size() && at < text.size()) {
            if (text[at] == query[q])
                q = nextLetter(q + 1);
            else if (text[at] != QLatin1Char(' '))
                break;
            ++at;
        }
        if (q == query.size())
            return {from, at - from};
    }
    return {};
}

QString hangulInitials(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar* data = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        data[i] = isSyllable(c) ? QChar(kInitialJamo[static_cast<std::size_t>(split(c).initial)]) : QChar(c);
    }
    return out;
}

std::optional<PartialHangulQuery> PartialHangulQuery::of(QStringView query)
{
    if (query.isEmpty())
        return std::nullopt;
    const char16_t last = query.back().unicode();
    if (!isSyllable(last) && initialOfJamo(last) < 0)
        return std::nullopt;
    PartialHangulQuery q;
    q.m_prefix = query.chopped(1).toString();
    q.m_last = last;
    return q;
}

qsizetype PartialHangulQuery::lastMatches(QStringView text, qsizetype at) const
{
    if (at >= text.size())
        return 0;
    const char16_t c = text[at].unicode();
    if (!isSyllable(m_last))
        return startsWith(c, initialOfJamo(m_last)) ? 1 : 0;
    if (c == m_last)
        return 1;
    if (!isSyllable(c))
        return 0;
    const Syllable typed = split(m_last);
    const Syllable found = split(c);
    if (found.initial != typed.initial)
        return 0;
    if (typed.final == 0)
        return medialGrowsTo(typed.medial, found.medial) ? 1 : 0;
    if (found.medial != typed.medial)
        return 0;
    if (finalGrowsTo(typed.final, found.final))
        return 1;
    // The final may yet move to the next syllable: "횡" is "회" and the start of "의".
    if (const auto moved = finalMovesOn(typed.final); moved && found.final == moved->first && at + 1 < text.size() &&
                                                      startsWith(text[at + 1].unicode(), moved->second))
        return 2;
    return 0;
}

TextMatch PartialHangulQuery::find(QStringView text) const
{
    if (m_prefix.isEmpty()) {
        for (qsizetype i = 0; i < text.size(); ++i)
            if (const qsizetype n = lastMatches(text, i))
                return {i, n};
        return {};
    }
    for (qsizetype from = text.indexOf(m_prefix); from >= 0; from = text.indexOf(m_prefix, from + 1))
        if (const qsizetype n = lastMatches(text, from + m_prefix.size()))
            return {from, m_prefix.size() + n};
    return {};
}

} // namespace ondrel
