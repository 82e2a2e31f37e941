#pragma once

#include <QString>

class QFontMetrics;
class QLabel;

namespace ondrel {

// Text from a document or a file is shown as plain text and laid out only as far as it can be seen:
// shaping and wrapping cost grows with the whole text (a long unbreakable word or emoji sequences
// take seconds per 100,000 characters), so every surface lays out a bounded prefix of it.

// The longest prefix of `text` of at most `maxUnits` UTF-16 units that ends on a grapheme boundary
// (or on a code point when a single cluster is longer than that). The text itself when it is short.
QString shownPrefix(const QString& text, qsizetype maxUnits);
// The same from the other end: the longest suffix of at most `maxUnits` units that starts on a
// grapheme boundary.
QString shownSuffix(const QString& text, qsizetype maxUnits);

// `text` on one line of `width` pixels, cut with an ellipsis; only a prefix that can fill the width is
// laid out, and a text cut there ends with the ellipsis too.
QString elidedLine(const QFontMetrics& metrics, const QString& text, int width);
// The same with the start cut instead: the end of `text` stays (a path whose nearest part matters).
QString elidedLineStart(const QFontMetrics& metrics, const QString& text, int width);

// An icon or emoji read from a document: the few characters an icon shows.
QString shownIcon(const QString& icon);

// A tooltip that shows `text` literally: escaped inside a paragraph, so Qt's rich text detection
// never reads markup (or loads images) from it, and capped to what a tooltip can show.
QString plainToolTip(const QString& text);
// The same keeping the end of a text too long to show whole.
QString plainToolTipTail(const QString& text);

// A label for text from a document: plain text, never rich.
QLabel* makePlain(QLabel* label);

// How much of a long text an editing field holds: the field edits the head, and the tail is kept as
// stored and put back after it, so opening a page lays out only the head.
constexpr qsizetype kEditedChars = 1000;
struct EditedText
{
    QString head;
    QString tail;
};
EditedText splitForEditing(const QString& text, qsizetype maxUnits = kEditedChars);
// Whether a field holding `head`, with `tail` kept aside, shows `stored`.
bool holdsText(const QString& head, const QString& tail, const QString& stored);

} // namespace ondrel
