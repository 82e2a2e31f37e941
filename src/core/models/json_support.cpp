#include "json_support.h"

#include <vector>

namespace ondrel {

namespace {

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

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex)
    {
        error = ex.what();
        return false;
    }

private:
    struct Open
    {
        Json* value;
        bool bigMap;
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
        const bool bigMap = m_stack.size() == 1 && value.is_object()
                            && (m_key == "pages" || m_key == "blocks" || m_key == "calendarSchedules");
        Json* slot = place(std::move(value));
        m_stack.push_back({slot, bigMap});
        return true;
    }

    bool close()
    {
        m_stack.pop_back();
        return true;
    }

    template <typename T>
    bool add(T&& v)
    {
        place(Json(std::forward<T>(v)));
        return true;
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
        auto& object = top.value->get_ref<Json::object_t&>();
        if (top.bigMap) {
            // ordered_map is a vector of pairs: append without the linear duplicate search.
            auto& entries = static_cast<std::vector<std::pair<const std::string, Json>>&>(object);
            entries.emplace_back(std::move(m_key), std::move(value));
            return &entries.back().second;
        }
        Json& slot = object[m_key];
        slot = std::move(value);
        return &slot;
    }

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
    BoundedDomBuilder builder;
    const bool ok = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true);
    if (!ok) {
        std::string reason = builder.error.empty() ? std::string("not valid JSON") : builder.error;
        // nlohmann prefixes its messages with "[json.exception.parse_error.101] "; the rest is the reason.
        if (const auto pos = reason.find("] "); reason.rfind("[json.exception", 0) == 0 && pos != std::string::npos)
            reason = reason.substr(pos + 2);
        throw DocumentError("not valid JSON: " + reason);
    }
    return std::move(builder.root);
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
    throw DocumentError(QStringLiteral("%1: \"%2\" %3").arg(m_where, QString::fromUtf8(key), QString::fromUtf8(problem)));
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
        throw DocumentError(QStringLiteral("%1 must be a JSON object, not %2").arg(what, QString::fromUtf8(typeName(value))));
}

} // namespace ondrel
