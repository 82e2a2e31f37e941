/*
 * Turns Markdown text, single files and folder trees into ReadBlock lists and ReadPage trees. md4c
 * parses the text and calls back into Reader. Reader keeps a stack of open quotes, lists and items
 * and one current leaf, writes inline spans back as Markdown marks, and places each finished leaf
 * as a block whose kind depends on what holds it. Front matter is cut off before parsing, and its
 * title and icon lines can be moved into page meta. Folder reading walks entries in number-aware
 * order and pairs each folder with a same-named .md file as its own page. All of it shares one
 * FolderBudget, and the first refusal ends the whole read.
 */
#include "markdown_reader.h"

#include "../services/file_access.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <md4c.h>

#include <algorithm>

namespace ondrel {

namespace {

// Only tables, strikethrough and task lists are on, so a bare URL, for example, is not turned into
// a link span.
constexpr unsigned kFlags = MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH | MD_FLAG_TASKLISTS;

void appendCodePoint(std::string& out, char32_t c)
{
    // A NUL, a value past U+10FFFF or a surrogate half would give broken UTF-8, so each becomes
    // U+FFFD; "&#xD800;" ends up as U+FFFD.
    if (c == 0 || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
        c = 0xfffd;
    out += QString::fromUcs4(&c, 1).toUtf8().toStdString();
}

// A character reference as md4c hands it ("&amp;", "&#12;", "&#x1F4A1;"); an unknown name stays as written.
void appendEntity(std::string& out, std::string_view entity)
{
    // The view holds the leading '&' and trailing ';'. The size test leaves out "&#;", and the
    // digits start after "&#" or "&#x" and stop before ';'. For example, "&#x1F4A1;" gives "1F4A1"
    // and "&#12;" gives "12".
    if (entity.size() > 3 && entity[1] == '#') {
        const bool hex = entity[2] == 'x' || entity[2] == 'X';
        const std::string digits(entity.substr(hex ? 3 : 2, entity.size() - (hex ? 4 : 3)));
        bool ok = false;
        const qulonglong value = QByteArray::fromStdString(digits).toULongLong(&ok, hex ? 16 : 10);
        // Digits that do not parse, or a value above U+10FFFF, give U+FFFD rather than being
        // dropped.
        appendCodePoint(out, ok && value <= 0x10ffff ? static_cast<char32_t>(value) : 0xfffd);
        return;
    }
    // Only these names are decoded, by a linear search; they cover the common punctuation and
    // symbols.
    static const std::pair<std::string_view, char32_t> named[] = {
        {"&amp;", '&'},      {"&lt;", '<'},       {"&gt;", '>'},       {"&quot;", '"'},     {"&apos;", '\''},
        {"&nbsp;", 0xa0},    {"&copy;", 0xa9},    {"&reg;", 0xae},     {"&trade;", 0x2122}, {"&hellip;", 0x2026},
        {"&mdash;", 0x2014}, {"&ndash;", 0x2013}, {"&middot;", 0xb7},  {"&times;", 0xd7},   {"&rarr;", 0x2192},
        {"&larr;", 0x2190},  {"&lsquo;", 0x2018}, {"&rsquo;", 0x2019}, {"&ldquo;", 0x201c}, {"&rdquo;", 0x201d}};
    for (const auto& [name, c] : named)
        if (entity == name) {
            appendCodePoint(out, c);
            return;
        }
    out += entity;
}

// md4c splits an attribute into runs whose offsets end with one equal to the attribute's size, so
// the loop stops there. Entity runs are decoded and NUL runs become U+FFFD; with no text or
// offsets the result is empty.
std::string attributeText(const MD_ATTRIBUTE& a)
{
    std::string out;
    if (!a.text || !a.substr_offsets)
        return out;
    for (int i = 0; a.substr_offsets[i] < a.size; ++i) {
        const std::string_view part(a.text + a.substr_offsets[i], a.substr_offsets[i + 1] - a.substr_offsets[i]);
        switch (a.substr_types[i]) {
        case MD_TEXT_ENTITY: appendEntity(out, part); break;
        case MD_TEXT_NULLCHAR: appendCodePoint(out, 0xfffd); break;
        default: out += part;
        }
    }
    return out;
}

bool isBreakTag(std::string_view html)
{
    static const QRegularExpression br(QStringLiteral("^<br\\s*/?>$"), QRegularExpression::CaseInsensitiveOption);
    // The whole tag must be a line-break tag, such as "<br>", "<BR/>" or "<br />". The size check
    // keeps long raw HTML away from the regex.
    return html.size() < 16 && br.match(QString::fromUtf8(html.data(), qsizetype(html.size()))).hasMatch();
}

// Whether a code point is one an emoji starts with (pictographs, dingbats, the arrows and symbols
// given emoji form, keycaps and flags).
bool startsEmoji(char32_t c)
{
    // Whole blocks are taken, so a plain arrow such as U+2192 counts as an emoji start too.
    return (c >= 0x1f000 && c <= 0x1faff) || (c >= 0x2600 && c <= 0x27bf) || (c >= 0x2300 && c <= 0x23ff) ||
           (c >= 0x2b00 && c <= 0x2bff) || (c >= 0x2190 && c <= 0x21ff) || c == 0x203c || c == 0x2049 || c == 0x2122 ||
           c == 0x2139 || c == 0x3030 || c == 0x303d || c == 0x3297 || c == 0x3299 || c == 0xa9 || c == 0xae;
}

// The emoji a quote opens with ("💡 오늘…"), as a callout reads it; empty when it opens otherwise.
QString leadingEmoji(const QString& text)
{
    if (text.isEmpty())
        return {};
    // The first grapheme cluster is taken so that joined sequences, skin tones, flags and
    // variation selectors stay one emoji. Its first code point decides whether it is one at all.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = graphemes.toNextBoundary();
    if (end <= 0)
        return {};
    const char32_t first = QStringView(text).left(end).toUcs4().value(0);
    if (!startsEmoji(first))
        return {};
    // The emoji must stand alone: "💡 오늘" gives "💡", "💡오늘" gives nothing, and "💡" alone gives "💡".
    if (end < text.size() && text[end] != u' ')
        return {};
    return text.left(end);
}

// Decodes a toggle summary from raw HTML: line-break tags become newlines, then each entity match
// goes through appendEntity. "a&amp;b<br>c" becomes "a&b" and "c" on two lines. Unknown names stay
// as written.
QString htmlUnescaped(QString text)
{
    static const QRegularExpression br(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    text.replace(br, QStringLiteral("\n"));
    static const QRegularExpression entity(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z]{2,8});"));
    QString out;
    qsizetype at = 0;
    // The result is rebuilt piece by piece: the text between matches is copied, each match is
    // decoded, and the tail after the last match is appended.
    for (auto it = entity.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(text).mid(at, m.capturedStart() - at).toString();
        std::string decoded;
        appendEntity(decoded, m.captured().toStdString());
        out += QString::fromStdString(decoded);
        at = m.capturedEnd();
    }
    return out + QStringView(text).mid(at).toString();
}

// Collects blocks from md4c's callbacks. The static functions recover the Reader from md4c's user
// pointer and always return 0, so parsing never stops early.
class Reader
{
public:
    std::vector<ReadBlock> blocks;

    static int enterBlock(MD_BLOCKTYPE type, void* detail, void* self)
    {
        static_cast<Reader*>(self)->enter(type, detail);
        return 0;
    }
    static int leaveBlock(MD_BLOCKTYPE type, void*, void* self)
    {
        static_cast<Reader*>(self)->leave(type);
        return 0;
    }
    static int enterSpan(MD_SPANTYPE type, void* detail, void* self)
    {
        static_cast<Reader*>(self)->openSpan(type, detail);
        return 0;
    }
    static int leaveSpan(MD_SPANTYPE type, void*, void* self)
    {
        static_cast<Reader*>(self)->closeSpan(type);
        return 0;
    }
    static int onText(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* self)
    {
        static_cast<Reader*>(self)->addText(type, std::string_view(text, size));
        return 0;
    }

private:
    enum class Container { quote, list, item };
    struct Open
    {
        Container kind;
        BlockType itemType = BlockType::bullet;
        bool checked = false;
        // Blocks placed while this container was open, nested ones included. Zero on leaving means
        // the container was empty.
        int leaves = 0;
    };
    enum class LeafKind { paragraph, heading, code, html, table };
    // An inline span still open; start is its byte offset into the leaf's UTF-8 text, where its
    // inner text begins.
    struct Span
    {
        MD_SPANTYPE type;
        size_t start;
        std::string target = {};
    };
    struct Leaf
    {
        LeafKind kind = LeafKind::paragraph;
        bool implicit = false; // the text of a tight list item, which md4c gives no paragraph
        int level = 1;
        QString language = {};
        std::string text = {};
        // Spans opened while no other span was open. Paragraphs with exactly one of these can
        // become image or link blocks.
        int topSpans = 0;
        // Set by any non-blank text outside every span; line breaks do not count.
        bool textOutside = false;
        std::string lead = {};  // the text before the first span outside every span
        bool textAfter = false; // text outside every span after the first span opened
        // The last outermost span closed, with lastTopInner holding its text before marks were
        // added around it.
        std::optional<Span> lastTop = {};
        std::string lastTopInner = {};
        // The table's column count, used to write the delimiter row under the header.
        unsigned columns = 0;
    };

    // Open containers, innermost last; place reads it from the end.
    std::vector<Open> m_open;
    // The leaf receiving text; there is at most one, because startLeaf refuses a second.
    std::optional<Leaf> m_leaf;
    // Open spans, innermost last, cleared whenever a leaf finishes.
    std::vector<Span> m_spans;
    BlockType m_listType = BlockType::bullet;

    void startLeaf(LeafKind kind)
    {
        // Text of a tight list item is closed as its own block before a nested block starts, so
        // the two do not merge.
        closeImplicit();
        // While a leaf is open, a new leaf start is ignored and its text joins the open leaf. This
        // is how table cells stay in the table's text.
        if (m_leaf) // a leaf inside a leaf (md4c gives none, but a table cell's text is the table's)
            return;
        m_leaf = Leaf{.kind = kind};
    }
    void closeImplicit()
    {
        if (m_leaf && m_leaf->implicit)
            finishLeaf();
    }

    void enter(MD_BLOCKTYPE type, void* detail)
    {
        // Rows, cells and sections of an open table only add separators to its text. They never
        // start blocks.
        if (m_leaf && m_leaf->kind == LeafKind::table) {
            enterTablePart(type);
            return;
        }
        switch (type) {
        case MD_BLOCK_QUOTE:
            closeImplicit();
            m_open.push_back({Container::quote});
            break;
        case MD_BLOCK_UL:
        case MD_BLOCK_OL:
            closeImplicit();
            m_open.push_back({Container::list, type == MD_BLOCK_UL ? BlockType::bullet : BlockType::numbered});
            break;
        case MD_BLOCK_LI: {
            closeImplicit();
            const auto* li = static_cast<const MD_BLOCK_LI_DETAIL*>(detail);
            Open item{Container::item};
            // The enclosing list is the last open container, so the item takes its bullet or
            // numbered kind. An item with no list around it is a bullet.
            item.itemType = m_open.empty() ? BlockType::bullet : m_open.back().itemType;
            if (li && li->is_task) {
                item.itemType = BlockType::todo;
                item.checked = li->task_mark == 'x' || li->task_mark == 'X';
            }
            m_open.push_back(item);
            break;
        }
        // A divider has no text, so it is placed at once; place never retypes dividers.
        case MD_BLOCK_HR:
            closeImplicit();
            place(ReadBlock{.type = BlockType::divider}, false);
            break;
        case MD_BLOCK_H:
            startLeaf(LeafKind::heading);
            // finishLeaf maps levels 1 and 2 directly; levels 3 to 6 all become heading3.
            m_leaf->level = static_cast<int>(static_cast<const MD_BLOCK_H_DETAIL*>(detail)->level);
            break;
        case MD_BLOCK_CODE: {
            startLeaf(LeafKind::code);
            const auto* code = static_cast<const MD_BLOCK_CODE_DETAIL*>(detail);
            // The info string after the fence, trimmed, becomes the language: "```cpp" gives
            // "cpp".
            m_leaf->language = QString::fromStdString(attributeText(code->info)).trimmed();
            break;
        }
        case MD_BLOCK_HTML: startLeaf(LeafKind::html); break;
        case MD_BLOCK_P: startLeaf(LeafKind::paragraph); break;
        case MD_BLOCK_TABLE:
            startLeaf(LeafKind::table);
            m_leaf->columns = static_cast<const MD_BLOCK_TABLE_DETAIL*>(detail)->col_count;
            break;
        default: break;
        }
    }

    // A table is kept as its text, written again row by row.
    void enterTablePart(MD_BLOCKTYPE type)
    {
        // Rows are written as text: "|" opens a row, each cell is " text |", and a row ends with a
        // newline. A header "a", "b" gives "| a | b |" and then "| --- | --- |". Column alignment
        // is not kept.
        if (type == MD_BLOCK_TR)
            m_leaf->text += "|";
        else if (type == MD_BLOCK_TH || type == MD_BLOCK_TD)
            m_leaf->text += " ";
    }

    void leave(MD_BLOCKTYPE type)
    {
        // Every inner table part ends here. Only the table's own end falls through and finishes
        // the leaf.
        if (m_leaf && m_leaf->kind == LeafKind::table && type != MD_BLOCK_TABLE) {
            if (type == MD_BLOCK_TH || type == MD_BLOCK_TD)
                m_leaf->text += " |";
            else if (type == MD_BLOCK_TR)
                m_leaf->text += "\n";
            else if (type == MD_BLOCK_THEAD) {
                m_leaf->text += "|";
                for (unsigned i = 0; i < m_leaf->columns; ++i)
                    m_leaf->text += " --- |";
                m_leaf->text += "\n";
            }
            return;
        }
        switch (type) {
        case MD_BLOCK_P:
        case MD_BLOCK_H:
        case MD_BLOCK_CODE:
        case MD_BLOCK_HTML:
        case MD_BLOCK_TABLE:
            if (m_leaf)
                finishLeaf();
            break;
        case MD_BLOCK_LI:
        case MD_BLOCK_QUOTE: {
            // A pending implicit leaf is placed first, so it counts toward this container's leaves
            // before the empty test.
            closeImplicit();
            if (m_open.empty())
                break;
            const Open open = m_open.back();
            // The container is still on the stack here, so place finds it as the holder and types
            // the empty block by it.
            if (open.leaves == 0) // an empty item or quote is still a block
                place(ReadBlock{.type = open.kind == Container::quote ? BlockType::quote : open.itemType,
                                .checked = open.checked},
                      false);
            m_open.pop_back();
            break;
        }
        case MD_BLOCK_UL:
        case MD_BLOCK_OL:
            closeImplicit();
            if (!m_open.empty())
                m_open.pop_back();
            break;
        default: break;
        }
    }

    // Text or spans with no leaf open come from a tight list item. An implicit leaf is made, and
    // the next block start or container end closes it.
    Leaf& leafForText()
    {
        if (!m_leaf) {
            m_leaf = Leaf{};
            m_leaf->implicit = true;
        }
        return *m_leaf;
    }

    void openSpan(MD_SPANTYPE type, void* detail)
    {
        Leaf& leaf = leafForText();
        // The span's inner text begins at the current end of the leaf's text; closeSpan later
        // replaces everything from there.
        Span span{type, leaf.text.size(), {}};
        if (type == MD_SPAN_A)
            span.target = attributeText(static_cast<const MD_SPAN_A_DETAIL*>(detail)->href);
        else if (type == MD_SPAN_IMG)
            span.target = attributeText(static_cast<const MD_SPAN_IMG_DETAIL*>(detail)->src);
        // Only outermost spans are counted; a link inside bold does not add to topSpans.
        if (m_spans.empty())
            ++leaf.topSpans;
        m_spans.push_back(std::move(span));
    }

    // Spans that map to no block keep their marks, so "**중요**" stays as it was written.
    void closeSpan(MD_SPANTYPE)
    {
        // Spans close innermost first, so the top of the stack is the span closing and the type
        // argument is not needed.
        if (m_spans.empty() || !m_leaf)
            return;
        Span span = std::move(m_spans.back());
        m_spans.pop_back();
        std::string& text = m_leaf->text;
        // Any nested spans have already been rewritten, so inner holds their marks too.
        const std::string inner = text.substr(span.start);
        std::string written;
        switch (span.type) {
        case MD_SPAN_EM: written = "*" + inner + "*"; break;
        case MD_SPAN_STRONG: written = "**" + inner + "**"; break;
        case MD_SPAN_DEL: written = "~~" + inner + "~~"; break;
        case MD_SPAN_CODE: {
            // A backtick inside needs a double fence with padding spaces: "a`b" is written as "``
            // a`b ``".
            const std::string fence = inner.find('`') == std::string::npos ? "`" : "`` ";
            written = fence + inner + (fence.size() > 1 ? " ``" : "`");
            break;
        }
        case MD_SPAN_A:
            // A link whose text equals its target was an autolink and is written back as
            // "<target>"; any other link is written as "[text](target)".
            written = inner == span.target ? "<" + inner + ">" : "[" + inner + "](" + span.target + ")";
            break;
        case MD_SPAN_IMG: written = "![" + inner + "](" + span.target + ")"; break;
        default: written = inner;
        }
        text.replace(span.start, std::string::npos, written);
        // Only outermost spans are recorded, keeping their unmarked inner text for image and link
        // detection in finishLeaf.
        if (m_spans.empty()) {
            m_leaf->lastTopInner = inner;
            m_leaf->lastTop = std::move(span);
        }
    }

    void addText(MD_TEXTTYPE type, std::string_view text)
    {
        Leaf& leaf = leafForText();
        // The flags record whether the paragraph is only one span, or leading text then one link
        // with nothing after. Blank text and breaks are ignored.
        if (m_spans.empty() && type != MD_TEXT_SOFTBR && type != MD_TEXT_BR &&
            text.find_first_not_of(" \t") != std::string_view::npos) {
            leaf.textOutside = true;
            if (leaf.topSpans > 0)
                leaf.textAfter = true;
        }
        // Text before the first outermost span, with breaks as newlines, is saved as the lead of a
        // possible icon-plus-link card.
        if (m_spans.empty() && leaf.topSpans == 0)
            leaf.lead += type == MD_TEXT_BR || type == MD_TEXT_SOFTBR ? std::string_view("\n") : text;
        switch (type) {
        case MD_TEXT_NULLCHAR: appendCodePoint(leaf.text, 0xfffd); break;
        case MD_TEXT_BR:
        case MD_TEXT_SOFTBR: leaf.text += "\n"; break;
        case MD_TEXT_ENTITY: appendEntity(leaf.text, text); break;
        // Inline "<br>" in ordinary text is a line break, but inside a raw HTML block it stays as
        // written.
        case MD_TEXT_HTML:
            if (leaf.kind != LeafKind::html && isBreakTag(text))
                leaf.text += "\n";
            else
                leaf.text += text;
            break;
        default: leaf.text += text;
        }
    }

    void finishLeaf()
    {
        // The leaf is taken out and the spans cleared before placing, so no later text can land in
        // a finished leaf.
        Leaf leaf = std::move(*m_leaf);
        m_leaf.reset();
        m_spans.clear();
        QString text = QString::fromUtf8(leaf.text.data(), qsizetype(leaf.text.size()));
        ReadBlock block;
        switch (leaf.kind) {
        // md4c ends code text with a newline, and one is dropped. keepKind keeps code as code
        // inside quotes and items.
        case LeafKind::code:
            if (text.endsWith(u'\n'))
                text.chop(1);
            block = {.type = BlockType::code, .text = text, .language = leaf.language};
            place(block, true);
            return;
        case LeafKind::heading:
            block.type = leaf.level == 1   ? BlockType::heading1
                         : leaf.level == 2 ? BlockType::heading2
                                           : BlockType::heading3;
            break;
        case LeafKind::html: {
            while (text.endsWith(u'\n'))
                text.chop(1);
            // The whole HTML block must be one details element with a summary and nothing else,
            // and the summary must hold no second "</summary>". That content becomes a toggle.
            static const QRegularExpression details(
                QStringLiteral("^<details>\\s*<summary>(.*)</summary>\\s*</details>$"),
                QRegularExpression::DotMatchesEverythingOption | QRegularExpression::InvertedGreedinessOption);
            if (const auto m = details.match(text);
                m.hasMatch() && !m.captured(1).contains(QLatin1String("</summary>"))) {
                block.type = BlockType::toggle;
                text = htmlUnescaped(m.captured(1));
            } else if (isBreakTag(text.trimmed().toStdString())) {
                text = QStringLiteral("\n");
            }
            break;
        }
        case LeafKind::table:
            if (text.endsWith(u'\n'))
                text.chop(1);
            break;
        case LeafKind::paragraph:
            // A paragraph that is only one image becomes an image block, with its alt text as the
            // text. One that is only a link keeps its written text and also records the link's
            // target and text.
            if (leaf.topSpans == 1 && !leaf.textOutside && leaf.lastTop) {
                if (leaf.lastTop->type == MD_SPAN_IMG) {
                    block.type = BlockType::image;
                    if (!leaf.lastTop->target.empty())
                        block.imageUrl = QString::fromStdString(leaf.lastTop->target);
                    text = QString::fromStdString(leaf.lastTopInner);
                } else if (leaf.lastTop->type == MD_SPAN_A) {
                    block.linkTarget = QString::fromStdString(leaf.lastTop->target);
                    block.linkText = QString::fromStdString(leaf.lastTopInner);
                }
            } else if (leaf.topSpans == 1 && !leaf.textAfter && leaf.lastTop && leaf.lastTop->type == MD_SPAN_A) {
                // Text and then one link ("🔥 [카드](카드.md)"), as a board lists a card with an icon.
                block.linkTarget = QString::fromStdString(leaf.lastTop->target);
                block.linkText = QString::fromStdString(leaf.lastTopInner);
                block.linkLead = QString::fromStdString(leaf.lead);
            }
            break;
        }
        // A run of line breaks alone has one more than the text (a lone <br> is an empty block).
        if (!text.isEmpty() && text.count(u'\n') == text.size())
            text.chop(1);
        // For example, a paragraph of two bare "<br>" lines reads as "\n\n" and keeps "\n".
        block.text = text;
        place(block, false);
    }

    // Places a block by what holds it: the first block of a list item takes the item's kind, one in a
    // quote is a quote or (opening with an emoji) a callout.
    void place(ReadBlock block, bool keepKind)
    {
        // Lists are passed over because an item, not its list, decides a block's kind. With no
        // quote or item open, the block keeps its own kind.
        Open* holder = nullptr;
        for (auto it = m_open.rbegin(); it != m_open.rend(); ++it)
            if (it->kind != Container::list) {
                holder = &*it;
                break;
            }
        if (holder && !keepKind && block.type != BlockType::divider) {
            if (holder->kind == Container::item && holder->leaves == 0) {
                block.type = holder->itemType;
                block.checked = holder->checked;
                block.imageUrl.reset();
            } else if (holder->kind == Container::quote) {
                block.imageUrl.reset();
                block.type = BlockType::quote;
                if (const QString emoji = leadingEmoji(block.text); !emoji.isEmpty()) {
                    block.type = BlockType::callout;
                    block.emoji = emoji;
                    // The emoji and the one space after it are cut; an emoji with nothing after it
                    // leaves empty text.
                    block.text = block.text.mid(emoji.size() + 1);
                }
            } else if (block.type != BlockType::toggle) {
                block.type = BlockType::text;
                block.imageUrl.reset();
            }
            // A link target survives only on text and bullet blocks, so a card link inside a
            // bullet list is kept.
            if (block.type != BlockType::text && block.type != BlockType::bullet)
                block.linkTarget.reset();
        }
        // All open containers count the block, so an outer quote holding only a nested list is not
        // empty.
        for (Open& open : m_open)
            ++open.leaves;
        blocks.push_back(std::move(block));
    }
};

// Front matter ("---" lines around YAML at the very top) is kept as a YAML code block.
std::optional<std::pair<QString, size_t>> frontMatter(std::string_view text)
{
    // The first line must be exactly "---". Without a closing "---" or "..." line the function
    // returns nothing, and the whole text is read as Markdown.
    if (!(text.starts_with("---\n") || text.starts_with("---\r\n")))
        return std::nullopt;
    size_t at = text.find('\n') + 1;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line = text.substr(at, (end == std::string_view::npos ? text.size() : end) - at);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line == "---" || line == "...") {
            const size_t bodyStart = text.find('\n') + 1;
            QString body = QString::fromUtf8(text.data() + bodyStart, qsizetype(at - bodyStart));
            body.remove(u'\r');
            if (body.endsWith(u'\n'))
                body.chop(1);
            // It returns the body and the offset just past the closing line. "---\ntitle:
            // A\n---\n# H" gives body "title: A" and offset 17.
            return std::pair(body, next);
        }
        at = next;
    }
    return std::nullopt;
}

// The value of a `key: value` line as YAML reads a scalar written on one line: a double-quoted string
// with its escapes, a single-quoted one ('' for a quote) or a plain scalar, a trailing comment left
// off; nothing for any other form (a block scalar, a list, a null, an unknown escape), which stays text.
std::optional<QString> yamlScalar(QStringView v)
{
    // Strings such as "true" or "12" come back as text. YAML types are not applied.
    v = v.trimmed();
    const auto onlyComment = [](QStringView rest) {
        rest = rest.trimmed();
        return rest.isEmpty() || rest.startsWith(u'#');
    };
    if (v.startsWith(u'"')) {
        QString out;
        for (qsizetype i = 1; i < v.size(); ++i) {
            if (v[i] == u'"') {
                if (!onlyComment(v.mid(i + 1)) || !out.isValidUtf16())
                    return std::nullopt;
                return out;
            }
            if (v[i] != u'\\') {
                out += v[i];
                continue;
            }
            // A backslash at the end of the line has nothing to escape, so the value is refused.
            if (++i >= v.size())
                return std::nullopt;
            int digits = 0;
            switch (v[i].unicode()) {
            case u'0': out += QChar(u'\0'); break;
            case u'a': out += u'\a'; break;
            case u'b': out += u'\b'; break;
            case u't':
            case u'\t': out += u'\t'; break;
            case u'n': out += u'\n'; break;
            case u'v': out += u'\v'; break;
            case u'f': out += u'\f'; break;
            case u'r': out += u'\r'; break;
            case u'e': out += QChar(0x1b); break;
            case u' ': out += u' '; break;
            case u'"': out += u'"'; break;
            case u'/': out += u'/'; break;
            case u'\\': out += u'\\'; break;
            case u'N': out += QChar(0x85); break;
            case u'_': out += QChar(0xa0); break;
            case u'L': out += QChar(0x2028); break;
            case u'P': out += QChar(0x2029); break;
            case u'x': digits = 2; break;
            case u'u': digits = 4; break;
            case u'U': digits = 8; break;
            default: return std::nullopt;
            }
            if (digits == 0)
                continue;
            const QStringView hex = v.mid(i + 1, digits);
            // Exactly the expected number of hex digits must follow, with at least one more
            // character after them for the closing quote. "\x4" and "\xZZ" are refused.
            if (hex.size() != digits || i + digits >= v.size() || !std::all_of(hex.begin(), hex.end(), [](QChar c) {
                    const char16_t u = c.unicode();
                    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
                }))
                return std::nullopt;
            const char32_t code = hex.toUInt(nullptr, 16);
            if (code > 0x10ffff)
                return std::nullopt;
            // The index moves past the digits; the loop's increment then moves past the last one.
            i += digits;
            // \u takes UTF-16 units, so a pair of them ("\uD83D\uDE00") gives one character.
            if (digits == 4)
                out += QChar(char16_t(code));
            else
                out += QString::fromUcs4(&code, 1);
        }
        return std::nullopt; // no closing quote on the line
    }
    if (v.startsWith(u'\'')) {
        QString out;
        for (qsizetype i = 1; i < v.size(); ++i) {
            if (v[i] != u'\'') {
                out += v[i];
            } else if (i + 1 < v.size() && v[i + 1] == u'\'') {
                out += u'\'';
                ++i;
            } else {
                return onlyComment(v.mid(i + 1)) ? std::optional(out) : std::nullopt;
            }
        }
        return std::nullopt;
    }
    // A plain scalar ends before " #"; one that opens with an indicator or holds ": " is another form.
    for (qsizetype i = 1; i < v.size(); ++i)
        if (v[i] == u'#' && (v[i - 1] == u' ' || v[i - 1] == u'\t')) {
            // The comment is cut only after a space or tab, so "a#b" stays whole while "회의 # 메모"
            // gives "회의".
            v = v.left(i).trimmed();
            break;
        }
    static const QString indicators = QStringLiteral("[]{}&*!|>%@`#,");
    // Values YAML reads as something other than a one-line string are refused: empty values,
    // leading indicators, null spellings, a ": " inside (a map), or a leading "- ", "? " or ": ".
    if (v.isEmpty() || indicators.contains(v.front()) || v == u'~' || v == QLatin1String("null") ||
        v == QLatin1String("Null") || v == QLatin1String("NULL") || v.contains(QLatin1String(": ")) ||
        ((v.front() == u'-' || v.front() == u'?' || v.front() == u':') && (v.size() == 1 || v[1] == u' ')))
        return std::nullopt;
    return v.toString();
}

// Takes `title:` and `icon:` lines out of a front matter's body into `meta`; returns what is left,
// empty when only blank lines are. A key whose value goes on over more lines, or whose icon is not one
// emoji, stays in the body.
QString takePageMeta(const QString& body, ReadPageMeta& meta)
{
    // "title:" must be followed by a space or tab before its value, so "title:x" stays in the
    // body. An empty value is refused by yamlScalar and also stays.
    static const QRegularExpression keyLine(QStringLiteral("^(title|icon)[ \t]*:(?:[ \t](.*))?$"));
    const QStringList lines = body.split(u'\n');
    QStringList kept;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const auto m = keyLine.match(line);
        // An indented non-blank next line means the value goes on over more lines. The key is then
        // left in the body.
        const bool continued = i + 1 < lines.size() &&
                               (lines[i + 1].startsWith(u' ') || lines[i + 1].startsWith(u'\t')) &&
                               !lines[i + 1].trimmed().isEmpty();
        std::optional<QString> value = m.hasMatch() && !continued ? yamlScalar(m.capturedView(2)) : std::nullopt;
        // An icon must be exactly one emoji as leadingEmoji sees it. "🔥 불" or plain text stays in
        // the body.
        if (value && m.capturedView(1) == QLatin1String("icon") && leadingEmoji(*value) != *value)
            value.reset();
        if (!value) {
            kept << line;
            continue;
        }
        (m.capturedView(1) == QLatin1String("title") ? meta.title : meta.icon) = std::move(*value);
    }
    QString rest = kept.join(u'\n');
    // If only blank lines remain, nothing is returned, so no empty YAML block is made. A repeated
    // key lets its later line win.
    return rest.trimmed().isEmpty() ? QString() : rest;
}

