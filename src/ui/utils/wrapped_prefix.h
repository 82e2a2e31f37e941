#pragma once

#include <QFont>
#include <QList>
#include <QString>

namespace ondrel {

// A text wrapped at a width onto at most a few lines, laying out only a prefix of it (no glyph one
// can see is narrower than 2 px), so a title of 100,000 characters costs what its first lines cost.
struct WrappedPrefix
{
    struct Line
    {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    QString head;         // the prefix laid out, its line breaks replaced as asked
    QList<Line> lines;    // where each shown line lies in `head`
    bool cut = false;     // the text goes on past the last line
    qreal lineHeight = 0; // the tallest line, at least the font's own spacing (Korean runs taller)

    QString line(qsizetype i) const { return head.mid(lines[i].start, lines[i].length); }
};

// `text` wrapped at `width` in `font` onto at most `maxLines` lines, each '\n' first read as `newline`.
WrappedPrefix wrapPrefix(const QString& text, int width, const QFont& font, int maxLines, QChar newline);

} // namespace ondrel
