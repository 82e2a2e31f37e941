// Markdown out and in: the blocks of every kind survive a round trip, odd inputs import or are
// refused with a reason, and file names made from titles are safe.

#include "core/operations/board_operations.h"
#include "core/transfer/markdown_export.h"
#include "core/transfer/markdown_import.h"
#include "core/transfer/markdown_names.h"
#include "core/transfer/markdown_reader.h"
#include "core/transfer/markdown_writer.h"
#include "workspace_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace ondrel;
using namespace ondrel::testing;

// Registers the two list types with Qt's meta-type system, which QTest::addColumn and QFETCH need
// before they can carry whole lists of blocks or of column rows as data columns.
Q_DECLARE_METATYPE(QList<ondrel::BlockModel>)
Q_DECLARE_METATYPE(QList<QStringList>)

namespace {

// Builds a detached block of the given kind on the fixed page id "page_x", then lets the optional
// callback set the fields a kind needs (checked, language, emoji, imageUrl). The default empty
// function means no further fields are set.
BlockModel make(BlockType type, const QString& text, std::function<void(BlockModel&)> more = {})
{
    BlockModel b = BlockModel::create(QStringLiteral("page_x"), type);
    b.text = text;
    if (more)
        more(b);
    return b;
}

// What a round trip keeps of a block.
QString described(BlockType type, const QString& text, bool checked, const QString& language, const QString& emoji,
                  const std::optional<QString>& imageUrl)
{
    QString out = blockTypeName(type) + u'|' + text;
    if (type == BlockType::todo)
        out += checked ? QStringLiteral("|x") : QStringLiteral("|_");
    if (type == BlockType::code)
        out += u'|' + language;
    if (type == BlockType::callout)
        out += u'|' + emoji;
    // "(none)" tells a missing URL apart from an empty one, which would otherwise both end in a
    // bare "|".
    if (type == BlockType::image)
        out += u'|' + imageUrl.value_or(QStringLiteral("(none)"));
    return out;
}
// Both overloads reduce to the same string, so a stored BlockModel and a parsed ReadBlock compare
// equal when a round trip kept what matters.
QString described(const BlockModel& b)
{
    return described(b.type, b.text, b.checked, b.language, b.emoji, b.imageUrl);
}
// Same reduction for what the reader gives back, so the round-trip tests compare plain string
// lists.
QString described(const ReadBlock& b)
{
    return described(b.type, b.text, b.checked, b.language, b.emoji, b.imageUrl);
}

// Uses the one-argument reader, the paste path. Front matter there names no page, so nothing is
// taken out as a title or icon.
QStringList readBack(const std::string& markdown)
{
    QStringList out;
    for (const ReadBlock& b : readMarkdown(markdown))
        out << described(b);
    return out;
}

// The blocks of a file as an import reads them, and first the title and icon its front matter gave.
QStringList readFileBack(const std::string& markdown)
{
    // Filled by the file reader from the front matter. The output lists the title first, then the
    // icon, then the blocks, whatever order the file had them in: "icon: '🚀'" before "title:"
    // still yields "title:…" first.
    ReadPageMeta meta;
    const std::vector<ReadBlock> blocks = readMarkdown(markdown, meta);
    QStringList out;
    if (meta.title)
        out << QStringLiteral("title:") + *meta.title;
    if (meta.icon)
        out << QStringLiteral("icon:") + *meta.icon;
    for (const ReadBlock& b : blocks)
        out << described(b);
    return out;
}

// Creates the parent folders first, so nested paths such as "노트/둘/셋.md" or "칸반/카드.md" can be
// written in one call.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An unreadable file yields the text "(missing)" rather than empty bytes, so a comparison fails
// showing why instead of matching an expected empty file.
QByteArray fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

} // namespace

// Each private slot is a separate test case. A slot ending in _data fills the rows that the slot
// of the same name without the suffix runs once each.
class TestMarkdown : public QObject
{
    Q_OBJECT

private slots:
    // Qt's test mode points standard locations at test folders, so nothing the code under test
    // resolves through QStandardPaths touches the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Each kind the mapping covers comes back as it was, texts full of Markdown's own marks included.
    void blocksSurviveARoundTrip_data()
    {
        // One row is a list of blocks written and read back together. The helper lambda wraps a
        // single block into such a list.
        QTest::addColumn<QList<BlockModel>>("blocks");
        auto one = [](BlockModel b) { return QList<BlockModel>{std::move(b)}; };
        QTest::newRow("paragraph") << one(make(BlockType::text, "오늘 회의"));
        // Inline marks, escapes, an entity and a pipe must be escaped on write and unescaped on
        // read, so that the text comes back exactly as typed.
        QTest::newRow("marks") << one(make(BlockType::text, "a*b* _c_ `d` [e](f) <g> h|i ~~j~~ &amp; \\k #l"));
        // Each text would start a heading, list, quote, rule, setext underline, ")"-numbered item
        // or indented code if written bare. The writer must neutralise the start so that each
        // stays a plain paragraph.
        QTest::newRow("block starts") << QList<BlockModel>{
            make(BlockType::text, "# 아님"),   make(BlockType::text, "- 아님"),      make(BlockType::text, "1. 아님"),
            make(BlockType::text, "> 아님"),   make(BlockType::text, "---"),         make(BlockType::text, "==="),
            make(BlockType::text, "2025) 끝"), make(BlockType::text, "    들여쓰기")};
        // Newlines inside one block, a blank line and a trailing newline included, must stay
        // within that block instead of splitting it into several paragraphs.
        QTest::newRow("line breaks") << one(make(BlockType::text, "첫 줄\n둘째 줄\n\n넷째 줄\n"));
        QTest::newRow("breaks alone") << QList<BlockModel>{make(BlockType::text, "\n"), make(BlockType::text, "\n\n")};
        QTest::newRow("spaces around") << one(make(BlockType::text, "  양쪽 공백\t "));
        // The empty paragraph between two others must come back as a block of its own, not vanish
        // into the blank line that separates them.
        QTest::newRow("empty paragraph") << QList<BlockModel>{make(BlockType::text, "위"), make(BlockType::text, ""),
                                                              make(BlockType::text, "아래")};
        // A trailing " #" that could be read as a closing sequence, a two-line heading and an
        // empty heading.
        QTest::newRow("headings") << QList<BlockModel>{make(BlockType::heading1, "제목 #1 #"),
                                                       make(BlockType::heading2, "둘\n줄"),
                                                       make(BlockType::heading3, ""), make(BlockType::heading3, "셋")};
        QTest::newRow("todos") << QList<BlockModel>{
            make(BlockType::todo, "할 일", [](BlockModel& b) { b.checked = true; }), make(BlockType::todo, "[x] 아직"),
            make(BlockType::todo, "")};
        // Adjacent kinds that share list syntax, and a numbered item with a continuation line,
        // must not merge or change kind.
        QTest::newRow("bullets and numbers") << QList<BlockModel>{
            make(BlockType::bullet, "가"),           make(BlockType::bullet, ""),     make(BlockType::numbered, "하나"),
            make(BlockType::numbered, "둘\n이어서"), make(BlockType::bullet, "다시"), make(BlockType::todo, "섞임")};
        // The toggle is written as a <details>/<summary> element, so the angle brackets, ampersand
        // and quotes in its text must survive that HTML form.
        QTest::newRow("toggle") << QList<BlockModel>{make(BlockType::toggle, "접기 <b> & \"따옴표\"\n\n둘째"),
                                                     make(BlockType::toggle, "")};
        // The first text contains a ``` line, so the fence written around it must not be closed by
        // that line. The third pairs "~~~" text with a language holding a backtick and a space.
        QTest::newRow("code") << QList<BlockModel>{
            make(BlockType::code, "const a = `x`;\n```\n\n  끝\n", [](BlockModel& b) { b.language = "typescript"; }),
            make(BlockType::code, "", [](BlockModel& b) { b.language = ""; }),
            make(BlockType::code, "~~~", [](BlockModel& b) { b.language = "we`ird lang"; })};
        // A quote whose own text begins with "> " must come back as one quote, not as a nested
        // one.
        QTest::newRow("quotes") << QList<BlockModel>{make(BlockType::quote, "인용\n둘째 줄"),
                                                     make(BlockType::quote, ""), make(BlockType::quote, "> 안쪽 아님")};
        QTest::newRow("callouts") << QList<BlockModel>{
            make(BlockType::callout, "알림"), make(BlockType::callout, "", [](BlockModel& b) { b.emoji = "🗃️"; }),
            make(BlockType::callout, "주의", [](BlockModel& b) { b.emoji = "⚠️"; })};
        // Dividers carry no text; the paragraph between them checks that they stay separate
        // blocks.
        QTest::newRow("dividers") << QList<BlockModel>{make(BlockType::divider, ""), make(BlockType::text, "사이"),
                                                       make(BlockType::divider, "")};
        // URLs with a space, parentheses, angle brackets and an ampersand, and an image with empty
        // alt text.
        QTest::newRow("images") << QList<BlockModel>{
            make(BlockType::image, "그림 [1]", [](BlockModel& b) { b.imageUrl = "https://example.com/a b(1).png"; }),
            make(BlockType::image, "", [](BlockModel& b) { b.imageUrl = "pics/<x>&y.png"; })};
    }
    // Writes the row's blocks with blocksToMarkdown, reads them back through the paste reader and
    // compares the two descriptions in order.
    void blocksSurviveARoundTrip()
    {
        QFETCH(QList<BlockModel>, blocks);
        QStringList expected;
        for (const BlockModel& b : blocks)
            expected << described(b);
        const QString markdown = blocksToMarkdown(blocks);
        QCOMPARE(readBack(markdown.toStdString()), expected);
    }