QString titleOfFile(const QFileInfo& info)
{
    const QString name = info.fileName();
    // The name without its last suffix and the dot before it: "a.b.md" gives "a.b".
    return name.left(name.size() - info.suffix().size() - 1);
}

bool isMarkdownName(const QFileInfo& info)
{
    // The test ignores letter case, so "NOTE.MD" counts.
    const QString suffix = info.suffix().toLower();
    return suffix == QLatin1String("md") || suffix == QLatin1String("markdown");
}

// Limits shared by one whole import. Files and bytes are counted before reading, and skipped
// counts symbolic links, hidden entries and files that are not Markdown.
struct FolderBudget
{
    int files = 0;
    qint64 bytes = 0;
    int skipped = 0;
};

std::optional<QString> readFileInto(const QFileInfo& info, ReadPage& page, FolderBudget& budget)
{
    // The size on disk is checked before anything is read. Total bytes may reach four times the
    // per-file limit.
    if (info.size() > kMaxMarkdownFileBytes)
        return QStringLiteral("%1: 파일이 너무 큽니다 (최대 %2MB).")
            .arg(info.fileName())
            .arg(kMaxMarkdownFileBytes >> 20);
    if (++budget.files > kMaxMarkdownFiles)
        return QStringLiteral("파일이 너무 많습니다 (최대 %1개).").arg(kMaxMarkdownFiles);
    budget.bytes += info.size();
    if (budget.bytes > 4 * kMaxMarkdownFileBytes)
        return QStringLiteral("폴더가 너무 큽니다 (최대 %1MB).").arg((4 * kMaxMarkdownFileBytes) >> 20);
    QString error;
    const std::optional<std::string> bytes = readWholeFile(info.absoluteFilePath(), &error);
    if (!bytes)
        return QStringLiteral("%1: 파일을 읽을 수 없습니다.").arg(info.fileName());
    // The bytes read are checked again for size, NUL characters and valid UTF-8 before parsing.
    if (const auto refusal = markdownRefusal(*bytes))
        return QStringLiteral("%1: %2").arg(info.fileName(), *refusal);
    ReadPageMeta meta;
    page.blocks = readMarkdown(*bytes, meta);
    // A front-matter title replaces the name-based title. The icon is always assigned, so a file
    // without one leaves it empty.
    if (meta.title)
        page.title = *meta.title;
    page.icon = meta.icon;
    page.sourcePath = QDir::cleanPath(info.absoluteFilePath());
    return std::nullopt;
}

