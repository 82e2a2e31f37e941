#include "shown_text.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>

namespace ondrel {

namespace {

constexpr QChar kEllipsis(0x2026);
// No visible glyph is narrower than a pixel, so a line of `width` pixels never shows more characters
// than that; the margin covers marks and joiners that take no width of their own.
constexpr qsizetype kLineMargin = 64;
constexpr qsizetype kIconUnits = 32;
constexpr qsizetype kToolTipUnits = 500;
// Colour emoji are pictures: each one laid out costs about a millisecond or two (the font's bitmap is
// read again for its width), where a letter costs next to nothing. A text cut anyway is also cut
// before this many of them.
constexpr qsizetype kMostPictographs = 64;

bool isPictograph(char32_t c)
{
    return c >= 0x1F000 || (c >= 0x2600 && c <= 0x27BF);
}

// Where the prefix of `text` up to `maxUnits` holds kMostPictographs, or maxUnits.
qsizetype pictographCut(const QString& text, qsizetype maxUnits)
{
    qsizetype seen = 0;
    for (qsizetype i = 0; i < maxUnits; ++i) {
        const qsizetype at = i;
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (isPictograph(c) && ++seen > kMostPictographs)
            return at;
    }
    return maxUnits;
}

// Where the suffix of `text` of `maxUnits` holds kMostPictographs (counted from the end), or where
// that suffix starts.
qsizetype pictographCutFromEnd(const QString& text, qsizetype maxUnits)
{
    const qsizetype start = text.size() - maxUnits;
    qsizetype seen = 0;
    for (qsizetype i = text.size() - 1; i >= start; --i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isLowSurrogate(c) && i > start && text.at(i - 1).isHighSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i - 1), text.at(i));
            --i;
        }
        if (isPictograph(c) && ++seen > kMostPictographs)
            return i + (c > 0xFFFF ? 2 : 1);
    }
    return start;
}

} // namespace

QString shownPrefix(const QString& text, qsizetype maxUnits)
{
    if (text.size() <= maxUnits)
        return text;
    maxUnits = std::max<qsizetype>(pictographCut(text, maxUnits), 1);
    // The boundary is looked for in a window a little past the cut, not in the whole text: a finder
    // reads the attributes of everything it is given.
    const QString window = text.left(maxUnits + 16);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    finder.setPosition(maxUnits);
    qsizetype cut = finder.isAtBoundary() ? maxUnits : finder.toPreviousBoundary();
    if (cut <= 0) {
        // One cluster longer than the cut (a base with thousands of marks): cut between code points.
        cut = maxUnits;
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
    }
    return text.left(cut);
}

QString shownSuffix(const QString& text, qsizetype maxUnits)
{
    if (text.size() <= maxUnits)
        return text;
    maxUnits = std::max<qsizetype>(maxUnits, 1);
    const qsizetype from = std::min(pictographCutFromEnd(text, maxUnits), text.size() - 1);
    // As for a prefix, the boundary is looked for in a window around the cut.
    const qsizetype windowStart = std::max<qsizetype>(from - 16, 0);
    const QString window = text.mid(windowStart, from - windowStart + 16);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    finder.setPosition(from - windowStart);
    const qsizetype found = finder.isAtBoundary() ? from - windowStart : finder.toNextBoundary();
    // The window's own end is no boundary of the text unless the text ends there.
    const bool windowEnd = found >= window.size() && windowStart + window.size() < text.size();
    qsizetype cut = found < 0 || windowEnd ? text.size() : windowStart + found;
    if (cut >= text.size()) {
        // One cluster longer than the cut: cut between code points.
        cut = from;
        if (text.at(cut).isLowSurrogate())
            ++cut;
    }
    return text.mid(cut);
}

QString elidedLineStart(const QFontMetrics& metrics, const QString& text, int width)
{
    const qsizetype cap = std::max(width, 0) + kLineMargin;
    if (text.size() <= cap)
        return metrics.elidedText(text, Qt::ElideLeft, width);
    return metrics.elidedText(kEllipsis + shownSuffix(text, cap), Qt::ElideLeft, width);
}

QString elidedLine(const QFontMetrics& metrics, const QString& text, int width)
{
    const qsizetype cap = std::max(width, 0) + kLineMargin;
    if (text.size() <= cap)
        return metrics.elidedText(text, Qt::ElideRight, width);
    // The ellipsis after the prefix stays when the prefix fits (zero-width characters): the line says
    // that it does not show everything.
    return metrics.elidedText(shownPrefix(text, cap) + kEllipsis, Qt::ElideRight, width);
}

QString shownIcon(const QString& icon)
{
    return shownPrefix(icon, kIconUnits);
}

QString plainToolTip(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString shown = shownPrefix(text, kToolTipUnits);
    if (shown.size() < text.size())
        shown += kEllipsis;
    return QStringLiteral("<p style=\"white-space: pre-wrap;\">") + shown.toHtmlEscaped() + QStringLiteral("</p>");
}

QString plainToolTipTail(const QString& text)
{
    if (text.size() <= kToolTipUnits)
        return plainToolTip(text);
    return plainToolTip(kEllipsis + shownSuffix(text, kToolTipUnits - 1));
}

EditedText splitForEditing(const QString& text, qsizetype maxUnits)
{
    EditedText parts;
    parts.head = shownPrefix(text, maxUnits);
    parts.tail = text.mid(parts.head.size());
    return parts;
}

bool holdsText(const QString& head, const QString& tail, const QString& stored)
{
    return stored.size() == head.size() + tail.size() && stored.endsWith(tail) && stored.startsWith(head);
}

} // namespace ondrel
