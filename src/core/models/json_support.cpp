#include "json_support.h"

#include "json_fast_reader.h"

#include <sys/mman.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace ondrel {

namespace {

using Entries = std::vector<std::pair<const std::string, Json>>;

// ordered_map is a vector of pairs; the parser appends to it without its linear duplicate search.
Entries& entriesOf(Json::object_t& object)
{
    return static_cast<Entries&>(object);
}

// Resolves repeated keys of one object as ordered_json's own insert would: the first position keeps
// the last value. Small objects are searched pairwise, large ones through a hash, so every object
// costs linear time however many keys it has.
void mergeRepeatedKeys(Entries& entries)
{
    const std::size_t n = entries.size();
    if (n < 2)
        return;
    std::vector<std::size_t> repeatOf(n, n); // index of the first entry with the same key, or n
    bool repeated = false;
    if (n <= 32) {
        for (std::size_t i = 1; i < n; ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (repeatOf[j] == n && entries[j].first == entries[i].first) {
                    repeatOf[i] = j;
                    repeated = true;
                    break;
                }
    } else {
        std::unordered_map<std::string_view, std::size_t> first;
        first.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const auto [it, inserted] = first.emplace(entries[i].first, i);
            if (!inserted) {
                repeatOf[i] = it->second;
                repeated = true;
            }
        }
    }
    if (!repeated)
        return;
    for (std::size_t i = 0; i < n; ++i)
        if (repeatOf[i] != n)
            entries[repeatOf[i]].second = std::move(entries[i].second);
    Entries kept;
    kept.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        if (repeatOf[i] == n)
            kept.emplace_back(std::move(entries[i]));
    entries = std::move(kept);
}

// At most this many bytes of the text on either side of an error are quoted in its message: a file
// that ends inside a long string must not give a message as long as the file.
constexpr std::size_t kExcerptBefore = 24;
constexpr std::size_t kExcerptAfter = 16;
// nlohmann's own reason may quote a whole token too (a number of a million digits); it is cut here.
constexpr std::size_t kMaxReason = 160;

// Cuts UTF-8 text to at most `size` bytes, on a character boundary.
void cutUtf8(std::string& text, std::size_t size)
{
    if (text.size() <= size)
        return;
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
        --size;
    text.resize(size);
    text += "…";
}

QString excerptAround(std::string_view text, std::size_t position)
{
    position = std::min(position, text.size());
    std::size_t begin = position > kExcerptBefore ? position - kExcerptBefore : 0;
    std::size_t end = std::min(text.size(), position + kExcerptAfter);
    // Start and stop on character boundaries, so the excerpt holds no broken UTF-8 sequence.
    auto continuation = [&](std::size_t i) {
        return i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    };
    while (begin < position && continuation(begin))
        ++begin;
    while (end > position && continuation(end))
        --end;
    QString excerpt = QString::fromUtf8(text.data() + begin, static_cast<qsizetype>(end - begin));
    for (QChar& c : excerpt)
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    return (begin > 0 ? QStringLiteral("…") : QString()) + excerpt +
           (end < text.size() ? QStringLiteral("…") : QString());
}

// Builds an ordered_json tree from SAX events with a bounded depth. Same shape as nlohmann's own DOM
// builder, which has no depth limit and always searches for duplicate keys.
class BoundedDomBuilder
{
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    BoundedDomBuilder(std::string_view text, const BlockTaker* takeBlock) : m_text(text), m_takeBlock(takeBlock) {}

    Json root;
    std::string error;