    // The written form is what other tools read as these kinds.
    void writesGitHubMarkdown()
    {
        // A fixed document whose exact text is pinned, so the written form, not only the round
        // trip, is checked.
        const QList<BlockModel> blocks{
            make(BlockType::heading1, "회의록"),
            make(BlockType::todo, "준비", [](BlockModel& b) { b.checked = true; }),
            make(BlockType::todo, "발표"),
            make(BlockType::numbered, "첫째"),
            make(BlockType::numbered, "둘째"),
            make(BlockType::code, "SELECT 1;", [](BlockModel& b) { b.language = "sql"; }),
            make(BlockType::callout, "중요"),
            make(BlockType::divider, ""),
            make(BlockType::toggle, "더 보기"),
        };
        // Blocks are separated by blank lines. Numbered items count up across adjacent blocks (1.,
        // 2.). The callout becomes a quote led by its emoji, and the toggle becomes a details
        // element with nothing after the summary.
        QCOMPARE(blocksToMarkdown(blocks),
                 QStringLiteral("# 회의록\n\n- [x] 준비\n\n- [ ] 발표\n\n1. 첫째\n\n2. 둘째\n\n"
                                "```sql\nSELECT 1;\n```\n\n> 💡 중요\n\n---\n\n"
                                "<details><summary>더 보기</summary></details>\n"));
    }

