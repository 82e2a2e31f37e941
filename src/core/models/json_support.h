#pragma once

#include "local_date_time.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace ondrel {

using Json = nlohmann::ordered_json;

// A document, or a record in it, that cannot be read. The message names the record and the key.
class DocumentError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    explicit DocumentError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

inline constexpr int kMaxJsonDepth = 512;

// Parses JSON text, rejecting invalid UTF-8 and nesting deeper than kMaxJsonDepth. Objects directly
// under the top-level keys "pages", "blocks" and "calendarSchedules" are filled without the
// duplicate-key search of ordered_json (linear per key), so a document with 100,000 blocks parses in
// linear time; WorkspaceStore resolves duplicates when it reads them.
Json parseJson(std::string_view text);

// Receives the values of a document's top-level "blocks" object one by one as the parser completes
// them (key and value), and nullopt when a "blocks" object opens (a repeated key starts over).
using BlockTaker = std::function<void(std::optional<std::pair<std::string, Json>>)>;
// Parses as above, but hands each block to `takeBlock` as soon as it is read and leaves "blocks" an
// empty object in the tree: a large document never exists as one whole tree.
Json parseJson(std::string_view text, const BlockTaker* takeBlock);

// Parses as parseJson does a text already known to be valid UTF-8 (our own dump, or a QString's): its
// characters are not checked again.
Json parseValidUtf8Json(std::string_view text);

// The long strings of a parsed text left where they are, for a reader that holds the same text as a
// QString and would rather copy a long string's characters out of it than convert them twice. A string
// value of at least minSize bytes written without escapes (so its bytes in the text are the string)
// stands in the tree as a marker that no parsed string can be (it is not UTF-8), and its place in the
// text is kept here. Only a reader that resolves every marker it reads may ask for this.
class StringSpans
{
public:
    std::size_t minSize = 64 * 1024;

    // Notes a string of `size` bytes at `begin` in the text; gives its marker.
    std::string leaveOut(std::size_t begin, std::size_t size);
    bool empty() const { return m_spans.empty(); }
    // Whether `value` is a marker.
    bool isLeftOut(const std::string& value) const;
    // The string a marker stands for, as UTF-8 (from `text`, the parsed text) or as UTF-16 (from `same`,
    // that text as a QString).
    std::string utf8(const std::string& marker, std::string_view text) const;
    QString utf16(const std::string& marker, std::string_view text, const QString& same);

private:
    struct Span
    {
        std::size_t begin;
        std::size_t size;
    };
    const Span& spanOf(const std::string& marker) const;
    std::vector<Span> m_spans;
    std::size_t m_byte = 0; // where the last utf16() stopped, in the text and in `same`
    qsizetype m_unit = 0;
};
Json parseValidUtf8Json(std::string_view text, StringSpans* spans);

// Dumps compact JSON; characters outside ASCII are written as themselves.
std::string dumpJson(const Json& value);

// About how many bytes a value holds in memory: its nodes, their heap strings and containers.
qsizetype jsonHeldBytes(const Json& value);

// Appends compact JSON to one growing string, without a temporary string per value. The text in
// `out` may be extended by hand between calls.
class JsonAppender
{
public:
    explicit JsonAppender(std::string& out);
    void append(const Json& value);

private:
    // nlohmann offers no public way to append one value's text to a string without a temporary copy;
    // its serializer is the one internal class relied on, for the 3.11 series the build requires
    // (test_document checks its output against dump()).
    static_assert(NLOHMANN_JSON_VERSION_MAJOR == 3 && NLOHMANN_JSON_VERSION_MINOR == 11,
                  "JsonAppender relies on nlohmann's serializer as it is in 3.11");
    nlohmann::detail::serializer<Json> m_serializer;
};

// Asks for large pages for the untouched buffer [data, data + bytes) where the system has them: a fresh
// buffer of megabytes costs more in page faults than in what is written into it.
void preferLargePages(void* data, std::size_t bytes);
// A text of megabytes (a canvas), converted into memory asked for as large pages: a fresh buffer of
// that size costs more in page faults than in conversion. Ill-formed UTF-8 is left to QString.
QString longUtf8ToQString(std::string_view s);
inline constexpr std::size_t kLongText = 1 << 20;

inline QString toQString(const std::string& s)
{
    if (s.size() >= kLongText)
        return longUtf8ToQString(s);
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
inline std::string toStd(const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

// Kinds stored by name: the name of a value, and the value with exactly this name (or the fallback).
template <std::size_t N> QString enumName(const std::string_view (&names)[N], int index)
{
    const std::string_view name = names[index];
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}
template <std::size_t N> int enumIndex(const std::string_view (&names)[N], std::string_view name, int fallback)
{
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name)
            return static_cast<int>(i);
    return fallback;
}

// A text or null, and an array of texts, as the records write them.
Json nullableJson(const std::optional<QString>& text);
Json stringArrayJson(const QStringList& list);

// Strict field readers for one JSON object. `where` names the record in error messages, for example
// `page "page_1f…"`. A missing or null optional key gives the default; a value of the wrong type throws.
class FieldReader
{
public:
    FieldReader(const Json& object, QString where);

    QString requiredString(const char* key) const;
    QString string(const char* key, const QString& fallback) const;
    std::optional<QString> nullableString(const char* key) const;
    bool boolean(const char* key, bool fallback) const;
    qint64 integer(const char* key, qint64 fallback) const;
    double number(const char* key, double fallback) const;
    QStringList stringList(const char* key) const;
    LocalDateTime requiredDateTime(const char* key) const;
    std::optional<LocalDateTime> nullableDateTime(const char* key) const;
    // The value under key when present and not null.
    const Json* value(const char* key) const;

    [[noreturn]] void fail(const char* key, const char* problem) const;

private:
    const Json& m_object;
    QString m_where;
};

// Requires `value` to be a JSON object; `what` names it in the error.
void requireObject(const Json& value, const QString& what);

} // namespace ondrel