    bool null() { return add(nullptr); }
    bool boolean(bool v) { return add(v); }
    bool number_integer(number_integer_t v) { return add(v); }
    bool number_unsigned(number_unsigned_t v) { return add(v); }
    bool number_float(number_float_t v, const string_t&) { return add(v); }
    bool string(string_t& v) { return add(std::move(v)); }
    bool binary(binary_t&) { return fail("binary values are not JSON"); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool key(string_t& k)
    {
        m_key = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t position, const std::string&, const Json::exception& ex)
    {
        // nlohmann's message ends with the whole token read last, which may be the rest of the file.
        error = ex.what();
        if (const auto cut = error.find("; last read: "); cut != std::string::npos)
            error.resize(cut);
        cutUtf8(error, kMaxReason);
        error += "; near \"" + toStd(excerptAround(m_text, position > 0 ? position - 1 : 0)) + '"';
        return false;
    }

private:
    struct Open
    {
        Json* value;
        bool bigMap;
        bool takenBlocks;
    };

    bool fail(const char* message)
    {
        error = message;
        return false;
    }

    bool open(Json value)
    {
        if (m_stack.size() >= static_cast<std::size_t>(kMaxJsonDepth))
            return fail("nested deeper than 512 levels");
        const bool bigMap = m_stack.size() == 1 && value.is_object() &&
                            (m_key == "pages" || m_key == "blocks" || m_key == "calendarSchedules");
        const bool blocks = bigMap && m_takeBlock && m_key == "blocks";
        Json* slot = place(std::move(value));
        m_stack.push_back({slot, bigMap, blocks});
        if (blocks)
            (*m_takeBlock)(std::nullopt); // a repeated "blocks" key replaces what the first one held
        return true;
    }

    bool close()
    {
        const Open top = m_stack.back();
        m_stack.pop_back();
        if (top.value->is_object() && !top.bigMap)
            mergeRepeatedKeys(entriesOf(top.value->get_ref<Json::object_t&>()));
        handOver();
        return true;
    }

    template <typename T> bool add(T&& v)
    {
        place(Json(std::forward<T>(v)));
        handOver();
        return true;
    }

    // A value just completed directly in the taken "blocks" object goes to the taker, not the tree.
    void handOver()
    {
        if (m_stack.size() != 2 || !m_stack.back().takenBlocks)
            return;
        auto& entries = entriesOf(m_stack.back().value->get_ref<Json::object_t&>());
        (*m_takeBlock)(std::pair(entries.back().first, std::move(entries.back().second)));
        entries.pop_back();
    }

    // Pointers on the stack stay valid: a container only grows while it is the innermost open one.
    Json* place(Json value)
    {
        if (m_stack.empty()) {
            root = std::move(value);
            return &root;
        }
        const Open& top = m_stack.back();
        if (top.value->is_array()) {
            auto& array = top.value->get_ref<Json::array_t&>();
            array.push_back(std::move(value));
            return &array.back();
        }
        // Repeated keys are merged when the object closes (the big maps are left to WorkspaceStore).
        auto& entries = entriesOf(top.value->get_ref<Json::object_t&>());
        entries.emplace_back(std::move(m_key), std::move(value));
        return &entries.back().second;
    }

    std::string_view m_text;
    const BlockTaker* m_takeBlock;
    std::vector<Open> m_stack;
    std::string m_key;
};

const char* typeName(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array";
    case Json::value_t::string: return "text";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_float: return "a number with a fraction";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    default: return "an unknown value";
    }
}

} // namespace

Json parseJson(std::string_view text)
{
    return parseJson(text, nullptr);
}

namespace {

Json parseWith(std::string_view text, const BlockTaker* takeBlock, bool trusted, StringSpans* spans = nullptr)
{
    {
        BoundedDomBuilder fast(text, takeBlock);
        if (JsonFastReader<BoundedDomBuilder>(text, fast, trusted, spans).read())
            return std::move(fast.root);
        if (spans)
            *spans = StringSpans();
    }
    BoundedDomBuilder builder(text, takeBlock);
    bool ok = Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, true);
    // nlohmann's lexer takes a NUL byte for the end of the input; JSON allows none anywhere.
    if (const void* nul = ok ? std::memchr(text.data(), '\0', text.size()) : nullptr) {
        const auto at = static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
        builder.error = "a NUL byte at byte " + std::to_string(at) + " after the JSON value; near \"" +
                        toStd(excerptAround(text, at)) + '"';
        ok = false;
    }
    if (!ok) {
        std::string reason = builder.error.empty() ? std::string("not valid JSON") : builder.error;
        // nlohmann prefixes its messages with "[json.exception.parse_error.101] "; the rest is the reason.
        if (const auto pos = reason.find("] "); reason.rfind("[json.exception", 0) == 0 && pos != std::string::npos)
            reason = reason.substr(pos + 2);
        throw DocumentError("not valid JSON: " + reason);
    }
    return std::move(builder.root);
}

} // namespace

Json parseJson(std::string_view text, const BlockTaker* takeBlock)
{
    return parseWith(text, takeBlock, false);
}

Json parseValidUtf8Json(std::string_view text)
{
    return parseWith(text, nullptr, true);
}

Json parseValidUtf8Json(std::string_view text, StringSpans* spans)
{
    return parseWith(text, nullptr, true, spans);
}

std::string StringSpans::leaveOut(std::size_t begin, std::size_t size)
{
    m_spans.push_back({begin, size});
    return '\xFF' + std::to_string(m_spans.size() - 1);
}

bool StringSpans::isLeftOut(const std::string& value) const
{
    return !value.empty() && value.front() == '\xFF';
}

const StringSpans::Span& StringSpans::spanOf(const std::string& marker) const
{
    return m_spans.at(std::stoul(marker.substr(1)));
}

std::string StringSpans::utf8(const std::string& marker, std::string_view text) const
{
    const Span& span = spanOf(marker);
    return std::string(text.substr(span.begin, span.size));
}

