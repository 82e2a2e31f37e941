/*
 * Exercises the workspace document layer with Qt Test: decoding and encoding whole workspaces, the
 * JSON reader checked against nlohmann's parser, date-time parsing and printing, ordered maps and
 * id generation. Most tests start from the small document kDoc and edit its text with replaced()
 * to make variants. They then decode each variant with decodeWorkspace and check the encoded text
 * or the models it yields. Round trips are the usual check: encoding what was decoded must give
 * the same bytes, and decoding that text again must give an equal store. Each data-driven slot
 * pairs an X_data function that adds rows with a slot X that fetches them by column name, so the
 * names and types must match on both sides.
 */
#include "core/models/block_model.h"
#include "core/models/calendar_schedule.h"
#include "core/models/ids.h"
#include "core/models/json_support.h"
#include "core/models/workspace_store.h"

#include "scoped_env.h"

#include <QtTest>

#include <cstring>
#include <optional>
#include <set>

using namespace ondrel;

namespace {

// A small valid document; tests edit its text to make bad ones.
const char* kDoc = R"({"version":"1.0.0","workspaceId":"ws_1","workspaceName":"Team",
"pages":{"page_a":{"id":"page_a","title":"A","icon":{"type":"emoji","value":"🗃️"},"coverImage":null,"parentId":null,
"children":[],"blockIds":["block_1"],"isArchived":false,"isFavorite":true,"isFullWidth":false,"pageType":"erd",
"createdAt":"2025-03-07T09:05:01.250123","updatedAt":"2025-03-07T09:05:01.250","lastVisitedAt":null,"extra":1}},
"blocks":{"block_1":{"id":"block_1","type":"todo","text":"회의","checked":true,"language":"javascript","emoji":"💡",
"isOpen":false,"imageUrl":null,"linkedPageId":null,"pageId":"page_a","parentBlockId":null,"children":[],"order":0,
"depth":0,"createdAt":"2025-03-07T09:05:01.000","updatedAt":"2025-03-07T09:05:01.000","future":{"x":[1,2]}}},
"rootPageIds":["page_a"],
"calendarSchedules":{"2025-03-07":[{"id":"1","title":"standup","startTime":{"hour":9,"minute":30},"endTime":null,
"colorIndex":2,"reminderMinutes":[5,10],"location":"room 1"}]},
"settings":{"theme":"dark","defaultFont":"Inter","timezone":"Asia/Seoul"},
"lastSyncedAt":"2025-03-07T10:00:00.000"})";

// Replaces only the first occurrence of from, so each edit of kDoc must name text whose first
// appearance is the one to change; Q_ASSERT checks that the text is present in builds where
// asserts are enabled.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const auto pos = text.find(from);
    Q_ASSERT(pos != std::string::npos);
    return text.replace(pos, from.size(), to);
}

// Whether two trees are the same value by value, number kinds included (1 unsigned is not 1 signed).
bool sameTree(const Json& a, const Json& b)
{
    // Compares the type tag first, so an unsigned 1 and a signed 1, which nlohmann's == treats as
    // equal, count as different here.
    if (a.type() != b.type())
        return false;
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        // Walks both objects in step and compares keys position by position, so the same keys in a
        // different iteration order count as different.
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
            if (i.key() != j.key() || !sameTree(*i, *j))
                return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameTree(a[i], b[i]))
                return false;
        return true;
    }
    // Doubles are compared by their bytes, not with ==, because -0.0 == 0.0 holds and the "-0.0"
    // row would otherwise pass with the wrong sign.
    if (a.is_number_float())
        return std::memcmp(&a.get_ref<const double&>(), &b.get_ref<const double&>(), sizeof(double)) == 0;
    // Strings, booleans, null and integers of the same kind fall back to plain Json equality.
    return a == b;
}

// Collects an object's keys in iteration order, which writesKeysInRecordOrder compares with the
// expected field order.
QStringList keysOf(const Json& object)
{
    QStringList keys;
    for (const auto& [k, v] : object.items())
        keys.append(QString::fromStdString(k));
    return keys;
}

} // namespace

// Each private slot is one test case; a slot named X_data supplies rows for slot X, which QTest
// runs once per row.
class TestDocument : public QObject
{
    Q_OBJECT

private slots:
    // A map assigned over another holds the other's entries in its order, found by key, and no
    // longer shares them with it.
    void orderedMapsAssign()
    {
        // The later date goes in first, so the check on begin() shows that insertion order is kept
        // rather than sorted order.
        OrderedMap<int> days;
        days.insertOrAssign("2025-03-08", 1);
        days.insertOrAssign("2025-03-07", 2);
        OrderedMap<int> copy;
        copy.insertOrAssign("old", 9);
        // The assignment must drop copy's own entry "old" rather than merge the two maps.
        copy = days;
        QVERIFY(!copy.contains("old"));
        QCOMPARE(copy.size(), 2);
        QCOMPARE(copy.begin()->first, QStringLiteral("2025-03-08"));
        *copy.find("2025-03-07") = 5;
        // Writing 5 through copy must leave days at 2, so after the assignment the two maps do not
        // share their values.
        QCOMPARE(*days.find("2025-03-07"), 2);
        QCOMPARE(*copy.find("2025-03-07"), 5);
    }