std::optional<QString> readFolderInto(const QDir& dir, ReadPage& page, FolderBudget& budget, int depth)
{
    // Nested folders are refused once depth passes the limit. The top folder's contents are read
    // at depth 1.
    if (depth > kMaxMarkdownFolderDepth)
        return QStringLiteral("폴더가 너무 깊습니다 (최대 %1단계).").arg(kMaxMarkdownFolderDepth);
    QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::NoSort);
    // Readability is checked after listing. An unreadable folder refuses the whole read rather
    // than being skipped.
    if (!dir.isReadable())
        return QStringLiteral("%1: 폴더를 읽을 수 없습니다.").arg(dir.dirName());
    QCollator collator;
    collator.setNumericMode(true);
    // Number-aware comparison puts "2" before "10", so children keep the order a person expects.
    std::sort(entries.begin(), entries.end(),
              [&](const QFileInfo& a, const QFileInfo& b) { return collator.compare(a.fileName(), b.fileName()) < 0; });
    // Only real subfolders are collected, so that "x.md" next to folder "x" can be recognised as
    // that folder's page.
    QSet<QString> folders;
    for (const QFileInfo& e : entries)
        if (e.isDir() && !e.isSymLink())
            folders.insert(e.fileName());
    for (const QFileInfo& e : entries) {
        // Links are not followed: they could lead out of the folder or round in a loop.
        if (e.isSymLink() || e.fileName().startsWith(u'.')) {
            ++budget.skipped;
            continue;
        }
        if (e.isDir()) {
            // A subfolder becomes a child page titled by its name. Its "name.md" beside it, if
            // any, gives the page's blocks, and its contents become that page's children.
            ReadPage child{.title = e.fileName()};
            const QFileInfo own(dir.filePath(e.fileName() + QStringLiteral(".md")));
            if (own.isFile() && !own.isSymLink())
                if (auto refusal = readFileInto(own, child, budget))
                    return refusal;
            if (auto refusal = readFolderInto(QDir(e.absoluteFilePath()), child, budget, depth + 1))
                return refusal;
            page.children.push_back(std::move(child));
        } else if (isMarkdownName(e)) {
            if (e.suffix() == QLatin1String("md") && folders.contains(titleOfFile(e)))
                continue; // the folder's own page
            ReadPage child{.title = titleOfFile(e)};
            if (auto refusal = readFileInto(e, child, budget))
                return refusal;
            page.children.push_back(std::move(child));
        } else {
            // Files that are not Markdown, such as images, are counted but not read.
            ++budget.skipped;
        }
    }
    return std::nullopt;
}

} // namespace