QString StringSpans::utf16(const std::string& marker, std::string_view text, const QString& same)
{
    const Span span = spanOf(marker);
    if (span.begin < m_byte) {
        m_byte = 0;
        m_unit = 0;
    }
    // UTF-16 units up to the string: one per character, two for those past U+FFFF (four-byte ones).
    auto units = [&](std::size_t from, std::size_t to) {
        qsizetype n = 0;
        for (std::size_t i = from; i < to; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            n += ((c & 0xC0) != 0x80) + (c >= 0xF0);
        }
        return n;
    };
    const qsizetype start = m_unit + units(m_byte, span.begin);
    const qsizetype length = units(span.begin, span.begin + span.size);
    m_byte = span.begin + span.size;
    m_unit = start + length;
    if (start + length > same.size() || length * 2 < static_cast<qsizetype>(kLongText))
        return same.mid(start, length);
    QString out(length, Qt::Uninitialized);
    preferLargePages(out.data(), static_cast<std::size_t>(length) * 2);
    std::memcpy(out.data(), same.constData() + start, static_cast<std::size_t>(length) * 2);
    return out;
}

namespace {

// What an allocation costs besides its bytes (the allocator's header and rounding).
constexpr qsizetype kAllocationBytes = 16;

qsizetype heapBytes(const std::string& s)
{
    // Short strings live inside the string object itself.
    return s.capacity() > 15 ? static_cast<qsizetype>(s.capacity()) + 1 + kAllocationBytes : 0;
}

} // namespace

