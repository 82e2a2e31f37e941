/*
 * Turns a page's blocks into GitHub-flavoured Markdown that is meant to read back as the same
 * blocks. markdownInline escapes what Markdown would take as syntax; helpers build fenced code,
 * HTML for toggles, percent-encoded link destinations and YAML-quoted front matter.
 * MarkdownBlockWriter keeps state between append calls: the previous block's type decides whether
 * a blank line goes first, and a counter numbers consecutive numbered items until any other kind
 * resets it. Blocks whose form needs none of that state can be made beforehand by standalone() and
 * handed to append as `written`. blocksToPlainText is a separate rendering with simple markers,
 * and it does not read back.
 */
#include "markdown_writer.h"

#include <QStringList>

namespace ondrel {

namespace {

// These are backslash-escaped wherever they stand, since each can open emphasis, code, a link,
// HTML, a table cell, an entity or a heading.
bool alwaysEscaped(QChar c)
{
    switch (c.unicode()) {
    case '\\':
    case '`':
    case '*':
    case '_':
    case '[':
    case ']':
    case '<':
    case '>':
    case '|':
    case '~':
    case '&':
    case '#': return true;
    default: return false;
    }
}

// These are escaped only as the first character of a line, where a reader can take them as block
// syntax such as a list marker.
bool escapedAtLineStart(QChar c)
{
    return c == u'-' || c == u'+' || c == u'=' || c == u':';
}

// A decimal character reference: a space becomes "&#32;" and a tab becomes "&#9;".
QString spaceEntity(QChar c)
{
    return QStringLiteral("&#%1;").arg(c.unicode());
}

// A text as one line of Markdown: its line breaks as <br>, which every kind of block can hold (a
// hard break cannot end a paragraph, and a heading is one line). A text of line breaks alone gets one
// <br> more, as a lone <br> stands for an empty block.
QString inlineText(const QString& text)
{
    if (!text.contains(u'\n'))
        return markdownInline(text);
    QStringList lines;
    for (const QString& line : text.split(u'\n'))
        lines << markdownInline(line);
    // For example, "\n" splits into two empty lines, which join as "<br>", and then gets one more
    // to make "<br><br>".
    const bool breaksAlone = !text.isEmpty() && text.count(u'\n') == text.size();
    return lines.join(QStringLiteral("<br>")) + (breaksAlone ? QStringLiteral("<br>") : QString());
}

QString htmlEscaped(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\n': out += QStringLiteral("<br>"); break;
        case '\r': out += QStringLiteral("&#13;"); break;
        default: out += c;
        }
    }
    return out;
}

QString fencedCode(const QString& text, QString language)
{
    // Line breaks in the language would end the info string early, so they become spaces.
    language.replace(u'\n', u' ').replace(u'\r', u' ');
    language = language.trimmed();
    // Backticks cannot stand in the info string of a backtick fence.
    const QChar fenceChar = language.contains(u'`') ? u'~' : u'`';
    // The fence is one longer than the longest run of its character anywhere in the text, and at
    // least 3, so no line of the code can close it. Text holding "````" gets a fence of five
    // backticks.
    int longest = 0;
    int run = 0;
    for (const QChar c : text) {
        run = c == fenceChar ? run + 1 : 0;
        longest = qMax(longest, run);
    }
    const QString fence(qMax(3, longest + 1), fenceChar);
    QString out = fence + language + u'\n';
    // Empty code puts the closing fence directly under the opening one, with no line between them.
    if (!text.isEmpty())
        out += text + u'\n';
    return out + fence;
}

// Into the growing text, without a string made on the way.
void appendUtf8(std::string& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    out.append(utf8.constData(), size_t(utf8.size()));
}

} // namespace

QString markdownInline(const QString& text, bool lineStart)
{
    // Most texts need nothing escaped: they go as they are.
    bool plain = !text.isEmpty() && text.front() != u' ' && text.front() != u'\t' && text.back() != u' ' &&
                 text.back() != u'\t' && !(lineStart && (escapedAtLineStart(text.front()) || text.front().isDigit()));
    for (qsizetype i = 0; plain && i < text.size(); ++i)
        plain = !alwaysEscaped(text[i]) && text[i] != u'\r';
    if (plain || text.isEmpty())
        return text;
    QString out;
    out.reserve(text.size() + 8);
    // Leading and trailing spaces would be dropped by a reader: they go as character references.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        out += spaceEntity(text[begin++]);
    // Trailing references are built back to front with prepend, so they keep the text's order.
    QString trailing;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        trailing.prepend(spaceEntity(text[--end]));
    // When leading spaces became entities, the first real character no longer opens the line, so
    // it needs no line-start escape.
    const bool opensLine = lineStart && begin == 0;
    // `digits` ends up just past the leading ASCII digits. For "12. x" it is 2, so the "." at
    // index 2 gets a backslash, giving "12\. x".
    qsizetype digits = begin;
    while (opensLine && digits < end && text[digits].isDigit() && text[digits].unicode() < 0x80)
        ++digits;
    for (qsizetype i = begin; i < end; ++i) {
        const QChar c = text[i];
        // A raw CR would end the line, so it is written as a reference.
        if (c == u'\r') {
            out += QStringLiteral("&#13;");
            continue;
        }
        const bool atStart = opensLine && i == begin;
        // "1." or "2)" opening a line starts an ordered list.
        const bool listNumber = opensLine && digits > begin && i == digits && (c == u'.' || c == u')');
        if (alwaysEscaped(c) || (atStart && escapedAtLineStart(c)) || listNumber)
            out += u'\\';
        out += c;
    }
    return out + trailing;
}