    // The appender writes what dump() writes, invalid UTF-8 replaced, value after value.
    void appenderMatchesDump()
    {
        // The values cover nested objects, escapes, a non-ASCII key, a string with invalid UTF-8
        // bytes, an empty array and a negative zero.
        const Json values[] = {
            Json::parse("{\"a\":[1,2.5,\"x\"],\"b\":{\"c\":null,\"d\":true},\"한글\":\"🎉\\n\\\"q\\\"\"}"),
            Json(std::string("bad \xff\xfe utf-8")),
            Json::array(),
            Json(-0.0),
        };
        std::string out;
        std::string expected;
        // The appender writes into out as it goes, while expected joins the dumpJson output of
        // each value, so the bytes match only if each append adds exactly one dumped value and
        // nothing between values.
        JsonAppender appender(out);
        for (const Json& v : values) {
            appender.append(v);
            expected += dumpJson(v);
        }
        QCOMPARE(QByteArray::fromStdString(out), QByteArray::fromStdString(expected));
    }

    // A save writes pages and ids field by field, the plain ones without a conversion: the same bytes
    // as each page's toJson() dumped, whatever its fields hold.
    void pagesAreWrittenAsTheirJson()
    {
        WorkspaceStore store = decodeWorkspace(kDoc);
        // Copies the one decoded page and changes every field a writer could mishandle: quotes,
        // backslashes, control characters, a lone low surrogate (0xDC00) in the title, a null
        // icon, an empty cover image, an empty child id and a negative year.
        PageModel odd = store.pages.begin()->second;
        odd.id = QStringLiteral("쪽 \"1\"");
        odd.title = QStringLiteral("\"제목\"\n\\\t\x01\x7f 🎉") + QChar(0xDC00);
        odd.icon.reset();
        odd.parentId = QStringLiteral("p\\q");
        odd.coverImage = QString();
        odd.children = {QStringLiteral("c1"), QStringLiteral("자식"), QString()};
        odd.blockIds.clear();
        odd.isArchived = odd.isFavorite = odd.isFullWidth = true;
        odd.lastVisitedAt = LocalDateTime{-12, 1, 2, 3, 4, 5, 6};
        // The new key holds a quote and Hangul, so map keys must be escaped the same way as string
        // values.
        store.pages.insertOrAssign(odd.id, odd);
        store.rootPageIds << odd.id;
        const std::string text = encodeWorkspace(store);
        // For every page, including the edited one, the text must contain the id dumped as a JSON
        // string, a colon and the page's toJson() dumped, with no spaces between them.
        for (const auto& [id, page] : store.pages) {
            const std::string written = dumpJson(Json(toStd(id))) + ":" + dumpJson(page.toJson());
            QVERIFY2(text.find(written) != std::string::npos, written.c_str());
        }
        // rootPageIds, which now ends with the odd id, must likewise be exactly what
        // stringArrayJson dumps.
        QVERIFY(text.find("\"rootPageIds\":" + dumpJson(stringArrayJson(store.rootPageIds))) != std::string::npos);
        // However the odd fields are read back, decoding and re-encoding must print the same
        // bytes.
        QCOMPARE(encodeWorkspace(decodeWorkspace(text)), text);
    }

    // A save writes the blocks in slices at once: whatever their number, the text is the one a single
    // slice writes, and its blocks are what dumping their objects in order gives. Edited blocks are
    // still JSON until the save, ids that need escaping are written escaped.
    void slicedSavesWriteTheSameText_data()
    {
        // blocks is the number of generated blocks, slices is passed as encodeWorkspace's second
        // argument, and edited mixes stored text with parsed and edited JSON.
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("slices");
        QTest::addColumn<bool>("edited");
        QTest::newRow("no blocks, 4 slices") << 0 << 4 << false;
        QTest::newRow("1 block, 8 slices") << 1 << 8 << false;
        QTest::newRow("3 blocks, 8 slices, edited") << 3 << 8 << true;
        QTest::newRow("10 blocks, 2 slices") << 10 << 2 << false;
        QTest::newRow("101 blocks, 7 slices, edited") << 101 << 7 << true;
        QTest::newRow("1000 blocks, 3 slices, edited") << 1000 << 3 << true;
        // This is the only row with slices 0, and the test body gives its blocks long texts.
        QTest::newRow("3000 long blocks, as many as the cores") << 3000 << 0 << true;
    }

    void slicedSavesWriteTheSameText()
    {
        QFETCH(int, blocks);
        QFETCH(int, slices);
        QFETCH(bool, edited);
        WorkspaceStore store = decodeWorkspace(kDoc);
        // The single block in kDoc serves as the template for every generated block.
        const Json model = store.blocks.begin()->second.json();
        // Empties the block map so that the document holds only the generated blocks.
        store.blocks = OrderedMap<StoredBlock>();
        // The texts get 1900 filler characters in the slices-0 row and 3 in every other row.
        const QString filler(slices == 0 ? 1900 : 3, QChar(u'가'));
        for (int i = 0; i < blocks; ++i) {
            QString id = QStringLiteral("block_%1").arg(i);
            // Ids 5, 42, 79, … (i % 37 == 5) get Hangul, quotes and a tab, so they must be written
            // escaped; with 3 blocks none does, with 10 only block 5.
            if (i % 37 == 5)
                id = QStringLiteral("블록 \"%1\"\t").arg(i);
            Json object = model;
            object["id"] = toStd(id);
            object["text"] = toStd(QStringLiteral("줄 %1 \"q\" \\ ").arg(i) + filler);
            // With edited set, ids 1, 4, 7, … are stored as parsed objects. The rest are stored as
            // encoded text, and of those, ids 2, 12, 17, 27, … (i % 5 == 2) are then changed
            // through editJson().
            if (edited && i % 3 == 1) {
                store.blocks.insertOrAssign(id, StoredBlock(std::move(object)));
            } else {
                StoredBlock& block = store.blocks.insertOrAssign(id, StoredBlock::fromEncoded(dumpJson(object)));
                if (edited && i % 5 == 2)
                    block.editJson()["checked"] = false;
            }
        }
        // Builds the expected blocks object from each block's json(); the single-slice text must
        // contain its dump between the "blocks" key and "rootPageIds".
        Json objects = Json::object();
        for (const auto& [id, block] : store.blocks)
            objects[toStd(id)] = block.json();

        // Each encoding gets its own store, so any change one encoding makes to its input cannot
        // reach the other.
        WorkspaceStore sliced = store;
        const std::string one = encodeWorkspace(store, 1);
        const std::string many = encodeWorkspace(sliced, slices);
        QCOMPARE(QByteArray::fromStdString(many), QByteArray::fromStdString(one));
        // The leading comma and the following key fix the blocks in their place between the other
        // top-level keys.
        QVERIFY(one.find(",\"blocks\":" + dumpJson(objects) + ",\"rootPageIds\":") != std::string::npos);
        // Re-encoding the decoded text with the same slice count must reproduce the single-slice
        // bytes.
        QCOMPARE(encodeWorkspace(decodeWorkspace(one), slices), one);
    }