void preferLargePages(void* data, std::size_t bytes)
{
#ifdef __linux__
    constexpr std::uintptr_t kLarge = 2 * 1024 * 1024;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t from = (begin + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t to = (begin + bytes) & ~(kLarge - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE); // a hint: failure changes nothing
#else
    (void)data;
    (void)bytes;
#endif
}

QString longUtf8ToQString(std::string_view s)
{
    const auto* u = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    // UTF-16 units: one per character, two for the four-byte ones; a well-formedness check follows.
    qsizetype units = 0;
    for (std::size_t i = 0; i < n; ++i)
        units += ((u[i] & 0xC0) != 0x80) + (u[i] >= 0xF0);
    QString out(units, Qt::Uninitialized);
    preferLargePages(out.data(), static_cast<std::size_t>(units) * 2);
    auto* o = reinterpret_cast<char16_t*>(out.data());
    char16_t* const end = o + units;
    auto follows = [&](std::size_t i, std::size_t count) {
        if (i + count > n)
            return false;
        for (std::size_t k = 1; k < count; ++k)
            if ((u[i + k] & 0xC0) != 0x80)
                return false;
        return true;
    };
    for (std::size_t i = 0; i < n;) {
        const unsigned c = u[i];
        if (c < 0x80) {
            if (o == end)
                return QString::fromUtf8(s.data(), static_cast<qsizetype>(n));
            *o++ = static_cast<char16_t>(c);
            ++i;
        } else if (c >= 0xC2 && c <= 0xDF && follows(i, 2) && o < end) {
            *o++ = static_cast<char16_t>(((c & 0x1F) << 6) | (u[i + 1] & 0x3F));
            i += 2;
        } else if (c >= 0xE0 && c <= 0xEF && follows(i, 3) && !(c == 0xE0 && u[i + 1] < 0xA0) &&
                   !(c == 0xED && u[i + 1] > 0x9F) && o < end) {
            *o++ = static_cast<char16_t>(((c & 0x0F) << 12) | ((u[i + 1] & 0x3F) << 6) | (u[i + 2] & 0x3F));
            i += 3;
        } else if (c >= 0xF0 && c <= 0xF4 && follows(i, 4) && !(c == 0xF0 && u[i + 1] < 0x90) &&
                   !(c == 0xF4 && u[i + 1] > 0x8F) && end - o >= 2) {
            const unsigned cp =
                (((c & 0x07) << 18) | ((u[i + 1] & 0x3F) << 12) | ((u[i + 2] & 0x3F) << 6) | (u[i + 3] & 0x3F)) -
                0x10000;
            *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
            i += 4;
        } else {
            return QString::fromUtf8(s.data(), static_cast<qsizetype>(n));
        }
    }
    if (o != end)
        return QString::fromUtf8(s.data(), static_cast<qsizetype>(n));
    return out;
}

qsizetype jsonHeldBytes(const Json& value)
{
    // A string, array or object is a separate allocation that the 16-byte node points to; the nesting
    // is bounded when a document is read, so the recursion is too.
    switch (value.type()) {
    case Json::value_t::string: {
        const auto& s = value.get_ref<const std::string&>();
        return static_cast<qsizetype>(sizeof(std::string)) + kAllocationBytes + heapBytes(s);
    }
    case Json::value_t::array: {
        const auto& items = value.get_ref<const Json::array_t&>();
        qsizetype bytes =
            static_cast<qsizetype>(sizeof(Json::array_t) + items.capacity() * sizeof(Json)) + 2 * kAllocationBytes;
        for (const Json& item : items)
            bytes += jsonHeldBytes(item);
        return bytes;
    }
    case Json::value_t::object: {
        const auto& entries = value.get_ref<const Json::object_t&>();
        qsizetype bytes =
            static_cast<qsizetype>(sizeof(Json::object_t) + entries.capacity() * sizeof(Json::object_t::value_type)) +
            2 * kAllocationBytes;
        for (const auto& [key, item] : entries)
            bytes += heapBytes(key) + jsonHeldBytes(item);
        return bytes;
    }
    case Json::value_t::binary: return static_cast<qsizetype>(value.get_ref<const Json::binary_t&>().capacity()) + 64;
    default: return 0;
    }
}

std::string dumpJson(const Json& value)
{
    // Strings are validated where they enter (the parser, QString conversion); replace keeps a save
    // from failing whole should one slip through.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

JsonAppender::JsonAppender(std::string& out)
    : m_serializer(nlohmann::detail::output_adapter<char>(out), ' ', Json::error_handler_t::replace)
{
}

void JsonAppender::append(const Json& value)
{
    m_serializer.dump(value, false, false, 0);
}

Json nullableJson(const std::optional<QString>& text)
{
    return text ? Json(toStd(*text)) : Json(nullptr);
}

Json stringArrayJson(const QStringList& list)
{
    Json a = Json::array();
    a.get_ref<Json::array_t&>().reserve(static_cast<std::size_t>(list.size()));
    for (const QString& s : list)
        a.push_back(toStd(s));
    return a;
}

FieldReader::FieldReader(const Json& object, QString where) : m_object(object), m_where(std::move(where)) {}

void FieldReader::fail(const char* key, const char* problem) const
{
    throw DocumentError(
        QStringLiteral("%1: \"%2\" %3").arg(m_where, QString::fromUtf8(key), QString::fromUtf8(problem)));
}

const Json* FieldReader::value(const char* key) const
{
    const auto it = m_object.find(key);
    if (it == m_object.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString FieldReader::requiredString(const char* key) const
{
    const Json* v = value(key);
    if (!v)
        fail(key, "is missing");
    if (!v->is_string())
        fail(key, "must be text");
    return toQString(v->get_ref<const std::string&>());
}

QString FieldReader::string(const char* key, const QString& fallback) const
{
    const auto v = nullableString(key);
    return v ? *v : fallback;
}

std::optional<QString> FieldReader::nullableString(const char* key) const
{
    const Json* v = value(key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        fail(key, "must be text");
    return toQString(v->get_ref<const std::string&>());
}

bool FieldReader::boolean(const char* key, bool fallback) const
{
    const Json* v = value(key);
    if (!v)
        return fallback;
    if (!v->is_boolean())
        fail(key, "must be true or false");
    return v->get<bool>();
}

qint64 FieldReader::integer(const char* key, qint64 fallback) const
{
    const Json* v = value(key);
    if (!v)
        return fallback;
    if (v->is_number_integer() && !v->is_number_unsigned())
        return v->get<qint64>();
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            fail(key, "is too large");
        return static_cast<qint64>(u);
    }
    fail(key, "must be an integer");
}

double FieldReader::number(const char* key, double fallback) const
{
    const Json* v = value(key);
    if (!v)
        return fallback;
    if (!v->is_number())
        fail(key, "must be a number");
    return v->get<double>();
}

QStringList FieldReader::stringList(const char* key) const
{
    const Json* v = value(key);
    if (!v)
        return {};
    if (!v->is_array())
        fail(key, "must be an array of texts");
    QStringList out;
    out.reserve(static_cast<qsizetype>(v->size()));
    for (const Json& item : *v) {
        if (!item.is_string())
            fail(key, "must hold only texts");
        out.append(toQString(item.get_ref<const std::string&>()));
    }
    return out;
}

LocalDateTime FieldReader::requiredDateTime(const char* key) const
{
    const auto t = nullableDateTime(key);
    if (!t)
        fail(key, "is missing");
    return *t;
}

std::optional<LocalDateTime> FieldReader::nullableDateTime(const char* key) const
{
    const Json* v = value(key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        fail(key, "must be a date-time text");
    const auto t = LocalDateTime::parse(std::string_view(v->get_ref<const std::string&>()));
    if (!t)
        fail(key, "is not an ISO 8601 date-time");
    return t;
}

void requireObject(const Json& value, const QString& what)
{
    if (!value.is_object())
        throw DocumentError(
            QStringLiteral("%1 must be a JSON object, not %2").arg(what, QString::fromUtf8(typeName(value))));
}

} // namespace ondrel
