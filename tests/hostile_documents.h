/*
 * Builds a table of workspace documents as raw JSON text, each with a name and whether the reader
 * should accept it. Small builders (page, block, workspace, withField, nested, quoted) assemble
 * well-formed pieces, so each row departs from a valid document in one chosen way. documents()
 * collects the rows in groups: malformed JSON, deep nesting, bad UTF-8, wrong field types,
 * duplicate keys, looping parents, wrong cross-references, blocks a view cannot read and markup in
 * every text. The header keeps no state; each call builds fresh strings.
 */
#pragma once

// Hostile workspace documents, shared by the core's reading test and the views' opening test: each
// is refused by the reader with a reason, or accepted and then must be safe to work with and to show.

#include <QDate>

#include <string>
#include <vector>

namespace hostile {

// One row of the table: name labels the case, text holds the exact bytes given to the reader, and
// accepted is the expected verdict.
struct Document
{
    const char* name;
    // A std::string rather than a C string, because some rows carry NUL bytes that must reach the
    // reader as data.
    std::string text;
    bool accepted;
};

// The two timestamp keys every page and block gets, as a fragment without braces so it can be
// spliced after other keys.
inline constexpr const char* kPage = R"("createdAt":"2025-01-01T00:00:00","updatedAt":"2025-01-01T00:00:00")";

// A page object with the given id and extra keys.
inline std::string page(const std::string& id, const std::string& extra = "")
{
    // The extra keys go before the timestamps, followed by a comma only when there are any. For
    // example, page("p") gives {"id":"p","createdAt":…,"updatedAt":…}.
    return "{\"id\":\"" + id + "\"," + (extra.empty() ? "" : extra + ",") + kPage + "}";
}

// Same shape as page, with a pageId key after id. Both ids are spliced in without escaping, so
// callers pass plain ids.
inline std::string block(const std::string& id, const std::string& pageId, const std::string& extra = "")
{
    return "{\"id\":\"" + id + "\",\"pageId\":\"" + pageId + "\"," + (extra.empty() ? "" : extra + ",") + kPage + "}";
}

// A workspace around the given pages, blocks and root ids (JSON texts without their braces).
inline std::string workspace(const std::string& pages, const std::string& blocks = "", const std::string& roots = "")
{
    // The three arguments are spliced inside their braces and bracket. They must therefore be
    // comma-separated members without outer delimiters, and empty leaves an empty object or array.
    return R"({"workspaceId":"ws_h","pages":{)" + pages + "},\"blocks\":{" + blocks + "},\"rootPageIds\":[" + roots +
           "]}";
}

// Wraps the number 1 in depth copies of open and close; for example, nested(2, "[", "]") gives
// [[1]]. The reserve sizes the string once, which matters at the depths used below.
inline std::string nested(int depth, const std::string& open, const std::string& close)
{
    std::string s;
    s.reserve(static_cast<std::size_t>(depth) * (open.size() + close.size()) + 1);
    for (int i = 0; i < depth; ++i)
        s += open;
    s += "1";
    for (int i = 0; i < depth; ++i)
        s += close;
    return s;
}

// A workspace of one page "p" whose key `key` holds `value` (replacing id, createdAt or updatedAt).
inline std::string withField(const std::string& key, const std::string& value)
{
    // Rebuilds the page's three base keys in order, putting value in place of the one named by
    // key; a key not among them is appended. For example, withField("title", "1") gives
    // {"id":"p",…,"updatedAt":…,"title":1}.
    std::string fields;
    bool replaced = false;
    const std::pair<std::string, std::string> base[] = {
        {"id", "\"p\""}, {"createdAt", "\"2025-01-01T00:00:00\""}, {"updatedAt", "\"2025-01-01T00:00:00\""}};
    for (const auto& [k, v] : base) {
        // The first field opens with a bare quote, and later ones with a comma and a quote.
        fields += (fields.empty() ? "\"" : ",\"") + k + "\":" + (k == key ? value : v);
        replaced = replaced || k == key;
    }
    if (!replaced)
        fields += ",\"" + key + "\":" + value;
    // The page is stored under key p and listed as the only root.
    return workspace("\"p\":{" + fields + "}", "", "\"p\"");
}

// `text` as a JSON string, quotes and backslashes escaped (for canvas documents inside a block's text).
inline std::string quoted(const std::string& text)
{
    // Only quotes and backslashes are escaped, so any other character passes through unchanged.
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Markup that a rich-text label would act on: an image read from a device that never ends.
inline const std::string kHtml = R"(<img src="/dev/zero"><b>x</b>)";

// Every text of the document a view shows, set to markup: page title and icon, workspace name, block
// texts and the callout's emoji, column names, card titles and emoji, a schedule title this month,
// design texts and names, ERD entity, column and type names.
inline std::string htmlEverywhere()
{
    // h is kHtml as a JSON string literal, used directly as a value and, quoted once more with the
    // rest of each canvas document, inside the design and ERD texts.
    const std::string h = quoted(kHtml);
    const std::string design =
        R"({"elements":[{"id":"el_1","type":"text","x":10,"y":10,"width":200,"height":40,"text":)" + h +
        ",\"name\":" + h + "}]}";
    const std::string erd = R"({"entities":[{"id":"e1","name":)" + h + ",\"comment\":" + h +
                            R"(,"fields":[{"id":"f1","name":)" + h + ",\"type\":" + h + "}]}],\"relations\":[]}";
    const std::string icon = R"("icon":{"type":"emoji","value":)" + h + "}";
    // The local current date in yyyy-MM-dd form, the same shape as the schedule keys.
    const std::string today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    std::string doc = R"({"workspaceId":"ws_h","workspaceName":)" + h + R"(,"pages":{)";
    doc += "\"n\":" + page("n", "\"title\":" + h + "," + icon + R"(,"blockIds":["t","c","q"])");
    doc += ",\"b\":" + page("b", "\"title\":" + h + "," + icon + R"(,"pageType":"board","blockIds":["col"])");
    // cp is left out of rootPageIds; the document reaches it only through the card's linkedPageId.
    doc += ",\"cp\":" + page("cp", "\"title\":" + h + "," + icon + R"(,"blockIds":["ct"])");
    doc += ",\"d\":" + page("d", "\"title\":" + h + R"(,"pageType":"design","blockIds":["dc"])");
    doc += ",\"e\":" + page("e", "\"title\":" + h + R"(,"pageType":"erd","blockIds":["ec"])");
    doc += R"(},"blocks":{)";
    doc += "\"t\":" + block("t", "n", "\"text\":" + h);
    doc += ",\"c\":" + block("c", "n", R"("type":"callout","emoji":)" + h + ",\"text\":" + h);
    doc += ",\"q\":" + block("q", "n", R"("type":"code","language":)" + h + ",\"text\":" + h);
    // The column lists card among its children, and the card names col as its parentBlockId, so
    // the pairing holds from both sides.
    doc += ",\"col\":" + block("col", "b", R"("type":"boardColumn","children":["card"],"text":)" + h);
    doc += ",\"card\":" +
           block("card", "b",
                 R"("type":"boardCard","parentBlockId":"col","linkedPageId":"cp","emoji":)" + h + ",\"text\":" + h);
    doc += ",\"ct\":" + block("ct", "cp", "\"text\":" + h);
    // A canvas document is itself JSON held in the block's text string, so it is quoted once more
    // here.
    doc += ",\"dc\":" + block("dc", "d", R"("type":"designCanvas","text":)" + quoted(design));
    doc += ",\"ec\":" + block("ec", "e", R"("type":"erdCanvas","text":)" + quoted(erd));
    doc += R"(},"rootPageIds":["n","b","d","e"],"calendarSchedules":{")" + today + R"(":[{"id":"s1","title":)" + h +
           "}]}}";
    return doc;
}

inline std::vector<Document> documents()
{
    std::vector<Document> out;
    // Each row keeps the name pointer as given; every caller passes a string literal, so the
    // pointers outlive the vector.
    auto row = [&out](const char* name, const std::string& text, bool accepted) {
        out.push_back({name, text, accepted});
    };
    // A minimal well-formed workspace with the single root page p, the base that several rows
    // below append to, wrap or cut.
    const std::string ok = workspace("\"p\":" + page("p"), "", "\"p\"");

    // Malformed JSON of every kind.
    row("empty", "", false);
    row("blanks", " \n\t ", false);
    row("open brace", "{", false);
    row("close brace", "}", false);
    row("unterminated string", R"({"workspaceId":"ws)", false);
    row("trailing comma", R"({"workspaceId":"w",})", false);
    row("single quotes", "{'workspaceId':'w'}", false);
    row("comment", "{/* c */\"workspaceId\":\"w\"}", false);
    row("NaN", R"({"workspaceId":"w","x":NaN})", false);
    row("Infinity", R"({"workspaceId":"w","x":-Infinity})", false);
    row("leading zero", R"({"workspaceId":"w","x":01})", false);
    row("bare fraction dot", R"({"workspaceId":"w","x":1.})", false);
    row("raw control character", "{\"workspaceId\":\"w\x01\"}", false);
    row("byte order mark", "\xEF\xBB\xBF" + ok, true);
    // Two complete values in a row leave text after the first, so the whole input is expected to
    // be refused rather than read up to the first document.
    row("two documents", ok + ok, false);
    row("trailing text", ok + " x", false);
    // The NUL is built with std::string(1, '\0'), because inside a literal it would end the C
    // string before the rest could be joined.
    row("NUL inside", R"({"workspaceId":)" + std::string(1, '\0') + R"("w"})", false);
    row("NUL after", ok + std::string(1, '\0') + "{{{", false);
    row("huge number", R"({"workspaceId":"w","x":1e400})", false);
    row("number for a text", R"({"workspaceId":12})", false);

    // Nesting.
    row("arrays 1e3 deep", R"({"workspaceId":"w","x":)" + nested(1000, "[", "]") + "}", false);
    row("arrays 1e5 deep", R"({"workspaceId":"w","x":)" + nested(100000, "[", "]") + "}", false);
    // Each level adds six characters, so this text is about six million bytes long.
    row("objects 1e6 deep", R"({"workspaceId":"w","x":)" + nested(1000000, "{\"a\":", "}") + "}", false);
    row("deep inside a block",
        workspace("\"p\":" + page("p"), "\"b\":" + block("b", "p", "\"x\":" + nested(600, "[", "]")), "\"p\""), false);
    // Together with the row above, this places the nesting allowed inside a block between 400
    // levels, accepted, and 600 levels, refused.
    row("deep but allowed in a block",
        workspace("\"p\":" + page("p", "\"blockIds\":[\"b\"]"),
                  "\"b\":" + block("b", "p", "\"x\":" + nested(400, "[", "]")), "\"p\""),
        true);

    // Invalid UTF-8 and lone surrogates.
    row("byte FF", "{\"workspaceId\":\"\xFF\"}", false);
    row("overlong slash", "{\"workspaceId\":\"\xC0\xAF\"}", false);
    row("encoded surrogate", "{\"workspaceId\":\"\xED\xA0\x80\"}", false);
    row("cut sequence", "{\"workspaceId\":\"\xE3\x81\"}", false);
    // Drops ok's last character, its closing brace, and puts a single byte in its place, so the
    // text ends cut short.
    row("cut at the end", ok.substr(0, ok.size() - 1) + "\xE3", false);
    row("lone high surrogate", R"({"workspaceId":"\ud800"})", false);
    row("lone low surrogate", R"({"workspaceId":"\udc00"})", false);
    row("reversed pair", R"({"workspaceId":"\udc00\ud800"})", false);
    row("escaped NUL is text", R"({"workspaceId":"w\u0000"})", true);

    // Wrong types for every field.
    row("workspace is an array", "[" + ok + "]", false);
    row("version array", R"({"workspaceId":"w","version":[1]})", false);
    row("workspaceName number", R"({"workspaceId":"w","workspaceName":5})", false);
    row("pages array", R"({"workspaceId":"w","pages":[]})", false);
    row("page is text", R"({"workspaceId":"w","pages":{"p":"page"}})", false);
    // The withField rows change one page key at a time to a value of the wrong JSON type, and each
    // of them is expected to be refused.
    row("title number", withField("title", "1"), false);
    row("icon text", withField("icon", R"("📄")"), false);
    row("icon value number", withField("icon", R"({"type":"emoji","value":1})"), false);
    row("parentId number", withField("parentId", "1"), false);
    row("children text", withField("children", R"("c")"), false);
    row("blockIds numbers", withField("blockIds", "[1,2]"), false);
    row("isArchived text", withField("isArchived", R"("yes")"), false);
    row("isFavorite number", withField("isFavorite", "1"), false);
    row("pageType number", withField("pageType", "3"), false);
    // An unknown page type name is accepted, while a page type given as a number is refused.
    row("unknown pageType", withField("pageType", R"("spreadsheet")"), true);
    row("createdAt number", withField("createdAt", "20250101"), false);
    row("lastVisitedAt boolean", withField("lastVisitedAt", "true"), false);
    row("blocks array", R"({"workspaceId":"w","blocks":[]})", false);
    // A malformed block leaves the document accepted, in contrast to a malformed page: this holds
    // whether the block is text, has a numeric type or has text for its children.
    row("block is text", workspace("\"p\":" + page("p", "\"blockIds\":[\"b\"]"), "\"b\":\"text\"", "\"p\""), true);
    row("block type number",
        workspace("\"p\":" + page("p", "\"blockIds\":[\"b\"]"), "\"b\":" + block("b", "p", "\"type\":5"), "\"p\""),
        true);
    row("block children text",
        workspace("\"p\":" + page("p", "\"blockIds\":[\"b\"]"),
                  "\"b\":" + block("b", "p", "\"type\":\"boardColumn\",\"children\":\"c\""), "\"p\""),
        true);
    row("rootPageIds object", R"({"workspaceId":"w","rootPageIds":{}})", false);
    row("calendarSchedules array", R"({"workspaceId":"w","calendarSchedules":[]})", false);
    row("schedule is a number", R"({"workspaceId":"w","calendarSchedules":{"2025-01-01":[1]}})", false);
    // A schedule object without an id is accepted, while a schedule entry that is not an object is
    // refused.
    row("schedule without id", R"({"workspaceId":"w","calendarSchedules":{"2025-01-01":[{"title":"t"}]}})", true);
    row("settings text", R"({"workspaceId":"w","settings":"dark"})", false);
    row("theme number", R"({"workspaceId":"w","settings":{"theme":1}})", false);
    row("lastSyncedAt number", R"({"workspaceId":"w","lastSyncedAt":1})", false);
    row("date out of range", withField("createdAt", R"("2025-13-01T00:00:00")"), false);
    // The last second of year 9999 at offset -14:00 falls at 13:59:59 UTC on the first day of year
    // 10000, and this row expects it to be accepted.
    row("year 10000 zoned", withField("createdAt", R"("9999-12-31T23:59:59-14:00")"), true);

    // Duplicate keys.
    row("workspaceId twice", R"({"workspaceId":"a","workspaceId":"b"})", true);
    row("page key twice", workspace("\"p\":" + page("p") + ",\"p\":" + page("p", "\"title\":\"again\""), "", "\"p\""),
        true);
    // The page under key p names its id twice, first p and then q.
    row("page id twice", workspace("\"p\":{\"id\":\"p\",\"id\":\"q\"," + std::string(kPage) + "}", "", "\"p\""), true);
    row("block key twice",
        workspace("\"p\":" + page("p", "\"blockIds\":[\"b\"]"),
                  "\"b\":" + block("b", "p") + ",\"b\":" + block("b", "p"), "\"p\""),
        true);

    // Looping parents.
    row("two pages parent each other",
        workspace("\"a\":" + page("a", R"("parentId":"b","children":["b"])") +
                      ",\"b\":" + page("b", R"("parentId":"a","children":["a"])"),
                  "", "\"a\""),
        true);
    // The page is its own parent and child, and it also appears twice among the roots.
    row("own parent", workspace("\"a\":" + page("a", R"("parentId":"a","children":["a"])"), "", "\"a\",\"a\""), true);
    // r is the only root, while a and b name each other as children and no root leads to them.
    row("loop nobody reaches",
        workspace("\"r\":" + page("r") + ",\"a\":" + page("a", R"("children":["b"])") +
                      ",\"b\":" + page("b", R"("children":["a"])"),
                  "", "\"r\""),
        true);

    // Pages and blocks that name each other wrongly.
    row("page key is not its id", workspace("\"p\":" + page("q"), "", "\"p\",\"q\""), true);
    row("block key is not its id",
        workspace("\"p\":" + page("p", "\"blockIds\":[\"b\"]"), "\"b\":" + block("c", "p"), "\"p\""), true);
    // Page p lists block b, but b names q as its page.
    row("block of another page",
        workspace("\"p\":" + page("p", "\"blockIds\":[\"b\"]") + ",\"q\":" + page("q"), "\"b\":" + block("b", "q"),
                  "\"p\",\"q\""),
        true);
    row("block in two pages",
        workspace("\"p\":" + page("p", "\"blockIds\":[\"b\"]") + ",\"q\":" + page("q", "\"blockIds\":[\"b\"]"),
                  "\"b\":" + block("b", "p"), "\"p\",\"q\""),
        true);
    // The page points to a child page, a block and a second root that do not exist.
    row("missing blocks, children and roots",
        workspace("\"p\":" + page("p", R"("children":["nope"],"blockIds":["gone"])"), "", "\"p\",\"absent\""), true);
    row("card linked to its own board",
        workspace("\"p\":" + page("p", R"("pageType":"board","blockIds":["col"])"),
                  "\"col\":" + block("col", "p", R"("type":"boardColumn","children":["card"])") + ",\"card\":" +
                      block("card", "p", R"("type":"boardCard","linkedPageId":"p","parentBlockId":"col")"),
                  "\"p\""),
        true);
    row("column among its own cards",
        workspace("\"p\":" + page("p", R"("pageType":"board","blockIds":["col"])"),
                  "\"col\":" + block("col", "p", R"("type":"boardColumn","children":["col"])"), "\"p\""),
        true);
    // One block is at once its own child, its own parent block and its own linked page.
    row("card is its own column",
        workspace("\"p\":" + page("p", R"("pageType":"board","blockIds":["card"])"),
                  "\"card\":" +
                      block("card", "p",
                            R"("type":"boardCard","children":["card"],"parentBlockId":"card","linkedPageId":"card")"),
                  "\"p\""),
        true);

    // Blocks a board, a diagram or a drawing cannot read: each view shows the rest.
    const std::string goodCard = block("ok", "b", R"("type":"boardCard","text":"ok","parentBlockId":"col")");
    row("column without createdAt",
        workspace("\"b\":" + page("b", R"("pageType":"board","blockIds":["bad","col"])"),
                  R"("bad":{"id":"bad","pageId":"b","type":"boardColumn","text":"c","children":[]},"col":)" +
                      block("col", "b", R"("type":"boardColumn","children":["ok"])") + ",\"ok\":" + goodCard,
                  "\"b\""),
        true);
    row("card without createdAt",
        workspace("\"b\":" + page("b", R"("pageType":"board","blockIds":["col"])"),
                  "\"col\":" + block("col", "b", R"("type":"boardColumn","children":["bad","ok"])") +
                      R"(,"bad":{"id":"bad","pageId":"b","type":"boardCard","text":"c","parentBlockId":"col"},"ok":)" +
                      goodCard,
                  "\"b\""),
        true);
    row("board column children text",
        workspace("\"b\":" + page("b", R"("pageType":"board","blockIds":["bad","col"])"),
                  "\"bad\":" + block("bad", "b", R"("type":"boardColumn","children":"ok")") + ",\"col\":" +
                      block("col", "b", R"("type":"boardColumn","children":["ok"])") + ",\"ok\":" + goodCard,
                  "\"b\""),
        true);
    // The number 42 is stored as a block and listed first on a page of each type, and among the
    // column's cards as well. Beside it, the ERD canvas holds one entity with only an id, and the
    // design canvas one element with no keys.
    row("block is a number on every kind of page",
        workspace("\"n\":" + page("n", R"("blockIds":["42","t"])") +
                      ",\"b\":" + page("b", R"("pageType":"board","blockIds":["42","col"])") +
                      ",\"e\":" + page("e", R"("pageType":"erd","blockIds":["42","ec"])") +
                      ",\"d\":" + page("d", R"("pageType":"design","blockIds":["42","dc"])"),
                  R"("42":42,"t":)" + block("t", "n", R"("text":"t")") + ",\"col\":" +
                      block("col", "b", R"("type":"boardColumn","children":["42","ok"])") + ",\"ok\":" + goodCard +
                      ",\"ec\":" + block("ec", "e", R"("type":"erdCanvas","text":"{\"entities\":[{\"id\":\"e1\"}]}")") +
                      ",\"dc\":" + block("dc", "d", R"("type":"designCanvas","text":"{\"elements\":[{}]}")"),
                  "\"n\",\"b\",\"e\",\"d\""),
        true);
    row("erdCanvas block without createdAt",
        workspace("\"e\":" + page("e", R"("pageType":"erd","blockIds":["ec"])"),
                  R"("ec":{"id":"ec","pageId":"e","type":"erdCanvas","text":""})", "\"e\""),
        true);
    row("erdCanvas text a number",
        workspace("\"e\":" + page("e", R"("pageType":"erd","blockIds":["ec"])"),
                  "\"ec\":" + block("ec", "e", R"("type":"erdCanvas","text":5)"), "\"e\""),
        true);
    // The canvas text is valid JSON, but its entities are an object rather than a list.
    row("erdCanvas text no diagram",
        workspace("\"e\":" + page("e", R"("pageType":"erd","blockIds":["ec"])"),
                  "\"ec\":" + block("ec", "e", R"("type":"erdCanvas","text":"{\"entities\":{}}")"), "\"e\""),
        true);
    row("designCanvas block without createdAt",
        workspace("\"d\":" + page("d", R"("pageType":"design","blockIds":["dc"])"),
                  R"("dc":{"id":"dc","pageId":"d","type":"designCanvas","text":""})", "\"d\""),
        true);
    // Two entities share the id e1, and the relation leads from e1 to e1.
    row("entities sharing an id",
        workspace(
            "\"e\":" + page("e", R"("pageType":"erd","blockIds":["ec"])"),
            "\"ec\":" +
                block(
                    "ec", "e",
                    R"("type":"erdCanvas","text":"{\"entities\":[{\"id\":\"e1\"},{\"id\":\"e1\",\"x\":600}],\"relations\":[{\"id\":\"r\",\"fromEntityId\":\"e1\",\"toEntityId\":\"e1\"}]}")"),
            "\"e\""),
        true);
    // A board card that links to a design page instead of an ordinary page.
    row("card linked to a design page",
        workspace("\"b\":" + page("b", R"("pageType":"board","blockIds":["col"])") +
                      ",\"d\":" + page("d", R"("pageType":"design","blockIds":["dc"])"),
                  "\"col\":" + block("col", "b", R"("type":"boardColumn","children":["card"])") + ",\"card\":" +
                      block("card", "b", R"("type":"boardCard","text":"c","parentBlockId":"col","linkedPageId":"d")") +
                      ",\"dc\":" + block("dc", "d", R"("type":"designCanvas","text":"{\"elements\":[]}")"),
                  "\"b\""),
        true);
    // The single document that puts markup in each displayed text, built by htmlEverywhere.
    row("markup in every text", htmlEverywhere(), true);
    return out;
}

} // namespace hostile
