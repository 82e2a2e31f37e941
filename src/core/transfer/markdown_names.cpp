#include "markdown_names.h"

#include <QStringList>

namespace ondrel {

namespace {

bool refusedInNames(char32_t c)
{
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f))
        return true;
    // Direction overrides can make a name read as another one.
    if ((c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || c == 0x200e || c == 0x200f)
        return true;
    switch (c) {
    case '/':
    case '\\':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|': return true;
    default: return false;
    }
}

bool reservedOnWindows(const QString& stem)
{
    // The device names are reserved with any extension too ("con.txt").
    const QString base = stem.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList plain = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                      QStringLiteral("NUL")};
    if (plain.contains(base))
        return true;
    if (base.size() == 4 && (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))))
        return base[3] >= u'1' && base[3] <= u'9';
    return false;
}

// The longest head of `text` within `bytes` bytes of UTF-8, never splitting a surrogate pair.
QString headWithinBytes(const QString& text, int bytes)
{
    int used = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const bool pair = text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text[end], text[end + 1]) : text[end].unicode();
        const int size = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (used + size > bytes)
            break;
        used += size;
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

QString tidy(QString stem)
{
    // Windows drops trailing dots and spaces; a leading dot hides the file (and makes "." and "..").
    while (!stem.isEmpty() && (stem.back() == u'.' || stem.back().isSpace()))
        stem.chop(1);
    while (!stem.isEmpty() && (stem.front() == u'.' || stem.front().isSpace()))
        stem.remove(0, 1);
    return stem;
}

} // namespace

QString safeFileStem(const QString& title)
{
    QString stem;
    stem.reserve(qMin<qsizetype>(title.size(), kMaxStemBytes));
    for (qsizetype i = 0; i < title.size() && stem.size() < kMaxStemBytes * 2; ++i) {
        const QChar ch = title[i];
        if (ch.isHighSurrogate() && i + 1 < title.size() && title[i + 1].isLowSurrogate()) {
            stem += ch;
            stem += title[++i];
            continue;
        }
        if (ch.isSurrogate()) { // a lone half cannot be written as UTF-8
            stem += u'_';
            continue;
        }
        stem += refusedInNames(ch.unicode()) ? QChar(u'_') : ch;
    }
    stem = tidy(headWithinBytes(tidy(stem), kMaxStemBytes));
    if (stem.isEmpty())
        stem = QStringLiteral("제목 없음");
    if (reservedOnWindows(stem))
        stem += u'_';
    return stem;
}

QString StemPicker::pick(const QString& title)
{
    const QString stem = safeFileStem(title);
    QString candidate = stem;
    for (int n = 2; m_taken.contains(candidate.toCaseFolded()); ++n)
        candidate = QStringLiteral("%1 (%2)").arg(stem).arg(n);
    m_taken.insert(candidate.toCaseFolded());
    return candidate;
}

} // namespace ondrel