    void readsAndWritesBackUnchanged()
    {
        // Decoding kDoc must keep the workspace name, the page type, the emoji icon and the
        // six-digit microseconds of createdAt.
        const WorkspaceStore store = decodeWorkspace(kDoc);
        QCOMPARE(store.workspaceName, QStringLiteral("Team"));
        const PageModel& page = *store.pages.find(QStringLiteral("page_a"));
        QCOMPARE(page.pageType, PageType::erd);
        QCOMPARE(page.icon->value, QStringLiteral("🗃️"));
        QCOMPARE(page.createdAt.microsecond, 250123);

        const std::string written = encodeWorkspace(store);
        // Microseconds survive, whole milliseconds stay three digits.
        QVERIFY(written.find("\"createdAt\":\"2025-03-07T09:05:01.250123\"") != std::string::npos);
        QVERIFY(written.find("\"updatedAt\":\"2025-03-07T09:05:01.250\"") != std::string::npos);
        // Unknown keys of blocks and schedules survive; those of pages are dropped.
        QVERIFY(written.find("\"future\":{\"x\":[1,2]}") != std::string::npos);
        QVERIFY(written.find("\"location\":\"room 1\"") != std::string::npos);
        // kDoc's page carries "extra":1, and its absence shows that page objects are written from
        // the model's own fields.
        QVERIFY(written.find("\"extra\"") == std::string::npos);
        // Writing what was read gives the same document again.
        QCOMPARE(encodeWorkspace(decodeWorkspace(written)), written);
        // The store read back from the written text must equal the original store, not merely
        // re-encode to the same bytes.
        QCOMPARE(decodeWorkspace(written), store);
    }

    void writesKeysInRecordOrder()
    {
        // Encodes the decoded kDoc and parses it again to read the top-level keys in the order
        // they were written.
        const Json doc = parseJson(encodeWorkspace(decodeWorkspace(kDoc)));
        QCOMPARE(keysOf(doc), (QStringList{"version", "workspaceId", "workspaceName", "pages", "blocks", "rootPageIds",
                                           "calendarSchedules", "settings", "lastSyncedAt"}));
        // A freshly created page has no icon and no last visit, yet both keys are still written,
        // as null.
        PageModel fresh = PageModel::create(QStringLiteral("x"));
        const Json page = fresh.toJson();
        QCOMPARE(keysOf(page),
                 (QStringList{"id", "title", "icon", "coverImage", "parentId", "children", "blockIds", "isArchived",
                              "isFavorite", "isFullWidth", "pageType", "createdAt", "updatedAt", "lastVisitedAt"}));
        QVERIFY(page["icon"].is_null());
        QVERIFY(page["lastVisitedAt"].is_null());
        QCOMPARE(
            keysOf(BlockModel::create(fresh.id, BlockType::text).toJson()),
            (QStringList{"id", "type", "text", "checked", "language", "emoji", "isOpen", "imageUrl", "linkedPageId",
                         "pageId", "parentBlockId", "children", "order", "depth", "createdAt", "updatedAt"}));
        QCOMPARE(keysOf(WorkspaceSettings().toJson()), (QStringList{"theme", "defaultFont", "timezone"}));
        // A schedule with no end time and one reminder writes no location key, and fromJson of its
        // toJson must give back an equal schedule.
        CalendarSchedule s{QStringLiteral("1"), QStringLiteral("t"), TimeOfDay{9, 0}, std::nullopt, 0, {5}};
        QCOMPARE(keysOf(s.toJson()),
                 (QStringList{"id", "title", "startTime", "endTime", "colorIndex", "reminderMinutes"}));
        QCOMPARE(CalendarSchedule::fromJson(s.toJson()), s);
    }