    // Markdown from elsewhere: imported block by block, or refused with a Korean reason; never a crash.
    void readsMarkdownFromElsewhere_data()
    {
        // The input bytes as found in a file.
        QTest::addColumn<QByteArray>("input");
        // What the file reader gives back: "title:" and "icon:" entries first, then block
        // descriptions.
        QTest::addColumn<QStringList>("blocks");
        // A fragment the refusal must contain. An empty value means the input must be accepted.
        QTest::addColumn<QString>("refusal");
        // Nesting is flattened: each item becomes a block of its own kind, whatever its depth.
        QTest::newRow("nested lists") << QByteArray("- a\n  - b\n    1. c\n- d\n")
                                      << QStringList{"bullet|a", "bullet|b", "numbered|c", "bullet|d"} << QString();
        // A loose item's second paragraph becomes a text block after the numbered one, not part of
        // it.
        QTest::newRow("loose item with two paragraphs")
            << QByteArray("1. 첫 문단\n\n   둘째 문단\n") << QStringList{"numbered|첫 문단", "text|둘째 문단"}
            << QString();
        // "*" and "+" bullets count as list markers too, and an upper-case "[X]" counts as
        // checked.
        QTest::newRow("task list") << QByteArray("* [X] 끝\n+ [ ] 남음\n") << QStringList{"todo|끝|x", "todo|남음|_"}
                                   << QString();
        // A table stays one text block with its cells as typed. The alignment row comes back as "|
        // --- | --- |" and the trailing newline is dropped.
        QTest::newRow("table kept as text") << QByteArray("| 이름 | 값 |\n|:--|--:|\n| a | 1 |\n")
                                            << QStringList{"text|| 이름 | 값 |\n| --- | --- |\n| a | 1 |"} << QString();
        QTest::newRow("raw html kept") << QByteArray("<div class=\"x\">\n안녕\n</div>\n")
                                       << QStringList{"text|<div class=\"x\">\n안녕\n</div>"} << QString();
        QTest::newRow("inline marks kept")
            << QByteArray("**굵게** *기울임* `코드` [링크](http://a.b) <http://c.d>\n")
            << QStringList{"text|**굵게** *기울임* `코드` [링크](http://a.b) <http://c.d>"} << QString();
        // Front matter with a title and another key: the title is taken as the page's, and the
        // rest is kept as a YAML code block ahead of the body.
        QTest::newRow("front matter") << QByteArray("---\ntitle: 회의\ntags: [a]\n---\n# 본문\n")
                                      << QStringList{"title:회의", "code|tags: [a]|yaml", "heading1|본문"} << QString();
        // CRLF line ends, extra spaces after the colon and a trailing " # 메모" comment are all
        // dropped from the plain title.
        QTest::newRow("front matter title only") << QByteArray("---\r\ntitle:   주간 회의 # 메모\r\n---\r\n본문\r\n")
                                                 << QStringList{"title:주간 회의", "text|본문"} << QString();
        QTest::newRow("front matter quoted with escapes")
            << QByteArray(
                   "---\nicon: '🚀'\ntitle: \"a\\\"b\\\\c\\n\\t\\u00e9\\U0001F600\\uD83D\\uDE00: /?\" # 주석\n---\n")
            << QStringList{"title:a\"b\\c\n\té😀😀: /?", "icon:🚀"} << QString();
        // In single quotes a doubled '' is one quote and a backslash is literal, so "\n" stays two
        // characters.
        QTest::newRow("front matter single quoted")
            << QByteArray("---\ntitle: 'it''s: \\n'\n---\n") << QStringList{"title:it's: \\n"} << QString();
        // A block-scalar "|" title makes the whole front matter stay a YAML code block, with no
        // title or icon taken.
        QTest::newRow("front matter forms kept")
            << QByteArray("---\ntitle: |\n  여러 줄\nicon: https://a.b/c.png\n---\n")
            << QStringList{"code|title: |\n  여러 줄\nicon: https://a.b/c.png|yaml"} << QString();
        QTest::newRow("front matter bad quotes kept")
            << QByteArray(
                   "---\ntitle: \"a\\qb\"\nicon: \"🚀\ntitle: 'x' y\ntitle: \"\\uD800\"\ntitle: \"\\u 41a\"\n---\n")
            << QStringList{"code|title: \"a\\qb\"\nicon: \"🚀\ntitle: 'x' y\ntitle: \"\\uD800\"\ntitle: \"\\u "
                           "41a\"|yaml"}
            << QString();
        // Without a closing "---", the opening line is a divider and what follows is ordinary
        // text.
        QTest::newRow("unclosed front matter")
            << QByteArray("---\n제목\n") << QStringList{"divider|", "text|제목"} << QString();
        // This holds even when a "title:" line is present: it is kept as text and names nothing.
        QTest::newRow("unclosed front matter with a title")
            << QByteArray("---\ntitle: 제목\n\n본문\n") << QStringList{"divider|", "text|title: 제목", "text|본문"}
            << QString();
        // CRLF is normalised: the two lines of a paragraph join with "\n", and the fence's info
        // string "c" becomes the code block's language.
        QTest::newRow("crlf") << QByteArray("# 제목\r\n\r\n줄 하나\r\n줄 둘\r\n\r\n```c\r\nint a;\r\n```\r\n")
                              << QStringList{"heading1|제목", "text|줄 하나\n줄 둘", "code|int a;|c"} << QString();
        // A leading UTF-8 byte-order mark is dropped before the heading is recognised.
        QTest::newRow("bom") << QByteArray("\xEF\xBB\xBF# 제목\n") << QStringList{"heading1|제목"} << QString();
        // Empty input is accepted and gives no blocks.
        QTest::newRow("empty") << QByteArray() << QStringList{} << QString();
        // Levels four to six have no kind of their own, so they become heading3.
        QTest::newRow("deep headings") << QByteArray("#### 넷\n###### 여섯\n")
                                       << QStringList{"heading3|넷", "heading3|여섯"} << QString();
        // Indented code has no info string, so its language is empty.
        QTest::newRow("indented code") << QByteArray("    코드\n") << QStringList{"code|코드|"} << QString();
        QTest::newRow("setext") << QByteArray("제목\n===\n") << QStringList{"heading1|제목"} << QString();
        // Five thousand nested quote markers come back as a single quote block with the text only.
        QTest::newRow("deep quotes") << QByteArray(5000, '>') + " 깊음\n" << QStringList{"quote|깊음"} << QString();
        // QByteArray().fill(' ', 0) is empty, so the input is just the four nested items, each at
        // one more indent.
        QTest::newRow("deep lists") << QByteArray().fill(' ', 0) + QByteArray("- a\n  - b\n    - c\n      - d\n")
                                    << QStringList{"bullet|a", "bullet|b", "bullet|c", "bullet|d"} << QString();
        // Twenty thousand unmatched brackets stay one text block of the same characters.
        QTest::newRow("brackets") << QByteArray(20000, '[') << QStringList{"text|" + QString(20000, u'[')} << QString();
        // &#0; and the out-of-range &#x110000; become U+FFFD, while the unknown &bogus; stays as
        // typed.
        QTest::newRow("nul char entity") << QByteArray("a&#0;b &bogus; &#x110000;\n")
                                         << QStringList{"text|a\uFFFDb &bogus; \uFFFD"} << QString();
        // Bytes that are not valid UTF-8 are refused, with a reason naming UTF-8.
        QTest::newRow("not utf-8") << QByteArray("\xC7\xD1\xB1\xDB (EUC-KR)\n") << QStringList{}
                                   << QStringLiteral("UTF-8 텍스트가 아닙니다");
        // The length argument keeps the NUL bytes, which make the input count as not a text file
        // at all.
        QTest::newRow("binary") << QByteArray("PNG\0\0\x01", 6) << QStringList{}
                                << QStringLiteral("텍스트 파일이 아닙니다");
        // C0 AF is an overlong encoding, so it is refused like any other invalid UTF-8.
        QTest::newRow("overlong utf-8") << QByteArray("\xC0\xAF") << QStringList{} << QStringLiteral("UTF-8");
    }
    void readsMarkdownFromElsewhere()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, blocks);
        QFETCH(QString, refusal);
        // The refusal check runs on its own, before any reading. An input refused here is never
        // read into blocks.
        const auto refused = markdownRefusal(input.toStdString());
        if (!refusal.isEmpty()) {
            QVERIFY(refused);
            QVERIFY2(refused->contains(refusal), qPrintable(*refused));
            return;
        }
        // An input meant to be accepted must draw no refusal, and the message is shown if it does.
        QVERIFY2(!refused, refused ? qPrintable(*refused) : "");
        QCOMPARE(readFileBack(input.toStdString()), blocks);
    }

    // Pasted into a page, front matter names no page: it stays whole, a YAML code block.
    void pastedFrontMatterStaysCode()
    {
        // The one-argument reader is used, as pasting does: the title line is not taken out, and
        // the whole front matter stays one YAML code block.
        QCOMPARE(readBack("---\ntitle: 회의\nicon: 🚀\n---\n본문\n"),
                 (QStringList{"code|title: 회의\nicon: 🚀|yaml", "text|본문"}));
    }

    // A huge file: far past the limit it is refused before it is read; a large one within it imports.
    void sizeLimits()
    {
        // The file is grown to one byte past kMaxMarkdownFileBytes without writing content, so the
        // refusal can only come from its size.
        QTemporaryDir dir;
        const QString big = dir.filePath("큰.md");
        {
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(kMaxMarkdownFileBytes + 1));
        }
        // A refused read has no page, only the refusal text.
        const MarkdownRead refused = readMarkdownFile(big);
        QVERIFY(!refused.page);
        QVERIFY2(refused.refusal.contains("너무 큽니다"), qPrintable(refused.refusal));

        // Two hundred thousand one-line bullets, well within the limit. Each becomes a bullet
        // block, the last one "항목 199999".
        QByteArray many;
        for (int i = 0; i < 200'000; ++i)
            many += "- 항목 " + QByteArray::number(i) + "\n";
        writeFile(dir.filePath("많음.md"), many);
        const MarkdownRead read = readMarkdownFile(dir.filePath("많음.md"));
        QVERIFY(read.page);
        QCOMPARE(read.page->blocks.size(), size_t(200'000));
        QCOMPARE(read.page->blocks.back().text, QStringLiteral("항목 199999"));
    }

    // Each row maps a page title to the file stem made for it.
    void safeFileNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("stem");
        QTest::newRow("plain") << "회의록"
                               << "회의록";
        // Both separators become "_".
        QTest::newRow("separators") << "a/b\\c"
                                    << "a_b_c";
        // ".." strips to nothing, so the fallback "제목 없음" is used.
        QTest::newRow("dot dot") << ".."
                                 << "제목 없음";
        // Slashes become "_", giving ".._.._etc_passwd". Leading dots are then stripped, leaving
        // "_.._etc_passwd".
        QTest::newRow("dot dot slash") << "../../etc/passwd"
                                       << "_.._etc_passwd";
        // The leading dot is stripped, so the file is not hidden.
        QTest::newRow("hidden") << ".bashrc"
                                << "bashrc";
        // Every character Windows refuses in names becomes "_".
        QTest::newRow("windows chars") << "a:b*c?d\"e<f>g|h"
                                       << "a_b_c_d_e_f_g_h";
        // Newline, tab and \x01 each become "_".
        QTest::newRow("control") << "a\nb\tc\x01"
                                    "d"
                                 << "a_b_c_d";
        // The right-to-left override becomes "_", so the name cannot show as "…exe.jpg".
        QTest::newRow("bidi override") << "abc\u202Egpj.exe"
                                       << "abc_gpj.exe";
        // A reserved device name gets "_" appended. Case does not matter and an extension does not
        // help, but "COM0" is not reserved.
        QTest::newRow("reserved") << "CON"
                                  << "CON_";
        QTest::newRow("reserved lower with ext") << "nul.txt"
                                                 << "nul.txt_";
        QTest::newRow("reserved com") << "com1"
                                      << "com1_";
        QTest::newRow("not reserved") << "COM0"
                                      << "COM0";
        // Trailing dots are removed.
        QTest::newRow("trailing dots") << "끝..."
                                       << "끝";
        // Empty or blank titles get the fallback stem.
        QTest::newRow("empty") << ""
                               << "제목 없음";
        QTest::newRow("spaces") << "   "
                                << "제목 없음";
        // One hundred Hangul characters would be 300 UTF-8 bytes. They are cut to 40, exactly the
        // 120-byte cap checked below.
        QTest::newRow("long hangul") << QString(100, u'한') << QString(40, u'한'); // 3 bytes each, 120 bytes
        // 115 bytes of "a" plus one 4-byte emoji makes 119. A second emoji would reach 123, so it
        // is dropped whole rather than split between its surrogates.
        QTest::newRow("emoji not split") << QString(115, u'a') + "😀😀" << QString(115, u'a') + "😀";
        // A lone surrogate cannot be encoded, so it becomes "_".
        QTest::newRow("lone surrogate") << QString(QChar(0xd800)) + "x"
                                        << "_x";
    }
    void safeFileNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, stem);
        QCOMPARE(safeFileStem(title), stem);
        // Whatever the title, the stem's UTF-8 form stays within 120 bytes.
        QVERIFY(safeFileStem(title).toUtf8().size() <= 120);
    }

    void namesAreUniqueInAFolder()
    {
        // reserve marks a stem as taken. pick cleans a title with the same rules and adds " (2)"
        // on a clash, and the clash ignores case.
        StemPicker names;
        names.reserve("회의");
        QCOMPARE(names.pick("회의"), QStringLiteral("회의 (2)"));
        QCOMPARE(names.pick("Notes"), QStringLiteral("Notes"));
        // "notes" clashes with the earlier "Notes", though the letter case differs.
        QCOMPARE(names.pick("notes"), QStringLiteral("notes (2)"));
        // Clashes are judged after cleaning: "a/b" and "a:b" both become "a_b", so the second gets
        // " (2)".
        QCOMPARE(names.pick("a/b"), QStringLiteral("a_b"));
        QCOMPARE(names.pick("a:b"), QStringLiteral("a_b (2)"));
    }

    // A page tree goes out as files and folders, links between the files relative, and comes back as
    // the same tree of pages with the same blocks; the page link points at the imported page.
    void workspaceRoundTrip()
    {
        // The tree is 프로젝트 › 회의/주간 › 세부, plus a second page titled "회의/주간" under the root that is
        // archived below.
        Workspace w;
        const QString root = w.named(PageType::note, "프로젝트");
        const QString child = w.named(PageType::note, "회의/주간", root);
        const QString grandchild = w.named(PageType::note, "세부", child);
        const QString twin = w.named(PageType::note, "회의/주간", root);
        w.addText(child, "주간 회의 내용");
        w.addText(grandchild, "세부 내용");
        const BlockModel b1 = w.addText(root, "소개");
        // A text block added after b1, then turned into an unchecked to-do.
        convertBlockType(*w.p, w.addText(root, "할 일", b1.id).id, BlockType::todo);
        // A page link and an image, which no editor control makes yet.
        runEdit(*w.p, [&](WorkspaceEdit& edit) {
            PageModel* page = edit.editPage(root);
            BlockModel link = BlockModel::create(root, BlockType::pageLink, edit.now());
            link.text = "주간 회의로";
            link.linkedPageId = grandchild;
            BlockModel image = BlockModel::create(root, BlockType::image, edit.now());
            image.text = "도식";
            image.imageUrl = "https://example.com/a.png";
            edit.storeBlock(link);
            edit.storeBlock(image);
            page->blockIds << link.id << image.id;
        });
        // The archived twin is left out of the export; only three files are written below.
        archivePage(*w.p, twin);

        QTemporaryDir dir;
        // A file already named 프로젝트.md forces the export to pick "프로젝트 (2)".
        writeFile(dir.filePath("프로젝트.md"), "이미 있던 파일");
        MarkdownExport out(w.p->store(), root, dir.path());
        QVERIFY(out.writeAll(w.p->store()));
        QCOMPARE(out.filesWritten(), qsizetype(3));
        QCOMPARE(fileText(dir.filePath("프로젝트.md")), QByteArray("이미 있던 파일")); // never written over
        // The stem no longer matches the title, so the title goes into front matter. The link to
        // 세부 is percent-encoded: the space is %20 and the parentheses are %28/%29.
        const QString top = dir.filePath("프로젝트 (2).md");
        QCOMPARE(out.firstFile(), top);
        // Titles the file names could not keep go in front matter.
        QCOMPARE(fileText(top), QByteArray("---\ntitle: \"프로젝트\"\n---\n\n소개\n\n- [ ] 할 일\n\n[주간 "
                                           "회의로](프로젝트%20%282%29/회의_주간/세부.md)\n\n"
                                           "![도식](<https://example.com/a.png>)\n"));
        // Subpages go in a folder named after their parent's stem. "회의/주간" became "회의_주간", so its
        // title is in front matter too.
        QCOMPARE(fileText(dir.filePath("프로젝트 (2)/회의_주간.md")),
                 QByteArray("---\ntitle: \"회의/주간\"\n---\n\n주간 회의 내용\n"));
        // "세부" is its own stem, so no front matter is written.
        QCOMPARE(fileText(dir.filePath("프로젝트 (2)/회의_주간/세부.md")), QByteArray("세부 내용\n"));

        // Back in as a folder: the folder is the page, its own file gives it its blocks.
        const MarkdownRead read = readMarkdownFolder(dir.filePath("프로젝트 (2)"));
        // A null page means the folder was refused; the reason is printed.
        QVERIFY2(read.page, qPrintable(read.refusal));
        Workspace back;
        // Returns the id of the top imported page.
        const QString top2 = importMarkdownPages(*back.p, *read.page);
        const PageModel& imported = back.page(top2);
        // The title comes from front matter, not from the folder name "프로젝트 (2)".
        QCOMPARE(imported.title, QStringLiteral("프로젝트"));
        QCOMPARE(imported.children.size(), 1);
        const PageModel& weekly = back.page(imported.children[0]);
        QCOMPARE(weekly.title, QStringLiteral("회의/주간"));
        QCOMPARE(weekly.children.size(), 1);
        const QString detail = weekly.children[0];
        QCOMPARE(back.page(detail).title, QStringLiteral("세부"));
        QStringList kinds;
        // The imported page link must point at the page made from 세부.md, not at the old id.
        for (const QString& id : imported.blockIds) {
            const BlockModel b = *findBlock(back.p->store(), id);
            kinds << described(b);
            if (b.type == BlockType::pageLink)
                QCOMPARE(b.linkedPageId, std::optional(detail));
        }
        QCOMPARE(kinds, (QStringList{"text|소개", "todo|할 일|_", "pageLink|주간 회의로",
                                     "image|도식|https://example.com/a.png"}));
        // The imported top page is added last among the roots and becomes the current page.
        QCOMPARE(back.p->store().rootPageIds.last(), top2);
        QCOMPARE(back.p->currentPageId(), top2);
    }

    // A page's title and icon come back as they were: what the file name cannot hold goes in front
    // matter, which a title the name keeps and an icon the import gives anyway leave out.
    void pageTitlesAndIconsSurviveARoundTrip_data()
    {
        // A PageType stored as an int for the data column.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        // Whether the exported file must open with front matter.
        QTest::addColumn<bool>("frontMatter");
        const int note = int(PageType::note);
        const int board = int(PageType::board);
        // Marks the file name refuses force the title into front matter.
        QTest::newRow("file name marks") << note << "프로젝트 노트: 2026/계획?"
                                         << "📄" << true;
        QTest::newRow("every refused mark") << note << "a: b / c ? d * e \" f \\ g < h > i |"
                                            << "📄" << true;
        QTest::newRow("newline and tab") << note << "첫 줄\n둘째\t탭\r"
                                         << "📄" << true;
        QTest::newRow("control and separators") << note
                                                << QString("a\x01"
                                                           "b\x7f\u2028c\u0085 ")
                                                << "📄" << true;
        QTest::newRow("yaml look") << note << "--- # 'x' \\u0041 ..."
                                   << "📄" << true;
        // An empty title gets the stem "제목 없음", which differs, so front matter is needed.
        QTest::newRow("empty title") << note << ""
                                     << "📄" << true;
        // A non-default icon alone is enough for front matter.
        QTest::newRow("emoji icon") << note << "회의록"
                                    << "🚀" << true;
        QTest::newRow("joined emoji icon") << note << "가족"
                                           << "👨‍👩‍👧" << true;
        // A title that is already a safe stem, with the icon used here as the note default, gives
        // no front matter.
        QTest::newRow("same as file name") << note << "회의록 2026-01"
                                           << "📄" << false;
        QTest::newRow("board odd title") << board << "칸반: 1/2 \"팀\""
                                         << "📋" << true;
        QTest::newRow("board icon") << board << "칸반"
                                    << "🗂️" << true;
        // A plain board likewise gives none.
        QTest::newRow("plain board") << board << "칸반"
                                     << "📋" << false;
    }
    // Front matter values are double-quoted YAML: quotes and backslashes escaped, control characters
    // as \uXXXX, all else (Hangul, emoji) as it is.
    void writesFrontMatter()
    {
        QCOMPARE(markdownFrontMatter("회의 \"a\\b\"\n\x7f", "회의 _a_b__", "🚀"),
                 std::string("---\ntitle: \"회의 \\\"a\\\\b\\\"\\u000A\\u007F\"\nicon: \"🚀\"\n---\n\n"));
        // With the title equal to the stem and no icon, no front matter is written at all.
        QCOMPARE(markdownFrontMatter("회의", "회의", ""), std::string());
        // An icon alone is written without a title line.
        QCOMPARE(markdownFrontMatter("회의", "회의", "🚀"), std::string("---\nicon: \"🚀\"\n---\n\n"));
    }
    void pageTitlesAndIconsSurviveARoundTrip()
    {
        QFETCH(int, type);
        QFETCH(QString, title);
        QFETCH(QString, icon);
        QFETCH(bool, frontMatter);
        Workspace w;
        const QString id = w.named(PageType(type), title);
        updatePageIcon(*w.p, id, icon);
        // A divider first: written as "***" so that it is not taken for front matter.
        if (PageType(type) == PageType::note)
            runEdit(*w.p, [&](WorkspaceEdit& edit) {
                // Its id is prepended so that the divider is the page's first block.
                BlockModel divider = BlockModel::create(id, BlockType::divider, edit.now());
                edit.storeBlock(divider);
                edit.editPage(id)->blockIds.prepend(divider.id);
            });
        // The blocks before export, for comparison with what comes back.
        QStringList blocks;
        for (const QString& b : w.page(id).blockIds)
            blocks << described(*findBlock(w.p->store(), b));

        QTemporaryDir dir;
        MarkdownExport out(w.p->store(), id, dir.path());
        QVERIFY(out.writeAll(w.p->store()));
        const QByteArray text = fileText(out.firstFile());
        // A leading "---" must appear only when front matter is expected, so the leading divider
        // must not open the file as "---".
        QCOMPARE(text.startsWith("---\n"), frontMatter);
        const MarkdownRead read = readMarkdownFile(out.firstFile());
        QVERIFY2(read.page, qPrintable(read.refusal));
        Workspace back;
        const PageModel& imported = back.page(importMarkdownPages(*back.p, *read.page));
        QCOMPARE(imported.title, title);
        // Icons come back as emoji icons.
        QCOMPARE(imported.icon, std::optional(PageIcon::emoji(icon)));
        QCOMPARE(imported.pageType, PageType(type));
        QStringList blocksBack;
        for (const QString& b : imported.blockIds)
            blocksBack << described(*findBlock(back.p->store(), b));
        QCOMPARE(blocksBack, blocks);
    }

    // A board: a section per column listing its cards, a card with a content page linking its file.
    void boardAsSections()
    {
        Workspace w;
        const QString board = w.named(PageType::board, "칸반");
        // A new board comes with columns; the expected file shows them as 할 일, 진행 중 and 완료.
        const QList<BlockModel> columns = getBoardColumns(w.p->store(), board);
        const BlockModel card = createBoardCard(*w.p, board, columns[0].id, "첫 카드");
        createBoardCard(*w.p, board, columns[0].id, "둘째 #2");
        // A new card gets a content page linked from it.
        QVERIFY(findBlock(w.p->store(), card.id)->linkedPageId);
        QTemporaryDir dir;
        MarkdownExport out(w.p->store(), board, dir.path());
        QVERIFY(out.writeAll(w.p->store()));
        // The marker comment comes first, then one "##" section per column. Each card is a link to
        // its file in the board's folder. The "#" in a title is escaped in the link text and
        // encoded as %23 in the path.
        const QByteArray text = fileText(dir.filePath("칸반.md"));
        QCOMPARE(text, QByteArray("<!-- ondrel:board -->\n\n## 할 일\n\n- [첫 카드](칸반/첫%20카드.md)\n"
                                  "- [둘째 \\#2](칸반/둘째%20%232.md)\n\n## 진행 중\n\n## 완료\n"));
        // On disk the card's file keeps its space; only the link encodes it.
        QVERIFY(QFile::exists(dir.filePath("칸반/첫 카드.md")));
    }

    // A board goes out and comes back as a board: its columns in order (an empty one too), its cards
    // with their icons, each card's content page with its blocks; a card page's file is no subpage.
    void boardsSurviveARoundTrip_data()
    {
        // Per column: its name, then per card "icon|title|block;block" (the content page's texts).
        QTest::addColumn<QList<QStringList>>("columns");
        // Whether the board is read back from its folder or from its .md file.
        QTest::addColumn<bool>("asFolder");
        // A row like "🔥|급한 일 #1|회의 준비;자료 *찾기*" is a card with icon 🔥 and two blocks on its content
        // page. A row starting with "|" has no icon.
        const QList<QStringList> kanban{
            {"할 일", "|첫 카드|", "🔥|급한 일 #1|회의 준비;자료 *찾기*"}, {"진행 중"}, {"완료 ✅", "🎉|끝난 [일]|"}};
        QTest::newRow("file") << kanban << false;
        QTest::newRow("folder") << kanban << true;
        QTest::newRow("names") << QList<QStringList>{{"📌 고정", "|😀 웃음 카드|내용", "⚠️|- 대시로 시작|"},
                                                     {"1. 숫자", "|  공백  |"}}
                               << false;
        QTest::newRow("no columns") << QList<QStringList>{} << false;
        // Columns with empty names must still come back as columns.
        QTest::newRow("empty column names") << QList<QStringList>{{"", "|카드|"}, {""}} << true;
    }
    void boardsSurviveARoundTrip()
    {
        QFETCH(QList<QStringList>, columns);
        QFETCH(bool, asFolder);
        Workspace w;
        const QString board = w.named(PageType::board, "칸반 🗂️");
        for (const BlockModel& c : getBoardColumns(w.p->store(), board))
            deleteBoardColumn(*w.p, c.id);
        for (const QStringList& c : columns) {
            const BlockModel column = createBoardColumn(*w.p, board);
            updateBlockText(*w.p, column.id, c[0]);
            // Splits a card row into icon, title and content. The blocks are chained with after,
            // so they keep their order.
            for (const QString& cardRow : c.mid(1)) {
                const QStringList parts = cardRow.split(u'|');
                const BlockModel card = createBoardCard(*w.p, board, column.id, parts[1]);
                updateBoardCardEmoji(*w.p, card.id, parts[0]);
                QString after;
                for (const QString& text : parts[2].split(u';', Qt::SkipEmptyParts))
                    after = w.addText(*card.linkedPageId, text, after).id;
            }
        }
        // Rebuilds the row format from a store. A card without a content page returns a sentinel
        // that cannot match any row.
        auto describe = [](const WorkspaceProvider& p, const QString& id) {
            QList<QStringList> out;
            for (const BlockModel& c : getBoardColumns(p.store(), id)) {
                QStringList column{c.text};
                for (const BlockModel& card : getColumnCards(p.store(), c.id)) {
                    QStringList texts;
                    const PageModel* content = p.store().pages.find(card.linkedPageId.value_or(QString()));
                    if (!content)
                        return QList<QStringList>{{"(no content page)"}};
                    for (const QString& b : content->blockIds)
                        texts << findBlock(p.store(), b)->text;
                    column << card.emoji + u'|' + card.text + u'|' + texts.join(u';');
                }
                out << column;
            }
            return out;
        };
        // First checks that the setup built the board the row describes.
        QCOMPARE(describe(*w.p, board), columns);

        QTemporaryDir dir;
        MarkdownExport out(w.p->store(), board, dir.path());
        QVERIFY(out.writeAll(w.p->store()));
        const MarkdownRead read = asFolder ? readMarkdownFolder(dir.filePath("칸반 🗂️"))
                                           : readMarkdownFile(dir.filePath("칸반 🗂️.md"));
        QVERIFY2(read.page, qPrintable(read.refusal));
        Workspace back;
        const QString id = importMarkdownPages(*back.p, *read.page);
        const PageModel& imported = back.page(id);
        QCOMPARE(imported.pageType, PageType::board);
        QCOMPARE(imported.title, QStringLiteral("칸반 🗂️"));
        // Card pages are not imported as children of the board.
        QVERIFY(imported.children.isEmpty());
        QCOMPARE(describe(*back.p, id), columns);
        // Content pages stay out of the tree, as the board's own do.
        QCOMPARE(back.p->store().rootPageIds, QStringList{id});
        // Each card hangs under its column's block, and its content page has no parent page.
        for (const BlockModel& c : getBoardColumns(back.p->store(), id))
            for (const BlockModel& card : getColumnCards(back.p->store(), c.id)) {
                QCOMPARE(card.parentBlockId, std::optional(c.id));
                QVERIFY(!back.page(*card.linkedPageId).parentId);
            }
        // The import is one undo step: undoing it leaves no pages and no blocks.
        QVERIFY(back.p->undo());
        QCOMPARE(back.p->store().pages.size(), qsizetype(0));
        QCOMPARE(back.p->store().blocks.size(), qsizetype(0));
    }

    // Files that only look like a board stay note pages, every line kept as text.
    void boardNearMissesStayNotes_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("blocks");
        // The counts include the marker line, kept as a block of its own when present. "no marker"
        // gives heading, bullet and heading, so three.
        QTest::newRow("no marker") << QByteArray("## 할 일\n\n- [카드](칸반/카드.md)\n\n## 완료\n") << 3;
        QTest::newRow("a paragraph among the columns")
            << QByteArray("<!-- ondrel:board -->\n\n## 할 일\n\n- 카드\n\n메모 한 줄\n") << 4;
        QTest::newRow("a card before any column") << QByteArray("<!-- ondrel:board -->\n\n- 카드\n\n## 할 일\n") << 3;
        QTest::newRow("marker not first") << QByteArray("# 제목\n\n<!-- ondrel:board -->\n\n## 할 일\n") << 3;
        QTest::newRow("another comment") << QByteArray("<!-- board -->\n\n## 할 일\n") << 2;
        QTest::newRow("a quote among the cards")
            << QByteArray("<!-- ondrel:board -->\n\n## 할 일\n\n- 🔥 [카드](칸반/카드.md)\n\n> 인용\n") << 4;
        QTest::newRow("a to-do for a card") << QByteArray("<!-- ondrel:board -->\n\n## 할 일\n\n- [ ] 카드\n") << 3;
        QTest::newRow("a heading of another level") << QByteArray("<!-- ondrel:board -->\n\n### 할 일\n") << 2;
        QTest::newRow("numbered cards") << QByteArray("<!-- ondrel:board -->\n\n## 할 일\n\n1. 카드\n") << 3;
        // The title is consumed, while tags becomes a YAML code block, then the marker and the
        // heading, so three.
        QTest::newRow("front matter with other keys")
            << QByteArray("---\ntitle: 칸반\ntags: [a]\n---\n<!-- ondrel:board -->\n\n## 할 일\n") << 3;
    }
    void boardNearMissesStayNotes()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, blocks);
        QTemporaryDir dir;
        writeFile(dir.filePath("칸반.md"), input);
        // A card file beside the board. It must not be read as a subpage or imported as a card's
        // page.
        writeFile(dir.filePath("칸반/카드.md"), "카드 내용\n");
        const MarkdownRead read = readMarkdownFile(dir.filePath("칸반.md"));
        QVERIFY2(read.page, qPrintable(read.refusal));
        QVERIFY(read.page->children.empty()); // the folder beside is a board's alone
        Workspace w;
        const PageModel& page = w.page(importMarkdownPages(*w.p, *read.page));
        QCOMPARE(page.pageType, PageType::note);
        QCOMPARE(page.blockIds.size(), blocks);
        // Only the note itself is imported; no card pages are made.
        QCOMPARE(w.p->store().pages.size(), qsizetype(1));
    }

    // A design or ERD page's file links to its picture beside it, or says why there is none; the
    // picture's name is free on disk too, and nothing there is written over.
    void canvasPagesCarryTheirPicture_data()
    {
        QTest::addColumn<QString>("maker");       // none, svg, refuse
        QTest::addColumn<bool>("svgOnDisk");      // the picture's name already taken
        QTest::addColumn<QByteArray>("markdown"); // of the canvas page's file
        // The page's own icon goes first, and its title where the file's name cannot carry it.
        const QByteArray icon("---\nicon: \"🎨\"\n---\n\n");
        // Without a picture maker, the file says the canvas was not turned into a picture.
        QTest::newRow("no maker") << "none" << false
                                  << icon + "그림을 내보내지 못했습니다: 이 내보내기는 캔버스를 그림으로 만들지 "
                                            "않습니다.\n";
        // The stem equals the title, so the front matter carries only the icon. The picture link
        // is percent-encoded inside angle brackets.
        QTest::newRow("picture") << "svg" << false << icon + "![설계 (안)](<설계%20%28안%29.svg>)\n";
        // The .svg name is taken, so both files move to "설계 (안) (2)", and the title then goes into
        // front matter.
        QTest::newRow("picture's name taken") << "svg" << true
                                              << QByteArray("---\ntitle: \"설계 (안)\"\nicon: \"🎨\"\n---\n\n"
                                                            "![설계 (안)](<설계%20%28안%29%20%282%29.svg>)\n");
        QTest::newRow("refused") << "refuse" << false << icon + "그림을 내보내지 못했습니다: 그림이 비어 있습니다.\n";
    }
    void canvasPagesCarryTheirPicture()
    {
        QFETCH(QString, maker);
        QFETCH(bool, svgOnDisk);
        QFETCH(QByteArray, markdown);
        Workspace w;
        const QString design = w.named(PageType::design, "설계 (안)");
        const QString note = w.named(PageType::note, "메모", design);
        w.addText(note, "메모 내용");
        QTemporaryDir dir;
        if (svgOnDisk)
            writeFile(dir.filePath("설계 (안).svg"), "있던 그림");
        MarkdownExport out(w.p->store(), design, dir.path());
        QStringList asked;
        // Records which pages were asked for. It returns an error for a refusal or an unknown
        // page, and SVG text otherwise.
        if (maker != "none")
            out.setPictureMaker([&](const WorkspaceStore& store, const QString& pageId) {
                asked << pageId;
                if (!store.pages.contains(pageId) || maker == "refuse")
                    return MarkdownExport::Picture{{}, QStringLiteral("그림이 비어 있습니다.")};
                return MarkdownExport::Picture{"<svg/>", {}};
            });
        QVERIFY(out.writeAll(w.p->store()));
        // The note subpage is not asked for, only the design page.
        QCOMPARE(asked, maker == "none" ? QStringList() : QStringList{design}); // canvas pages only
        // The .md moves with the .svg, though its own name was free, so the two keep one stem.
        const QString stem = dir.filePath(svgOnDisk ? "설계 (안) (2)" : "설계 (안)");
        QCOMPARE(fileText(stem + ".md"), markdown);
        QCOMPARE(QFile::exists(stem + ".svg"), maker == "svg");
        if (maker == "svg")
            QCOMPARE(fileText(stem + ".svg"), QByteArray("<svg/>"));
        if (svgOnDisk)
            QCOMPARE(fileText(dir.filePath("설계 (안).svg")), QByteArray("있던 그림"));
        // Its subpage is written as ever, in the folder of the same name.
        QCOMPARE(fileText(stem + "/메모.md"), QByteArray("메모 내용\n"));
        // Two Markdown files: the design page's and its subpage's. The picture is not counted.
        QCOMPARE(out.filesWritten(), qsizetype(2));
    }

    // Links between the files hold when the folder is named relative to the working folder.
    void relativeFolderKeepsLinksRelative()
    {
        Workspace w;
        const QString root = w.named(PageType::note, "위");
        const QString child = w.named(PageType::note, "아래", root);
        runEdit(*w.p, [&](WorkspaceEdit& edit) {
            BlockModel link = BlockModel::create(root, BlockType::pageLink, edit.now());
            link.text = "아래로";
            link.linkedPageId = child;
            edit.storeBlock(link);
            edit.editPage(root)->blockIds << link.id;
        });
        QTemporaryDir dir;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        // A relative folder, resolved against the working folder changed just above.
        MarkdownExport out(w.p->store(), root, QStringLiteral("내보낸"));
        const bool written = out.writeAll(w.p->store());
        // The working folder is restored before any check can end the test early.
        QDir::setCurrent(before);
        QVERIFY(written);
        // The link stays relative to the file: "위/아래.md", not an absolute path.
        QCOMPARE(fileText(dir.filePath("내보낸/위.md")), QByteArray("[아래로](위/아래.md)\n"));
    }

    // The whole workspace streams out in pieces, and a page that goes meanwhile is left out.
    void exportsInPieces()
    {
        Workspace w;
        const QString a = w.named(PageType::note, "가");
        const QString b = w.named(PageType::note, "나");
        for (int i = 0; i < 30; ++i)
            w.addText(a, QString::number(i));
        w.addText(b, "나의 글");
        QTemporaryDir dir;
        // An empty page id exports the whole workspace.
        MarkdownExport out(w.p->store(), QString(), dir.path());
        // 30 blocks on 가 plus 1 on 나 makes 31.
        QCOMPARE(out.blocksTotal(), qsizetype(31));
        // Writes up to ten blocks. It returns true while work remains, so the loop below runs
        // until it returns false.
        QVERIFY(out.writeSome(w.p->store(), 10));
        QCOMPARE(out.blocksWritten(), qsizetype(10));
        // 나 is deleted between pieces, so its file is never written.
        deletePermanently(*w.p, b);
        while (out.writeSome(w.p->store(), 10)) {
        }
        QVERIFY(!out.error());
        QCOMPARE(out.filesWritten(), qsizetype(1));
        // The last two of the thirty blocks end the file, separated by a blank line.
        QVERIFY(fileText(dir.filePath("가.md")).endsWith("28\n\n29\n"));
        QVERIFY(!QFile::exists(dir.filePath("나.md")));
    }

    // A large workspace, read as the app holds it (each block as its stored text): every block of
    // every page is written, in order, and a block that cannot be read is left out.
    void largeExportKeepsEveryBlockInOrder()
    {
        WorkspaceStore doc = WorkspaceStore::create();
        QList<QByteArray> expected;
        for (int p = 0; p < 7; ++p) {
            // Seven pages of 1500 blocks each. Every third block is a bullet, and each "*" must be
            // written escaped.
            PageModel page = PageModel::create(QStringLiteral("쪽 %1").arg(p));
            QByteArray text;
            for (int i = 0; i < 1500; ++i) {
                BlockModel b = BlockModel::create(page.id, i % 3 ? BlockType::text : BlockType::bullet);
                b.text = QStringLiteral("%1-%2 *").arg(p).arg(i);
                page.blockIds << b.id;
                doc.blocks.insertOrAssign(b.id, b.toJson());
                // Each block after the first is preceded by a blank line. Bullets get "- " and the
                // star comes out as "\*".
                text += (i == 0       ? ""
                         : i % 3 == 1 ? "\n"
                         : i % 3 == 0 ? "\n"
                                      : "\n") +
                        QByteArray(i % 3 ? "" : "- ") + QStringLiteral("%1-%2 \\*").arg(p).arg(i).toUtf8() + "\n";
            }
            // An id with no record and a record whose id is a number are slipped in. Neither
            // appears in the expected text, so both are left out.
            page.blockIds.insert(5, QStringLiteral("block_gone"));
            doc.blocks.insertOrAssign(QStringLiteral("block_bad"), Json::parse("{\"id\":1}"));
            page.blockIds.insert(9, QStringLiteral("block_bad"));
            doc.rootPageIds << page.id;
            expected << text;
            doc.pages.insertOrAssign(page.id, page);
        }
        // Encoding and decoding gives the store as the app holds it, each block kept as its stored
        // text.
        const WorkspaceStore held = decodeWorkspace(encodeWorkspace(doc));
        QTemporaryDir dir;
        MarkdownExport out(held, QString(), dir.path());
        QVERIFY(out.writeAll(held));
        QCOMPARE(out.filesWritten(), qsizetype(7));
        for (int p = 0; p < 7; ++p)
            QCOMPARE(fileText(dir.filePath(QStringLiteral("쪽 %1.md").arg(p))), expected[p]);
    }

    // Blocks held as their stored text are written as their records are: escapes, control
    // characters, pairs of surrogates, fields of the wrong kind and values nested where a field is.
    void storedTextsAreWrittenAsTheirRecords()
    {
        WorkspaceStore doc = WorkspaceStore::create();
        PageModel page = PageModel::create(QStringLiteral("저장된"));
        // Texts with escapes, control characters, an astral emoji, and an empty one.
        const QStringList texts{"줄\n바꿈 \"따옴표\" \\ 역슬래시", QString(QChar(1)) + "제어\t탭\r", "😀 \u00e9 /", ""};
        QList<BlockModel> readable;
        int n = 0;
        for (const QString& text : texts)
            for (const BlockType type : {BlockType::text, BlockType::code, BlockType::callout, BlockType::todo}) {
                BlockModel b = BlockModel::create(page.id, type);
                b.text = text;
                b.language = text;
                b.emoji = "⚠️";
                b.checked = ++n % 2;
                Json j = b.toJson();
                if (n % 5 == 0)
                    j["extra"] = Json::parse("{\"a\":[1,{\"b\":\"}\"}],\"c\":\"]\"}");
                if (n % 7 == 0)
                    j["children"] = Json::parse("[1,\"x\",[2]]");
                page.blockIds << b.id;
                doc.blocks.insertOrAssign(b.id, j);
                readable << b;
            }
        // Records with a number as text, a string as checked, a null id, no page id and an object
        // as type. Each is inserted at index 3, and none shows in the expected output.
        for (const char* bad :
             {"{\"id\":\"b1\",\"pageId\":\"p\",\"text\":5}", "{\"id\":\"b2\",\"pageId\":\"p\",\"checked\":\"x\"}",
              "{\"id\":null,\"pageId\":\"p\"}", "{\"id\":\"b4\",\"text\":\"페이지 없음\"}",
              "{\"id\":\"b5\",\"pageId\":\"p\",\"type\":{\"a\":1}}"}) {
            const Json j = Json::parse(bad);
            const QString id = QStringLiteral("block_bad%1").arg(++n);
            doc.blocks.insertOrAssign(id, j);
            page.blockIds.insert(3, id);
        }
        doc.rootPageIds << page.id;
        doc.pages.insertOrAssign(page.id, page);
        const WorkspaceStore held = decodeWorkspace(encodeWorkspace(doc));
        QTemporaryDir dir;
        MarkdownExport out(held, QString(), dir.path());
        QVERIFY(out.writeAll(held));
        // The file must equal what the readable blocks alone would produce.
        QCOMPARE(QString::fromUtf8(fileText(dir.filePath("저장된.md"))), blocksToMarkdown(readable));
    }

    // An import is one step: undo takes every page away. A refused folder changes nothing.
    void importIsOneStepAndRefusalChangesNothing()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("노트/하나.md"), "# 하나\n\n- [ ] 할 일\n");
        writeFile(dir.filePath("노트/둘/셋.md"), "셋\n");
        // The PNG is not Markdown, so it is skipped and counted rather than refused.
        writeFile(dir.filePath("노트/그림.png"), "\x89PNG");
        Workspace w;
        const std::string before = encodeWorkspace(w.p->store());
        const MarkdownRead read = readMarkdownFolder(dir.filePath("노트"));
        QVERIFY2(read.page, qPrintable(read.refusal));
        QCOMPARE(read.skippedFiles, 1);
        // The folder page gets two children: the subfolder 둘 and the file 하나, in that order.
        QCOMPARE(read.page->children.size(), size_t(2));
        QCOMPARE(read.page->children[0].title, QStringLiteral("둘"));
        QCOMPARE(read.page->children[1].title, QStringLiteral("하나"));
        importMarkdownPages(*w.p, *read.page);
        // The folder, 하나, 둘 and 셋 make four pages.
        QCOMPARE(w.p->store().pages.size(), qsizetype(4));
        QVERIFY(w.p->undo());
        QCOMPARE(w.p->store().pages.size(), qsizetype(0));

        // A file that is not valid text makes the whole folder refused. The reason is prefixed
        // with that file's name.
        writeFile(dir.filePath("노트/깨짐.md"), "\xFF\xFE\x00a");
        const MarkdownRead refused = readMarkdownFolder(dir.filePath("노트"));
        QVERIFY(!refused.page);
        QVERIFY2(refused.refusal.startsWith("깨짐.md: "), qPrintable(refused.refusal));
        // A missing file is refused, and so is a file passed where a folder is expected.
        QVERIFY(!readMarkdownFile(dir.filePath("없음.md")).page);
        QVERIFY(!readMarkdownFolder(dir.filePath("노트/하나.md")).page);
        Q_UNUSED(before);
    }

    // Pasted Markdown becomes blocks in place of the empty block the caret was in, as one step.
    void pastedMarkdownMakesBlocks()
    {
        Workspace w;
        const QString page = w.named(PageType::note, "붙여넣기");
        const BlockModel first = w.addText(page, "앞");
        const BlockModel empty = w.addText(page, "", first.id);
        // The pasted text gives a heading, a checked to-do and a py code block.
        const QStringList ids =
            insertMarkdownBlocks(*w.p, page, empty.id, "## 제목\n\n- [x] 끝\n\n```py\nprint(1)\n```\n");
        QCOMPARE(ids.size(), 3);
        // The new blocks take the empty block's place after "앞".
        QCOMPARE(w.page(page).blockIds, QStringList() << first.id << ids);
        QVERIFY(!w.hasBlock(empty.id));
        QCOMPARE(findBlock(w.p->store(), ids[2])->language, QStringLiteral("py"));
        // Undo restores the page as it was, the empty block included, so the paste is one step.
        QVERIFY(w.p->undo());
        QCOMPARE(w.page(page).blockIds, (QStringList{first.id, empty.id}));
    }
};

QTEST_GUILESS_MAIN(TestMarkdown)
#include "test_markdown.moc"
