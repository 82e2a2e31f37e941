#pragma once

#include "json_support.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace ondrel {

// Used by json_support.cpp alone (its parser's fast path), kept apart for its size.
// Reads strict JSON and drives the builder with the events nlohmann's parser would send for the same
// text. It covers valid documents only: anything it does not take plainly (an error, a byte-order
// mark, a number out of range, a lone surrogate) makes it give up, and nlohmann's parser reads the text
// again to report. nlohmann's lexer takes a string a byte at a time, which made a canvas of megabytes
// cost hundreds of milliseconds; here plain runs are scanned eight bytes at a time.
template <typename Builder> class JsonFastReader
{
public:
    // `trusted` text is known to be valid UTF-8 (our own dump, or a QString's), so its bytes past ASCII
    // are copied without a check.
    JsonFastReader(std::string_view text, Builder& builder, bool trusted, StringSpans* spans)
        : m_begin(text.data()), m_p(text.data()), m_end(text.data() + text.size()), m_builder(builder),
          m_trusted(trusted), m_spans(spans)
    {
    }

    // True when the whole text was one valid value and every event was taken.
    bool read()
    {
        if (m_p == m_end || static_cast<unsigned char>(*m_p) == 0xEF)
            return false; // empty, or a byte-order mark: nlohmann's parser knows what to do
        if (!value(0))
            return false;
        skipSpace();
        return m_p == m_end;
    }

private:
    void skipSpace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    bool literal(std::string_view word)
    {
        if (static_cast<std::size_t>(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        return true;
    }

    bool value(int depth)
    {
        // The builder bounds the depth it holds; this bound only keeps the recursion from running away
        // before the builder says no.
        if (depth > kMaxJsonDepth + 1)
            return false;
        skipSpace();
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '{': return container(depth, true);
        case '[': return container(depth, false);
        case '"': {
            ++m_p;
            if (m_spans) {
                // A long plain string is left out of the tree (see StringSpans).
                const char* start = m_p;
                if (plainString() && static_cast<std::size_t>(m_p - 1 - start) >= m_spans->minSize) {
                    std::string marker = m_spans->leaveOut(static_cast<std::size_t>(start - m_begin),
                                                           static_cast<std::size_t>(m_p - 1 - start));
                    return m_builder.string(marker);
                }
                m_p = start;
            }
            std::string s;
            return string(s) && m_builder.string(s);
        }
        case 't': return literal("true") && m_builder.boolean(true);
        case 'f': return literal("false") && m_builder.boolean(false);
        case 'n': return literal("null") && m_builder.null();
        default: return number();
        }
    }

    // Skips a string's characters through its closing quote when it has no escape (in valid UTF-8);
    // false, anywhere in it, when it has one.
    bool plainString()
    {
        const auto* found = static_cast<const char*>(std::memchr(m_p, '"', static_cast<std::size_t>(m_end - m_p)));
        if (!found)
            return false;
        for (const char* c = m_p; c != found; ++c)
            if (*c == '\\' || static_cast<unsigned char>(*c) < 0x20)
                return false;
        m_p = found + 1;
        return true;
    }

    // What follows a member or an item: a comma (another one comes), or `close` (the container ends).
    enum class After { more, end, bad };
    After after(char close)
    {
        skipSpace();
        if (m_p != m_end && (*m_p == ',' || *m_p == close))
            return *m_p++ == ',' ? After::more : After::end;
        return After::bad;
    }

    // Whether the container just opened is empty: its `close` follows at once.
    bool closesAtOnce(char close)
    {
        skipSpace();
        if (m_p == m_end || *m_p != close)
            return false;
        ++m_p;
        return true;
    }

    // A member's key and its colon.
    bool key()
    {
        skipSpace();
        if (m_p == m_end || *m_p != '"')
            return false;
        ++m_p;
        std::string key;
        if (!string(key) || !m_builder.key(key))
            return false;
        skipSpace();
        if (m_p == m_end || *m_p != ':')
            return false;
        ++m_p;
        return true;
    }

    bool container(int depth, bool object)
    {
        ++m_p;
        if (!(object ? m_builder.start_object(std::size_t(-1)) : m_builder.start_array(std::size_t(-1))))
            return false;
        const char close = object ? '}' : ']';
        auto end = [&] { return object ? m_builder.end_object() : m_builder.end_array(); };
        if (closesAtOnce(close))
            return end();
        for (;;) {
            if ((object && !key()) || !value(depth + 1))
                return false;
            const After next = after(close);
            if (next != After::more)
                return next == After::end && end();
        }
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // nlohmann's reading: an integer token is unsigned when it has no sign and signed when it has one,
    // and a float when it does not fit; a token with a fraction or an exponent is a float.
    bool number()
    {
        const char* start = m_p;
        const bool negative = *m_p == '-';
        if (negative)
            ++m_p;
        if (m_p == m_end || !isDigit(*m_p))
            return false;
        if (*m_p == '0')
            ++m_p;
        else
            while (m_p != m_end && isDigit(*m_p))
                ++m_p;
        bool isFloat = false;
        // A fraction or an exponent: its mark (and the exponent's sign), then at least one digit.
        auto part = [&](bool exponent) {
            ++m_p;
            if (exponent && m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (m_p == m_end || !isDigit(*m_p))
                return false;
            while (m_p != m_end && isDigit(*m_p))
                ++m_p;
            isFloat = true;
            return true;
        };
        if (m_p != m_end && *m_p == '.' && !part(false))
            return false;
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E') && !part(true))
            return false;
        if (!isFloat) {
            if (negative) {
                std::int64_t v = 0;
                const auto [end, ec] = std::from_chars(start, m_p, v);
                if (ec == std::errc() && end == m_p)
                    return m_builder.number_integer(v);
            } else {
                std::uint64_t v = 0;
                const auto [end, ec] = std::from_chars(start, m_p, v);
                if (ec == std::errc() && end == m_p)
                    return m_builder.number_unsigned(v);
            }
        }
        double v = 0;
        const auto [end, ec] = std::from_chars(start, m_p, v);
        if (ec != std::errc() || end != m_p)
            return false; // out of range: nlohmann's parser decides what it reads as
        std::string token;
        return m_builder.number_float(v, token);
    }

    static bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

    // The length of the well-formed UTF-8 sequence at m_p (RFC 3629: no overlong forms, no surrogates,
    // nothing past U+10FFFF), or 0.
    std::size_t utf8Length() const
    {
        const auto* u = reinterpret_cast<const unsigned char*>(m_p);
        const auto left = static_cast<std::size_t>(m_end - m_p);
        const unsigned char c = u[0];
        if (c >= 0xC2 && c <= 0xDF)
            return left >= 2 && continuation(u[1]) ? 2 : 0;
        if (c >= 0xE0 && c <= 0xEF) {
            if (left < 3 || !continuation(u[1]) || !continuation(u[2]))
                return 0;
            if ((c == 0xE0 && u[1] < 0xA0) || (c == 0xED && u[1] > 0x9F))
                return 0;
            return 3;
        }
        if (c >= 0xF0 && c <= 0xF4) {
            if (left < 4 || !continuation(u[1]) || !continuation(u[2]) || !continuation(u[3]))
                return 0;
            if ((c == 0xF0 && u[1] < 0x90) || (c == 0xF4 && u[1] > 0x8F))
                return 0;
            return 4;
        }
        return 0;
    }

    bool hex4(std::uint32_t& out)
    {
        if (m_end - m_p < 4)
            return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_p++;
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= static_cast<std::uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    static void appendUtf8(std::string& out, std::uint32_t cp)
    {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool escape(std::string& out)
    {
        if (m_p == m_end)
            return false;
        switch (*m_p++) {
        case '"': out += '"'; return true;
        case '\\': out += '\\'; return true;
        case '/': out += '/'; return true;
        case 'b': out += '\b'; return true;
        case 'f': out += '\f'; return true;
        case 'n': out += '\n'; return true;
        case 'r': out += '\r'; return true;
        case 't': out += '\t'; return true;
        case 'u': {
            std::uint32_t cp = 0;
            if (!hex4(cp))
                return false;
            if (cp >= 0xDC00 && cp <= 0xDFFF)
                return false;
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                std::uint32_t low = 0;
                if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                    return false;
                m_p += 2;
                if (!hex4(low) || low < 0xDC00 || low > 0xDFFF)
                    return false;
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            appendUtf8(out, cp);
            return true;
        }
        default: return false;
        }
    }

    // Where the string starting at m_p ends (its closing quote), or nullptr.
    const char* closingQuote() const
    {
        for (const char* p = m_p;;) {
            const auto* q = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(m_end - p)));
            if (!q)
                return nullptr;
            std::size_t slashes = 0;
            for (const char* b = q; b > m_p && b[-1] == '\\'; --b)
                ++slashes;
            if (slashes % 2 == 0)
                return q;
            p = q + 1;
        }
    }

    // Reads a string's characters after its opening quote, through its closing quote.
    bool string(std::string& out)
    {
        // A string of megabytes is given its room at once (it is no longer than it is written), so it
        // is never copied to grow, and in large pages.
        if (static_cast<std::size_t>(m_end - m_p) >= kLongText) {
            if (const char* end = closingQuote(); end && static_cast<std::size_t>(end - m_p) >= kLongText) {
                out.reserve(static_cast<std::size_t>(end - m_p));
                preferLargePages(out.data(), out.capacity());
            }
        }
        const char* run = m_p;
        for (;;) {
            // Eight bytes at a time while none is a quote, a backslash, a control or a non-ASCII byte.
            constexpr std::uint64_t ones = 0x0101010101010101ULL;
            constexpr std::uint64_t highs = 0x8080808080808080ULL;
            while (m_end - m_p >= 8) {
                std::uint64_t w = 0;
                std::memcpy(&w, m_p, 8);
                const std::uint64_t quote = w ^ (ones * '"');
                const std::uint64_t slash = w ^ (ones * '\\');
                // A byte below 0x20 borrows (the high bit of its difference is set and its own is not).
                const std::uint64_t control = (w - ones * 0x20) & ~w;
                const std::uint64_t special =
                    (control | ((quote - ones) & ~quote) | ((slash - ones) & ~slash) | (m_trusted ? 0 : w)) & highs;
                if (special)
                    break;
                m_p += 8;
            }
            if (m_p == m_end)
                return false;
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                out.append(run, m_p);
                ++m_p;
                return true;
            }
            if (c == '\\') {
                out.append(run, m_p);
                ++m_p;
                if (!escape(out))
                    return false;
                run = m_p;
            } else if (c < 0x20) {
                return false;
            } else if (c < 0x80 || m_trusted) {
                ++m_p;
            } else {
                const std::size_t n = utf8Length();
                if (n == 0)
                    return false;
                m_p += n;
            }
        }
    }

    const char* m_begin;
    const char* m_p;
    const char* m_end;
    Builder& m_builder;
    bool m_trusted;
    StringSpans* m_spans;
};

} // namespace ondrel