// The size test comes first so large input is not scanned. A strict UTF-8 decode then flags any
// invalid sequence.
std::optional<QString> markdownRefusal(std::string_view bytes)
{
    if (static_cast<qint64>(bytes.size()) > kMaxMarkdownFileBytes)
        return QStringLiteral("파일이 너무 큽니다 (최대 %1MB).").arg(kMaxMarkdownFileBytes >> 20);
    if (bytes.find('\0') != std::string_view::npos)
        return QStringLiteral("텍스트 파일이 아닙니다 (NUL 문자가 들어 있습니다).");
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (decoder.hasError())
        return QStringLiteral("UTF-8 텍스트가 아닙니다. UTF-8로 저장한 뒤 다시 가져오세요.");
    return std::nullopt;
}

std::optional<std::vector<ReadColumn>> readBoard(const std::vector<ReadBlock>& blocks)
{
    // A board starts with the marker text as a plain text block. Anything after it must be level-2
    // headings for columns or bullets for cards.
    if (blocks.empty() || blocks.front().type != BlockType::text || blocks.front().text != QLatin1String(kBoardMarker))
        return std::nullopt;
    std::vector<ReadColumn> columns;
    for (size_t i = 1; i < blocks.size(); ++i) {
        const ReadBlock& b = blocks[i];
        if (b.type == BlockType::heading2) {
            columns.push_back({.name = b.text});
            continue;
        }
        // A bullet before any column, or any other kind of block, means the page is not a board.
        // An empty board still gives an empty column list.
        if (b.type != BlockType::bullet || columns.empty())
            return std::nullopt; // anything else is a page of the user's own
        ReadCard card;
        if (b.linkTarget) {
            card.title = b.linkText;
            card.linkTarget = b.linkTarget;
            // A lead before the link must be exactly one emoji and a space. "🔥 [카드](카드.md)" gives
            // emoji "🔥", title "카드" and target "카드.md".
            if (!b.linkLead.isEmpty()) {
                card.emoji = leadingEmoji(b.linkLead);
                if (card.emoji.isEmpty() || b.linkLead != card.emoji + u' ')
                    return std::nullopt;
            }
        } else {
            card.emoji = leadingEmoji(b.text);
            // Without a link, a leading emoji and its space are cut from the title: "✅ 완료" gives
            // "✅" and "완료".
            card.title = card.emoji.isEmpty() ? b.text : b.text.mid(card.emoji.size() + 1);
        }
        columns.back().cards.push_back(std::move(card));
    }
    return columns;
}