QString markdownDestination(const QString& path)
{
    QString out;
    for (const QChar c : path) {
        const char16_t u = c.unicode();
        // Each matching character is percent-encoded byte by byte from its UTF-8 form, in
        // uppercase hex: a space gives "%20" and "(" gives "%28". Because "%" is encoded too, any
        // percent sequence already in a path stays literal.
        if (u <= 0x20 || u == 0x7f || QStringLiteral("%<>()[]\\\"`&#?'").contains(c)) {
            const QByteArray bytes = QString(c).toUtf8();
            for (const char b : bytes)
                out += QStringLiteral("%%1").arg(static_cast<unsigned char>(b), 2, 16, QLatin1Char('0')).toUpper();
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// A YAML double-quoted scalar: "\\" and "\"" escaped, control characters as \uXXXX.
QString yamlQuoted(const QString& value)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'"') {
            out += u'\\';
            out += c;
        } else if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029 || u == 0xFEFF) {
            out += QStringLiteral("\\u") + QString::number(u, 16).toUpper().rightJustified(4, u'0');
        } else {
            out += c;
        }
    }
    return out + u'"';
}

} // namespace

std::string markdownFrontMatter(const QString& title, const QString& stem, const QString& icon)
{
    // Front matter is written only when it is needed. A page titled "회의" written as "회의.md" with
    // no icon gets none.
    if (title == stem && icon.isEmpty())
        return {};
    std::string out = "---\n";
    if (title != stem) {
        out += "title: ";
        appendUtf8(out, yamlQuoted(title));
        out += "\n";
    }
    if (!icon.isEmpty()) {
        out += "icon: ";
        appendUtf8(out, yamlQuoted(icon));
        out += "\n";
    }
    out += "---\n\n";
    return out;
}

// Every block but the first gets a blank line before it. Any kind other than numbered resets the
// counter, so the next numbered item starts again at 1.
void MarkdownBlockWriter::separate(std::string& out, BlockType type)
{
    if (type != BlockType::numbered)
        m_number = 0;
    if (m_previous)
        out += "\n";
    m_previous = type;
}

void MarkdownBlockWriter::appendListItem(std::string& out, const QString& markdown)
{
    // Card lines stay on adjacent lines and so form one list; a blank line comes only when the
    // block before was of another kind.
    if (m_previous && *m_previous != BlockType::bullet)
        out += "\n";
    m_previous = BlockType::bullet;
    m_number = 0;
    appendUtf8(out, markdown);
    out += "\n";
}

void MarkdownBlockWriter::appendRaw(std::string& out, std::string_view markdown)
{
    // Raw Markdown is separated as a text block, which also resets the numbering.
    separate(out, BlockType::text);
    out += markdown;
    out += "\n";
}

