/*
 * Cuts the text to a prefix sized from width and maxLines, then wraps only that prefix with
 * QTextLayout at the given width. It keeps each line's span in `head` and the tallest line height,
 * and marks the result cut when text lies past the last kept line.
 */
#include "utils/wrapped_prefix.h"

#include "utils/shown_text.h"

#include <QFontMetrics>
#include <QTextLayout>

#include <algorithm>

namespace ondrel {

WrappedPrefix wrapPrefix(const QString& text, int width, const QFont& font, int maxLines, QChar newline)
{
    WrappedPrefix out;
    // The prefix allows about width/2 characters per line plus 16. For example, width 300 with 3
    // lines keeps 3 × 166 = 498 characters.
    out.head = shownPrefix(text, maxLines * (width / 2 + 16)).replace(QLatin1Char('\n'), newline);
    out.cut = out.head.size() < text.size();
    out.lineHeight = QFontMetrics(font).lineSpacing();
    QTextLayout layout(out.head, font);
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A line past maxLines was still produced, so text goes on even when the prefix itself was
        // not shortened.
        if (out.lines.size() == maxLines) {
            out.cut = true;
            break;
        }
        line.setLineWidth(width);
        out.lineHeight = std::max(out.lineHeight, line.height());
        out.lines.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    return out;
}

} // namespace ondrel