namespace {

std::vector<ReadBlock> readMarkdownWith(std::string_view text, ReadPageMeta* meta)
{
    // A UTF-8 byte order mark is dropped first, so a "---" line right after it is still seen as
    // front matter.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    Reader reader;
    if (const auto front = frontMatter(text)) {
        // With meta, title and icon lines are moved out and the rest becomes a YAML code block, or
        // none when empty. Without meta, the whole body is kept, even an empty one.
        const QString rest = meta ? takePageMeta(front->first, *meta) : front->first;
        if (!rest.isEmpty() || !meta)
            reader.blocks.push_back({.type = BlockType::code, .text = rest, .language = QStringLiteral("yaml")});
        // Markdown parsing starts after the closing front-matter line.
        text.remove_prefix(front->second);
    }
    MD_PARSER parser{};
    parser.flags = kFlags;
    parser.enter_block = &Reader::enterBlock;
    parser.leave_block = &Reader::leaveBlock;
    parser.enter_span = &Reader::enterSpan;
    parser.leave_span = &Reader::leaveSpan;
    parser.text = &Reader::onText;
    // The callbacks never stop the parse, so its result is not checked. The Reader on the stack is
    // md4c's user pointer.
    md_parse(text.data(), static_cast<MD_SIZE>(text.size()), &parser, &reader);
    return std::move(reader.blocks);
}

} // namespace