namespace {

// The Markdown of a block whose form depends on nothing around it: every kind but numbered items,
// dividers and page links, which the writer makes itself.
QString standaloneMarkdown(const BlockModel& block)
{
    switch (block.type) {
    case BlockType::heading1:
    case BlockType::heading2:
    case BlockType::heading3: {
        const int level = block.type == BlockType::heading1 ? 1 : block.type == BlockType::heading2 ? 2 : 3;
        // A heading is one line: its line breaks go as <br>.
        QString md(level, u'#');
        if (!block.text.isEmpty())
            md += u' ' + inlineText(block.text);
        return md;
    }
    case BlockType::todo:
        return (block.checked ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] ")) + inlineText(block.text);
    case BlockType::bullet: return QStringLiteral("- ") + inlineText(block.text);
    case BlockType::toggle:
        // The summary sits inside HTML, so it is HTML-escaped rather than Markdown-escaped, and
        // its line breaks become <br>.
        return QStringLiteral("<details><summary>") + htmlEscaped(block.text) + QStringLiteral("</summary></details>");
    case BlockType::code: return fencedCode(block.text, block.language);
    case BlockType::quote: return QStringLiteral("> ") + inlineText(block.text);
    case BlockType::callout: {
        QString md = QStringLiteral("> ") + block.emoji;
        if (!block.text.isEmpty())
            md += u' ' + inlineText(block.text);
        return md;
    }
    case BlockType::image: {
        QString url = block.imageUrl.value_or(QString());
        url.replace(u'\n', QStringLiteral("%0A"));
        QString escapedUrl;
        for (const QChar c : url) {
            if (c == u'<' || c == u'>' || c == u'\\' || c == u'&')
                escapedUrl += u'\\';
            escapedUrl += c;
        }
        // The alt text follows "![", so it is escaped as mid-line text and its line breaks become
        // spaces.
        QString alt = block.text;
        alt.replace(u'\n', u' ');
        return QStringLiteral("![") + markdownInline(alt, false) + QStringLiteral("](<") + escapedUrl +
               QStringLiteral(">)");
    }
    case BlockType::boardColumn: return QStringLiteral("## ") + markdownInline(block.text);
    case BlockType::numbered:
    case BlockType::divider:
    case BlockType::pageLink:
    // Canvases, board cards and plain text fall through to be written as a paragraph of their
    // text.
    case BlockType::erdCanvas:
    case BlockType::designCanvas:
    case BlockType::boardCard:
    case BlockType::text: break;
    }
    // An empty paragraph is written as a lone <br>, which reads back as an empty block.
    return block.text.isEmpty() ? QStringLiteral("<br>") : inlineText(block.text);
}

// These are the kinds that use writer state: the number counter, the first-block check and the
// link callback.
bool dependsOnWriter(BlockType type)
{
    return type == BlockType::numbered || type == BlockType::divider || type == BlockType::pageLink;
}

} // namespace

// This uses no member of the writer, which is why it can run away from the writer's thread. It
// returns nothing for the three writer-dependent kinds.
std::optional<std::string> MarkdownBlockWriter::standalone(const BlockModel& block)
{
    if (dependsOnWriter(block.type))
        return std::nullopt;
    std::string out;
    appendUtf8(out, standaloneMarkdown(block));
    return out;
}

void MarkdownBlockWriter::append(std::string& out, const BlockModel& block, const std::string* written)
{
    // This must be read before separate() records the type, because that makes m_previous set.
    const bool first = !m_previous;
    separate(out, block.type);
    // Text made beforehand is written as it is, but separate() has already run, so the spacing and
    // the number reset still follow this block.
    if (written) {
        out += *written;
        out += "\n";
        return;
    }
    QString md;
    switch (block.type) {
    // Three numbered blocks in a row give "1.", "2." and "3.". A bullet between them resets the
    // count, so the next one is "1." again.
    case BlockType::numbered: md = QStringLiteral("%1. ").arg(++m_number) + inlineText(block.text); break;
    case BlockType::divider:
        // "---" opening a file would be read as the start of front matter.
        md = first ? QStringLiteral("***") : QStringLiteral("---");
        break;
    case BlockType::pageLink: {
        // A target exists only when the block links a page and the writer was given a callback.
        // Otherwise the label is written as plain text, and an empty label as <br>.
        const std::optional<QString> target =
            block.linkedPageId && m_linkTarget ? m_linkTarget(*block.linkedPageId) : std::nullopt;
        QString label = block.text;
        label.replace(u'\n', u' ');
        // The label follows "[", so it is escaped as mid-line text.
        md = target ? u'[' + markdownInline(label, false) + QStringLiteral("](") + markdownDestination(*target) + u')'
                    : (label.isEmpty() ? QStringLiteral("<br>") : markdownInline(label));
        break;
    }
    default: md = standaloneMarkdown(block);
    }
    appendUtf8(out, md);
    out += "\n";
}

QString blocksToMarkdown(const QList<BlockModel>& blocks)
{
    std::string out;
    MarkdownBlockWriter writer;
    for (const BlockModel& block : blocks)
        writer.append(out, block);
    return QString::fromStdString(out);
}

QString blocksToPlainText(const QList<BlockModel>& blocks)
{
    QStringList lines;
    int number = 0;
    for (const BlockModel& block : blocks) {
        // This counts the same way as the writer: any block that is not a numbered item restarts
        // the numbering at 1.
        number = block.type == BlockType::numbered ? number + 1 : 0;
        switch (block.type) {
        case BlockType::todo:
            lines << (block.checked ? QStringLiteral("☑ ") : QStringLiteral("☐ ")) + block.text;
            break;
        case BlockType::bullet: lines << QStringLiteral("• ") + block.text; break;
        case BlockType::numbered: lines << QStringLiteral("%1. ").arg(number) + block.text; break;
        case BlockType::callout: lines << block.emoji + u' ' + block.text; break;
        case BlockType::divider: lines << QStringLiteral("---"); break;
        // An image is shown as its URL, or as its alt text when it has none.
        case BlockType::image: lines << block.imageUrl.value_or(block.text); break;
        default: lines << block.text;
        }
    }
    return lines.join(u'\n');
}

} // namespace ondrel