    // Every text reads as nlohmann's own parser reads it, to the kind of each number, or fails with
    // the same message; texts known to be UTF-8 read the same without their characters checked.
    void readsAsNlohmannDoes_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Seventy bytes of 'a' form the body of the long strings built below.
        const QByteArray run(70, 'a');
        // Valid rows include integers at and beyond the 64-bit limits, doubles that underflow or
        // overflow, escapes, surrogate pairs, whitespace, repeated keys, nested arrays and a
        // leading byte-order mark. Invalid rows include malformed numbers and literals, trailing
        // commas, bad escapes, lone surrogates, ill-formed UTF-8, a raw control character, cut-off
        // input and text after the value.
        const char* rows[] = {
            "0",
            "-0",
            "7",
            "-7",
            "18446744073709551615",
            "18446744073709551616",
            "-9223372036854775808",
            "-9223372036854775809",
            "123456789012345678901234567890",
            "1.5",
            "-0.0",
            "1e5",
            "1E-7",
            "2.5e+3",
            "0.1",
            "1e-320",
            "1e400",
            "true",
            "false",
            "null",
            "\"\"",
            "\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"",
            "\"\\u00e9\\u0000x\"",
            "\"\\ud83d\\ude00\"",
            "\"한글 🎉 é\"",
            " \t\r\n[ 1 , { \"a\" : [ ] } ]\n",
            "{\"a\":1,\"b\":2,\"a\":3}",
            "{\"x\":{\"y\":1,\"y\":[2]}}",
            "[[[[[]]]]]",
            "\xEF\xBB\xBF{\"a\":1}",
            // Invalid texts
            "",
            " ",
            "01",
            "1.",
            "-",
            "1e",
            "+1",
            ".5",
            "[1,]",
            "{\"a\":1,}",
            "{\"a\" 1}",
            "{1:2}",
            "[1 2]",
            "\"\\ud800\"",
            "\"\\udc00\"",
            "\"\\ud800\\u0041\"",
            "\"\\x\"",
            "\"\\u12G4\"",
            "\"\xC0\x80\"",
            "\"\xED\xA0\x80\"",
            "\"\xF4\x90\x80\x80\"",
            "\"\xF5\x80\x80\x80\"",
            "\"\xE2\x82\"",
            "\"\xE2\x82",
            "\"\x80\"",
            "\"a\x01b\"",
            "tru",
            "nul",
            "[1] 2",
            "\"abc",
            "[",
            "{",
            "{\"a\"",
        };
        // Rows are numbered in order, so a failing row's name gives its index in this array, and
        // the special rows continue the count.
        int n = 0;
        for (const char* row : rows)
            QTest::addRow("text %d", n++) << QByteArray(row);
        // A special byte at each place of an eight-byte run, in a long string.
        for (const char* special : {"\"", "\\n", "\n", "é", "\xFF"})
            for (int at = 0; at < 17; ++at) {
                // Inserting at 1 + at places the special text right after the opening quote when
                // at is 0, and up to 16 bytes into the run; five texts at 17 places make 85 rows.
                QByteArray s = "\"" + run + "\"";
                s.insert(1 + at, special);
                QTest::addRow("special %d", n++) << QByteArray("[") + s + "]";
            }
    }
    void readsAsNlohmannDoes()
    {
        QFETCH(QByteArray, text);
        // The view carries an explicit length, so the text is not cut short at a NUL.
        const std::string_view view(text.constData(), static_cast<std::size_t>(text.size()));
        std::optional<Json> expected;
        try {
            // Any nlohmann exception marks the row as invalid, and expected then stays empty.
            expected = Json::parse(view);
        } catch (const Json::exception&) {
        }
        // nlohmann takes a NUL for the end of the input; the rows hold none.
        if (!expected) {
            // For an invalid row, parseJson must also throw, and the exception must be a
            // DocumentError.
            QVERIFY_THROWS_EXCEPTION(DocumentError, parseJson(view));
            return;
        }
        const Json read = parseJson(view);
        // On a mismatch, the failure message shows what parseJson read.
        QVERIFY2(sameTree(read, *expected), read.dump().c_str());
        // Only text that survives a round trip through QString unchanged is passed to
        // parseValidUtf8Json, because QString::fromUtf8 replaces ill-formed sequences; for those
        // texts the result must also match nlohmann.
        if (QString::fromUtf8(text).toUtf8() == text)
            QVERIFY(sameTree(parseValidUtf8Json(view), *expected));
    }

    // A text of megabytes converts as QString converts it, ill-formed UTF-8 included.
    void longTextsConvertAsQStringDoes_data()
    {
        // Each tail is a byte sequence named by its row, placed before and after a long
        // well-formed text.
        QTest::addColumn<QByteArray>("tail");
        QTest::newRow("well-formed") << QByteArray("a\xC3\xA9\xED\x95\x9C\xF0\x9F\x8E\x89z");
        QTest::newRow("overlong") << QByteArray("a\xC0\x80");
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80");
        QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80");
        QTest::newRow("lone continuation") << QByteArray("\x80");
        QTest::newRow("cut at the end") << QByteArray("\xF0\x9F\x8E");
        QTest::newRow("cut before ASCII") << QByteArray("\xE2\x82x");
    }
    void longTextsConvertAsQStringDoes()
    {
        QFETCH(QByteArray, tail);
        // 80 000 repeats of a short text mixing Hangul, an emoji and ASCII make an input of
        // megabytes; the next check ensures it reaches kLongText.
        QByteArray text = QString::fromUtf8("한글 🎉 text ").repeated(80'000).toUtf8();
        QVERIFY(static_cast<std::size_t>(text.size()) >= kLongText);
        // The tail is tried at the start and at the end, so the ill-formed bytes come both before
        // the long run and after it.
        for (const QByteArray& at : {QByteArray() + tail + text, text + tail}) {
            const std::string s = at.toStdString();
            // toQString must give the same QString that QString::fromUtf8 gives, replacement
            // characters included.
            QCOMPARE(toQString(s), QString::fromUtf8(at));
        }
    }

    void rejectsBadDocuments_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        // Most rows are kDoc with one edit, and the reason is a piece of text the error message
        // must contain, not the whole message.
        const std::string d = kDoc;
        auto row = [](const char* name, const std::string& text, const char* reason) {
            QTest::newRow(name) << QByteArray::fromStdString(text) << QString::fromUtf8(reason);
        };
        row("not json", "{\"workspaceId\":", "not valid JSON");
        row("array", "[1,2]", "must be a JSON object");
        row("no workspaceId", replaced(d, R"("workspaceId":"ws_1",)", ""), "\"workspaceId\" is missing");
        // A null workspaceId must be reported the same way as a missing one.
        row("null workspaceId", replaced(d, R"("workspaceId":"ws_1")", R"("workspaceId":null)"),
            "\"workspaceId\" is missing");
        row("page without createdAt", replaced(d, R"("createdAt":"2025-03-07T09:05:01.250123",)", ""),
            "page \"page_a\": \"createdAt\" is missing");
        // replaced() removes the page's own id, because the page appears before the block in kDoc.
        row("page without id", replaced(d, R"("id":"page_a",)", ""), "\"id\" is missing");
        row("bad date-time", replaced(d, "2025-03-07T09:05:01.250123", "yesterday"), "not an ISO 8601");
        row("text for a boolean", replaced(d, R"("isFavorite":true)", R"("isFavorite":"yes")"),
            "\"isFavorite\" must be true or false");
        row("number in id list", replaced(d, R"("rootPageIds":["page_a"])", R"("rootPageIds":["page_a",3])"),
            "\"rootPageIds\" must hold only texts");
        row("text for an array", replaced(d, R"("blockIds":["block_1"])", R"("blockIds":"block_1")"),
            "\"blockIds\" must be an array");
        row("pages not an object", replaced(d, R"("rootPageIds":["page_a"])", R"("rootPageIds":{})"),
            "must be an array");
        row("schedule day not a list", R"({"workspaceId":"w","calendarSchedules":{"2025-03-07":{"id":"1"}}})",
            "calendarSchedules \"2025-03-07\" must be an array");
        row("schedule not an object", R"({"workspaceId":"w","calendarSchedules":{"2025-03-07":[1]}})",
            "must hold only objects");
        // 600 nested arrays go past the depth of 512 named in the expected message.
        row("deep nesting", std::string(600, '[') + std::string(600, ']'), "nested deeper than 512");
        row("invalid UTF-8", "{\"workspaceId\":\"ws_\xff\"}", "UTF-8");
        row("lone surrogate", R"({"workspaceId":"\ud800"})", "surrogate");
        row("icon without value", replaced(d, R"("value":"🗃️")", R"("valu":"x")"), "icon: \"value\" is missing");
        // A NUL after a complete document is rejected whether or not other text follows it.
        row("NUL then text", std::string(R"({"workspaceId":"ws_1"})") + std::string(1, '\0') + "THIS IS NOT JSON {{{",
            "NUL byte");
        row("NUL alone after", std::string(R"({"workspaceId":"ws_1"})") + std::string(1, '\0'), "NUL byte");
        row("text after the value", std::string(R"({"workspaceId":"ws_1"} x)"), "not valid JSON");
        // A file that ends inside a long string names the place, not the whole string.
        const QByteArray tail(1 << 20, 'x');
        QTest::newRow("open string") << QByteArray("{\"workspaceId\":\"") + tail << QStringLiteral("xxxx");
        QTest::newRow("bad escape late") << QByteArray("{\"workspaceId\":\"") + tail + "\\q\"}"
                                         << QStringLiteral("xxxx");
        QTest::newRow("control character")
            << QByteArray("{\"workspaceId\":\"") + tail + "\n\"}" << QStringLiteral("xxxx");
        QTest::newRow("long literal") << QByteArray("{\"workspaceId\":tru") + tail << QStringLiteral("xxxx");
        QTest::newRow("NUL after a long string")
            << QByteArray("{\"workspaceId\":\"") + tail + "\"}" + QByteArray(1, '\0') + tail << QStringLiteral("xxxx");
        // A 1 followed by a megabyte of zeros must likewise be reported with a short run of its
        // digits.
        QTest::newRow("number of a million digits")
            << QByteArray("{\"workspaceId\":1") + QByteArray(1 << 20, '0') + "}" << QStringLiteral("0000");
    }

    void repairsRepeatedIds_data()
    {
        // pages holds page objects, then '|', then the root ids separated by commas; the slot
        // splits the two parts apart.
        QTest::addColumn<QByteArray>("pages");
        QTest::addColumn<QString>("roots");
        QTest::addColumn<QString>("children"); // page:children;… for pages with children
        // Builds one page entry keyed by its id; parent is inserted as raw JSON, so callers pass
        // null or an id already in quotes.
        auto page = [](const char* id, const char* parent, const char* children, const char* blocks = "") {
            return QByteArray("\"") + id + "\":{\"id\":\"" + id + "\",\"parentId\":" + parent + ",\"children\":[" +
                   children + "],\"blockIds\":[" + blocks +
                   "],\"createdAt\":\"2025-01-01T00:00:00\",\"updatedAt\":\"2025-01-01T00:00:00\"}";
        };
        QTest::newRow("root listed twice") << page("a", "null", "") + "|a,a"
                                           << "a"
                                           << "";
        // c is listed by both a and b but names b as its parent, so the repaired pages keep it
        // only under b.
        QTest::newRow("child of two parents")
            << page("a", "null", "\"c\"") + "," + page("b", "null", "\"c\"") + "," + page("c", "\"b\"", "") + "|a,b"
            << "a,b"
            << "b:c";
        QTest::newRow("child listed twice") << page("a", "null", "\"c\",\"c\"") + "," + page("c", "\"a\"", "") + "|a"
                                            << "a"
                                            << "a:c";
        // c is listed under a and also among the roots; it must remain only a's child.
        QTest::newRow("child also at the root") << page("a", "null", "\"c\"") + "," + page("c", "\"a\"", "") + "|a,c"
                                                << "a"
                                                << "a:c";
        // This time c names no parent, so it leaves both child lists and joins the roots after a
        // and b.
        QTest::newRow("parentless child at two places")
            << page("a", "null", "\"c\"") + "," + page("b", "null", "\"c\"") + "," + page("c", "null", "") + "|a,b"
            << "a,b,c"
            << "";
        // A page that is its own parent and its own child ends with no children and stays a root.
        QTest::newRow("own child") << page("a", "\"a\"", "\"a\"") + "|a"
                                   << "a"
                                   << "";
        // x and y form a loop that no root reaches, so x becomes a root and keeps y as its child.
        QTest::newRow("loop off the root")
            << page("a", "null", "") + "," + page("x", "\"y\"", "\"y\"") + "," + page("y", "\"x\"", "\"x\"") + "|a"
            << "a,x"
            << "x:y";
        // a is a root even though it names b as its parent; the loop is cut so that a keeps b and
        // b keeps nothing.
        QTest::newRow("loop through the root") << page("a", "\"b\"", "\"b\"") + "," + page("b", "\"a\"", "\"a\"") + "|a"
                                               << "a"
                                               << "a:b";
        // The block list k, k, l, k must come out without repeats, which the slot checks for every
        // page.
        QTest::newRow("block listed twice") << page("a", "null", "", "\"k\",\"k\",\"l\",\"k\"") + "|a"
                                            << "a"
                                            << "";
    }

    void repairsRepeatedIds()
    {
        QFETCH(QByteArray, pages);
        QFETCH(QString, roots);
        QFETCH(QString, children);
        // parts[0] is the page objects and parts[1] the root ids.
        const QList<QByteArray> parts = pages.split('|');
        QByteArray rootList;
        // Quotes each root id and joins the ids with commas to form the rootPageIds array.
        for (const QByteArray& id : parts[1].split(','))
            rootList += (rootList.isEmpty() ? "\"" : ",\"") + id + "\"";
        const WorkspaceStore s = decodeWorkspace(
            ("{\"workspaceId\":\"w\",\"pages\":{" + parts[0] + "},\"rootPageIds\":[" + rootList + "]}").toStdString());
        QCOMPARE(s.rootPageIds.join(QLatin1Char(',')), roots);
        QStringList listed;
        // Only pages that have children are listed, as id:child,child, and the entries are joined
        // with ';'.
        for (const auto& [id, page] : s.pages) {
            if (!page.children.isEmpty())
                listed << id + QLatin1Char(':') + page.children.join(QLatin1Char(','));
            // Turning blockIds into a set must not shrink it, so no block id may repeat on any
            // page.
            QCOMPARE(QSet<QString>(page.blockIds.cbegin(), page.blockIds.cend()).size(), page.blockIds.size());
        }
        QCOMPARE(listed.join(QLatin1Char(';')), children);
        // What was mended is what is written: reading it again changes nothing.
        QCOMPARE(decodeWorkspace(encodeWorkspace(s)), s);
    }

    // Every object reads in linear time; a key given twice keeps its first place and its last value.
    void repeatedKeysInOrdinaryObjects_data()
    {
        QTest::addColumn<int>("keys");
        QTest::newRow("small object") << 5;
        QTest::newRow("large object") << 200;
    }

    void repeatedKeysInOrdinaryObjects()
    {
        QFETCH(int, keys);
        // Builds keys k0 to k(keys-1), each with its index as value, then gives k1 and k0 again at
        // the end.
        std::string object = "{";
        for (int i = 0; i < keys; ++i)
            object += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
        object += "\"k1\":\"last\",\"k0\":null}";
        const Json json = parseJson(object);
        // The repeated keys add no entries, so an object with 5 keys still has 5.
        QCOMPARE(json.size(), std::size_t(keys));
        // k0 keeps the first place even though its value is now the null given last.
        QCOMPARE(json.begin().key(), std::string("k0"));
        QVERIFY(json["k0"].is_null());
        QCOMPARE(json["k1"].get<std::string>(), std::string("last"));
        // k1 likewise keeps its place, second, while taking its last value, "last".
        QCOMPARE(std::next(json.begin()).key(), std::string("k1"));
        // Keys that are not repeated keep their own values.
        QCOMPARE(json["k2"].get<int>(), 2);
    }

    void rejectsBadDocuments()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        try {
            // Reaching the next line means the bad document was decoded without an error.
            decodeWorkspace(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
            QFAIL("the document was accepted");
        } catch (const DocumentError& e) {
            // Messages are cut to 300 characters for display, so a failing megabyte row cannot
            // flood the log.
            QVERIFY2(e.message().contains(reason), qPrintable(e.message().left(300)));
            // The whole message must stay under 300 characters, even when the document holds a
            // megabyte string.
            QVERIFY2(e.message().size() < 300, qPrintable(e.message().left(300)));
        }
    }

    void readsLeniently()
    {
        const std::string d = kDoc;
        // Missing optional keys take their defaults; unknown kind names fall back.
        WorkspaceStore s = decodeWorkspace(replaced(
            replaced(replaced(d, R"("title":"A",)", ""), R"("pageType":"erd")", R"("pageType":"Erd")"),
            R"("settings":{"theme":"dark","defaultFont":"Inter","timezone":"Asia/Seoul"},)", R"("settings":null,)"));
        // With the title removed, pageType spelled "Erd" and settings null, the page takes the
        // default title and the note type, and the settings take their defaults, whose theme is
        // "system".
        const PageModel& page = *s.pages.find(QStringLiteral("page_a"));
        QCOMPARE(page.title, QStringLiteral("제목 없음"));
        QCOMPARE(page.pageType, PageType::note);
        QCOMPARE(s.settings, WorkspaceSettings());
        QCOMPARE(s.settings.theme, QStringLiteral("system"));

        // An empty title stays empty rather than taking the default, and a missing version reads
        // as "1.0.0".
        s = decodeWorkspace(replaced(replaced(d, R"("title":"A")", R"("title":"")"), R"("version":"1.0.0",)", ""));
        QCOMPARE(s.pages.find(QStringLiteral("page_a"))->title, QString());
        QCOMPARE(s.version, QStringLiteral("1.0.0"));

        // A block with only its required keys and the unknown type "Heading1" reads as type text,
        // order and depth 0, and the default emoji and language; its updatedAt ends in Z.
        const Json block = parseJson(R"({"id":"b","type":"Heading1","pageId":"p","createdAt":"2025-01-01T00:00:00",
                                          "updatedAt":"2025-01-01T00:00:00Z"})");
        const BlockModel b = BlockModel::fromJson(block);
        QCOMPARE(b.type, BlockType::text);
        QCOMPARE(b.order, 0);
        QCOMPARE(b.depth, 0);
        QCOMPARE(b.emoji, QStringLiteral("💡"));
        QCOMPARE(b.language, QStringLiteral("javascript"));

        // A malformed block does not fail the document; it fails when decoded.
        s = decodeWorkspace(replaced(d, R"("checked":true)", R"("checked":"no")"));
        // The document with "checked":"no" still decodes and keeps the block as JSON; only
        // BlockModel::fromJson rejects it.
        QVERIFY_THROWS_EXCEPTION(DocumentError, BlockModel::fromJson(s.blocks.find(QStringLiteral("block_1"))->json()));
        // An integer written with a fraction is not an integer.
        QVERIFY_THROWS_EXCEPTION(DocumentError, BlockModel::fromJson(parseJson(
                                                    replaced(block.dump(), R"("type")", R"("order":1.5,"type")"))));
        // A colorIndex of 2.5 is rejected as a non-integer, as the order of 1.5 above is.
        const Json schedule = parseJson(R"({"id":"1","title":"t","colorIndex":2.5})");
        QVERIFY_THROWS_EXCEPTION(DocumentError, CalendarSchedule::fromJson(schedule));
    }

    void dateTimes_data()
    {
        // written is the expected toIsoString() of the parsed value, or empty where parsing must
        // fail.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("micro") << "2025-03-07T09:05:01.250123"
                               << "2025-03-07T09:05:01.250123";
        QTest::newRow("milli") << "2025-03-07T09:05:01.250"
                               << "2025-03-07T09:05:01.250";
        // Missing parts are filled with zeros, and the fraction is written with at least three
        // digits.
        QTest::newRow("no fraction") << "2025-03-07T09:05:01"
                                     << "2025-03-07T09:05:01.000";
        QTest::newRow("nanoseconds truncated") << "2025-03-07T09:05:01.123456789"
                                               << "2025-03-07T09:05:01.123456";
        QTest::newRow("date only") << "2025-03-07"
                                   << "2025-03-07T00:00:00.000";
        QTest::newRow("space, minutes") << "2025-03-07 09:05"
                                        << "2025-03-07T09:05:00.000";
        QTest::newRow("basic form") << "20250307T090501"
                                    << "2025-03-07T09:05:01.000";
        QTest::newRow("not a date") << "2025-02-30T00:00:00"
                                    << "";
        QTest::newRow("bad hour") << "2025-03-07T25:00:00"
                                  << "";
        QTest::newRow("trailing junk") << "2025-03-07T09:05:01x"
                                       << "";
        // Hour 24 with zero minutes and seconds reads as the next day's midnight, even across a
        // year end; any later time within hour 24 is rejected.
        QTest::newRow("end of day") << "2025-03-07T24:00:00"
                                    << "2025-03-08T00:00:00.000";
        QTest::newRow("end of year") << "2025-12-31T24:00"
                                     << "2026-01-01T00:00:00.000";
        QTest::newRow("after end of day") << "2025-03-07T24:00:01"
                                          << "";
        // A signed six-digit year is read, and it is written back in that form only when four
        // digits cannot hold it, as with 10000 and -1.
        QTest::newRow("expanded year") << "+002025-03-07T09:00:00"
                                       << "2025-03-07T09:00:00.000";
        QTest::newRow("year 10000") << "+010000-01-01T00:30:00"
                                    << "+010000-01-01T00:30:00.000";
        QTest::newRow("year -1") << "-000001-12-31T23:00:00.5"
                                 << "-000001-12-31T23:00:00.500";
        // Five digits without a sign, and a signed year of only three digits, are both rejected.
        QTest::newRow("five unsigned digits") << "10000-01-01T00:30:00.000"
                                              << "";
        QTest::newRow("expanded, three digits") << "-001-01-01"
                                                << "";
        QTest::newRow("comma fraction") << "2025-03-07T09:05:01,25"
                                        << "2025-03-07T09:05:01.250";
        // An offset of 24 hours is out of range.
        QTest::newRow("offset out of range") << "2025-03-07T09:05:01+24:00"
                                             << "";
        // Zoned times become Seoul time.
        QTest::newRow("Z") << "2025-03-07T00:00:00.000001Z"
                           << "2025-03-07T09:00:00.000001";
        // +09:00 already matches the zone the slot sets, so the time is unchanged.
        QTest::newRow("offset") << "2025-03-07T09:00:00+09:00"
                                << "2025-03-07T09:00:00.000";
        // 01:30 at -07:30 is 09:00 UTC, which reads as 18:00 in the +09:00 zone.
        QTest::newRow("basic offset") << "2025-03-07T01:30:00-0730"
                                      << "2025-03-07T18:00:00.000";
        // An offset of hours only: 00:00 at +01 is 23:00 UTC on the previous day, which is 08:00
        // local.
        QTest::newRow("hour offset") << "2025-03-07T00:00:00+01"
                                     << "2025-03-07T08:00:00.000";
        // 20:00 UTC on the last day of 9999 plus nine hours passes into year 10000.
        QTest::newRow("into year 10000") << "9999-12-31T20:00:00Z"
                                         << "+010000-01-01T05:00:00.000";
        QTest::newRow("end of day, zoned") << "2025-03-07T24:00:00Z"
                                           << "2025-03-08T09:00:00.000";
    }

    // Whatever is read is written so that it reads back the same.
    void dateTimes()
    {
        // Fixes the local zone that the zoned rows convert into.
        ScopedEnv env;
        env.set("TZ", "Asia/Seoul");
        QFETCH(QString, text);
        QFETCH(QString, written);
        // The text is parsed once, and its printed form is compared with the expected text.
        const auto t = LocalDateTime::parse(QStringView(text));
        QCOMPARE(t ? t->toIsoString() : QString(), written);
        // The printed form must parse back to the same value.
        if (t)
            QCOMPARE(LocalDateTime::parse(QStringView(written)), t);
    }

    void datesNearTheEndsOfTheRangeReadBack_data()
    {
        QTest::addColumn<int>("year");
        // Covers years at plus and minus 999999, the years around zero, and the step from four to
        // five digits.
        for (int year : {-999999, -1, 0, 1, 9999, 10000, 999999})
            QTest::newRow(qPrintable(QString::number(year))) << year;
    }

    void datesNearTheEndsOfTheRangeReadBack()
    {
        QFETCH(int, year);
        // February 28 at the last microsecond of the day puts every time field at its largest
        // value.
        const LocalDateTime t{year, 2, 28, 23, 59, 59, 999999};
        // For every year in the rows, the printed form must parse back to the same value.
        QCOMPARE(LocalDateTime::parse(std::string_view(t.toIsoStdString())), std::optional(t));
    }

    // An imported zoned time near year 9999 must not turn into a document that cannot be read back.
    void importedDocumentReadsBackAfterEncoding()
    {
        ScopedEnv env;
        env.set("TZ", "Asia/Seoul");
        // The page's createdAt becomes a zoned time that lands in year 10000 once it is moved nine
        // hours ahead.
        const WorkspaceStore s = decodeWorkspace(replaced(kDoc, "2025-03-07T09:05:01.250123", "9999-12-31T20:00:00Z"));
        // encodeVerified must accept the result, and its text must read back with year 10000.
        const std::string text = encodeVerified(s);
        QCOMPARE(decodeWorkspace(text).pages.find(QStringLiteral("page_a"))->createdAt.year, 10000);
    }

    void dateKeys()
    {
        QCOMPARE(dateKey(2025, 3, 5), QStringLiteral("2025-03-05"));
        // Years below 1000 are not padded to four digits, unlike the month and day.
        QCOMPARE(dateKey(999, 12, 31), QStringLiteral("999-12-31"));
    }

    void copyWithKeepsIdentity()
    {
        BlockModel b = BlockModel::create(QStringLiteral("page_1"), BlockType::todo);
        b.order = 7;
        b.checked = true;
        // An old updatedAt ensures the copy's new timestamp is later.
        b.updatedAt = LocalDateTime{2020, 1, 1};
        // Only text is given, so id, createdAt, order and checked must carry over while updatedAt
        // moves forward.
        const BlockModel c = b.copyWith({.text = QStringLiteral("new")});
        QCOMPARE(c.id, b.id);
        QCOMPARE(c.createdAt, b.createdAt);
        QCOMPARE(c.order, 7);
        QVERIFY(c.checked);
        QCOMPARE(c.text, QStringLiteral("new"));
        QVERIFY(c.updatedAt > b.updatedAt);
        // A copy of a copy changes type and children and keeps the text set in the earlier copy.
        const BlockModel d = c.copyWith({.type = BlockType::heading1, .children = QStringList{"x"}});
        QCOMPARE(d.type, BlockType::heading1);
        QCOMPARE(d.text, QStringLiteral("new"));
        QCOMPARE(d.children, QStringList{"x"});
    }

    void ids()
    {
        const QString id = newPageId();
        // Page ids are "page_" followed by 32 lowercase hexadecimal digits.
        QVERIFY(QRegularExpression(QStringLiteral("^page_[0-9a-f]{32}$")).match(id).hasMatch());
        QVERIFY(newBlockId().startsWith(QStringLiteral("block_")));
        QVERIFY(newWorkspaceId().startsWith(QStringLiteral("ws_")));
        // Time-based ids never repeat, even within one millisecond.
        std::set<qint64> millis, micros;
        // Set insertion returns false for any value already seen, so a single repeat among 5000
        // calls fails the test.
        for (int i = 0; i < 5000; ++i) {
            QVERIFY(millis.insert(nextTimeMillis()).second);
            QVERIFY(micros.insert(nextTimeMicros()).second);
        }
    }

    void duplicateBlockKeysKeepTheLast()
    {
        // Block b appears twice in the input, while c appears once between the two copies of b.
        const WorkspaceStore s =
            decodeWorkspace(R"({"workspaceId":"w","blocks":{"b":{"text":"first"},"c":{},"b":{"text":"second"}}})");
        // The second b adds no entry and stays in its first place, ahead of c, but takes the
        // second object as its value.
        QCOMPARE(s.blocks.size(), 2);
        QCOMPARE(s.blocks.begin()->first, QStringLiteral("b"));
        QCOMPARE(s.blocks.find(QStringLiteral("b"))->json()["text"].get<std::string>(), std::string("second"));
    }
};

// Runs the tests without a GUI application object; the moc include supplies the meta-object code
// for the Q_OBJECT class declared in this file.
QTEST_GUILESS_MAIN(TestDocument)
#include "test_document.moc"