std::vector<ReadBlock> readMarkdown(std::string_view text)
{
    return readMarkdownWith(text, nullptr);
}

std::vector<ReadBlock> readMarkdown(std::string_view text, ReadPageMeta& meta)
{
    return readMarkdownWith(text, &meta);
}

MarkdownRead readMarkdownFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {.refusal = QStringLiteral("%1: 파일이 없습니다.").arg(info.fileName())};
    if (info.isDir())
        return {.refusal = QStringLiteral("%1: 파일이 아니라 폴더입니다.").arg(info.fileName())};
    // Other suffixes keep the whole name as the title. A front-matter title later replaces either.
    ReadPage page{.title = isMarkdownName(info) ? titleOfFile(info) : info.fileName()};
    FolderBudget budget;
    // A single file still uses a budget, so the same size and refusal rules apply as for folders.
    if (auto refusal = readFileInto(info, page, budget))
        return {.refusal = *refusal};
    // A board's cards keep their pages in the folder named as its file beside it (its title may differ).
    if (const QFileInfo beside(info.absolutePath() + u'/' + titleOfFile(info));
        isMarkdownName(info) && beside.isDir() && !beside.isSymLink() && readBoard(page.blocks))
        if (auto refusal = readFolderInto(QDir(beside.absoluteFilePath()), page, budget, 1))
            return {.refusal = *refusal};
    // The folder beside the file is read only when the file's page reads as a board. Its pages
    // become children of the same page, under the same budget.
    return {.page = std::move(page), .skippedFiles = budget.skipped};
}

MarkdownRead readMarkdownFolder(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return {.refusal = QStringLiteral("%1: 폴더가 아닙니다.").arg(info.fileName())};
    // The folder's name is the title, and a same-named .md file beside it supplies the page's
    // blocks before the folder's contents are read as children.
    ReadPage page{.title = QDir(path).dirName()};
    const QFileInfo own(info.absoluteFilePath() + QStringLiteral(".md"));
    FolderBudget budget;
    if (own.isFile() && !own.isSymLink())
        if (auto refusal = readFileInto(own, page, budget))
            return {.refusal = *refusal};
    if (auto refusal = readFolderInto(QDir(info.absoluteFilePath()), page, budget, 1))
        return {.refusal = *refusal};
    return {.page = std::move(page), .skippedFiles = budget.skipped};
}

} // namespace ondrel
