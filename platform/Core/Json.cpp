/*
 * Converts between JSON text and trees of Value. For reading, nlohmann's SAX parser sends events
 * to ValueBuilder, which keeps a stack of open containers: a finished one is popped and added to
 * its parent, and the outermost becomes the root. CountingIterator feeds the parser and shares its
 * read position with the builder, so that errors raised there can name a byte. For writing, Writer
 * walks the tree recursively and appends to one string. Data and representable dates are written
 * as strings and are read back as plain strings.
 */
#include <Core/Json.h>

#include <Core/Base64.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <nlohmann/json.hpp>
#include <unordered_set>
#include <vector>

namespace core {

// ---- UTF-8

size_t Json::utf8SequenceLength(std::string_view text)
{
    // Returns the length of the sequence at the start of the text, or 0 if it is empty, cut short
    // or malformed, so callers must treat 0 as "don't advance by this".
    if (text.empty())
        return 0;
    auto at = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    auto continuation = [&](size_t i) { return i < text.size() && (at(i) & 0xC0) == 0x80; };
    uint8_t c = at(0);
    if (c < 0x80)
        return 1;
    // Lead bytes start at C2: 80 to BF are continuation bytes, and C0 and C1 could only encode
    // what fits in one byte.
    if (c >= 0xC2 && c <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (text.size() < 3 || !continuation(1) || !continuation(2))
            return 0;
        // The smallest code point that needs three bytes is U+0800, written E0 A0 80, so a second
        // byte below A0 is a longer form of something shorter. ED A0 80 would be U+D800, the first
        // surrogate.
        if (c == 0xE0 && at(1) < 0xA0)
            return 0;   // overlong
        if (c == 0xED && at(1) >= 0xA0)
            return 0;   // surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (text.size() < 4 || !continuation(1) || !continuation(2) || !continuation(3))
            return 0;
        // The same bounds for four bytes: F0 90 80 80 is U+10000, the first that needs them, and
        // F4 90 80 80 would be U+110000.
        if (c == 0xF0 && at(1) < 0x90)
            return 0;   // overlong
        if (c == 0xF4 && at(1) >= 0x90)
            return 0;   // past U+10FFFF
        return 4;
    }
    return 0;
}

bool Json::isValidUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        // Plain ASCII eight bytes at a time: most text is.
        while (i + 8 <= text.size()) {
            // memcpy allows any alignment. The mask tests the top bit of each byte, so byte order
            // doesn't matter. On a hit i isn't moved: the code below steps up to the non-ASCII
            // byte one at a time.
            uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            if (word & 0x8080808080808080ull)
                break;
            i += 8;
        }
        // The fast loop may end exactly at the end of the text, where text[i] would be out of
        // range.
        if (i >= text.size())
            break;
        if (static_cast<uint8_t>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        size_t n = utf8SequenceLength(text.substr(i));
        if (!n)
            return false;
        i += n;
    }
    return true;
}

// ---- Reading

namespace {

// Walks the text for the parser and remembers how far it has read, so that errors found while building
// values can name a position too.
struct CountingIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* p = nullptr;
    // Points to a variable shared by all copies of the iterator, so the position is kept even when
    // the parser works on its own copy.
    const char** reached = nullptr;

    reference operator*() const { return *p; }
    CountingIterator& operator++()
    {
        ++p;
        *reached = p;
        return *this;
    }
    bool operator==(const CountingIterator& other) const { return p == other.p; }
    bool operator!=(const CountingIterator& other) const { return p != other.p; }
};

// Handlers return false to stop the parser, and m_error then holds the reason. Until parsing
// succeeds the root isn't meaningful.
class ValueBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    ValueBuilder(const char* start, const char** reached, size_t maxDepth)
        : m_start(start), m_reached(reached), m_maxDepth(maxDepth)
    {
    }

    bool null() override { return add(Value()); }
    bool boolean(bool b) override { return add(Value(b)); }
    bool number_integer(number_integer_t i) override { return add(Value(static_cast<int64_t>(i))); }
    bool number_unsigned(number_unsigned_t u) override
    {
        // 9223372036854775807 still fits and stays an integer; one more becomes a real and may
        // lose its low digits.
        if (u <= static_cast<uint64_t>(INT64_MAX))
            return add(Value(static_cast<int64_t>(u)));
        return add(Value(static_cast<double>(u)));   // beyond the signed range: the nearest real
    }
    bool number_float(number_float_t d, const string_t& text) override
    {
        // An infinity must not get into a Value from here: writeReal would turn it into null on
        // the way out.
        if (!std::isfinite(d))
            return fail(Json::SyntaxError, "number out of range '" + text + "'");
        return add(Value(static_cast<double>(d)));
    }
    bool string(string_t& s) override { return add(Value(std::move(s))); }
    bool binary(binary_t&) override { return fail(Json::SyntaxError, "binary value"); }
    bool start_object(std::size_t) override { return open(true); }
    bool key(string_t& k) override
    {
        // Keys arrive only inside an open object, so the stack isn't empty. The set takes a copy
        // of the key before the original is moved into the frame, where it waits for its value.
        Frame& top = m_stack.back();
        if (!top.keys.insert(k).second) {
            std::string shown = k.size() > 64 ? k.substr(0, 64) + "..." : k;
            return fail(Json::DuplicateKey, "key \"" + shown + "\" is repeated in one object");
        }
        top.key = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override
    {
        // The library's text starts with its own bracketed tag; what follows says what is wrong.
        std::string what = ex.what();
        if (auto close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            what = what.substr(close + 2);
        std::string where = "byte " + std::to_string(position);
        if (what.rfind("parse error at ", 0) == 0) {
            if (auto colon = what.find(": "); colon != std::string::npos) {
                where += " (" + what.substr(15, colon - 15) + ")";
                what = what.substr(colon + 2);
            }
        }
        m_error = Error::create(Json::kErrorDomain, Json::SyntaxError, "JSON text is not valid at " + where + ": " + what);
        return false;
    }

    // Moves the root out, so call it once, after a successful parse.
    Value takeResult() { return std::move(m_root); }
    ErrorPtr error() const { return m_error; }

private:
    // A container still being read. An array fills items; an object fills entries and holds in key
    // the name whose value comes next.
    struct Frame {
        bool isObject;
        std::string key;
        std::vector<Value> items;
        std::vector<Dictionary::Entry> entries;
        std::unordered_set<std::string> keys;   // of an object, so far
    };

    bool add(Value v)
    {
        // Takes scalars and finished containers alike. With nothing open, the value is the whole
        // document.
        if (m_stack.empty()) {
            m_root = std::move(v);
            return true;
        }
        Frame& top = m_stack.back();
        if (top.isObject)
            top.entries.emplace_back(std::move(top.key), std::move(v));
        else
            top.items.push_back(std::move(v));
        return true;
    }

    bool open(bool isObject)
    {
        // Checked before the push, so a limit of 1 allows [] but refuses [[]], and a limit of 0
        // allows scalars only.
        if (m_stack.size() >= m_maxDepth)
            return fail(Json::TooDeep, "nesting deeper than " + std::to_string(m_maxDepth) + " levels");
        m_stack.push_back(Frame{isObject, {}, {}, {}, {}});
        return true;
    }

    bool close()
    {
        // The frame must be off the stack before add runs, so that add sees the parent, or an
        // empty stack for the root.
        Frame frame = std::move(m_stack.back());
        m_stack.pop_back();
        if (frame.isObject)
            return add(Value(Dictionary(std::move(frame.entries))));
        return add(Value(Array(std::move(frame.items))));
    }

    bool fail(int64_t code, const std::string& what)
    {
        // Counts the bytes the parser has consumed, so the position lies at or after the end of
        // the offending token, not at its start.
        size_t position = static_cast<size_t>(*m_reached - m_start);
        m_error = Error::create(Json::kErrorDomain, code,
                                "JSON text is not valid at byte " + std::to_string(position) + ": " + what);
        return false;
    }

    const char* m_start;
    const char** m_reached;
    size_t m_maxDepth;
    std::vector<Frame> m_stack;
    Value m_root;
    ErrorPtr m_error;
};

}

Value Json::parse(std::string_view text, ErrorPtr* error, DecodeLimits limits)
{
    // Cleared first because the text "null" and a failure both return a null Value; a caller tells
    // them apart by the error.
    if (error)
        *error = nullptr;
    // Comes before any scan of the text, so an oversized input costs nothing more.
    if (text.size() > limits.maxBytes) {
        if (error)
            *error = Error::create(kErrorDomain, TooLarge,
                                   "JSON text of " + std::to_string(text.size()) + " bytes is over the limit of " +
                                       std::to_string(limits.maxBytes));
        return Value();
    }
    // The parser takes a NUL byte for the end of the input; JSON has no place for one, so refuse it here
    // rather than read "1\0garbage" as 1.
    if (auto nul = text.find('\0'); nul != std::string_view::npos) {
        if (error)
            *error = Error::create(kErrorDomain, SyntaxError,
                                   "JSON text is not valid at byte " + std::to_string(nul) + ": NUL byte");
        return Value();
    }
    // Shared by the builder and both iterators through its address, so it has to outlive them. It
    // starts at the first byte, which makes the count 0.
    const char* reached = text.data();
    ValueBuilder builder(text.data(), &reached, limits.maxDepth);
    CountingIterator first{text.data(), &reached};
    CountingIterator last{text.data() + text.size(), &reached};
    bool ok = false;
    try {
        // The first flag is strict mode, which refuses anything but whitespace after the value, so
        // "1 2" fails; the second says that comments are not to be skipped.
        ok = nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json, true, false);
    } catch (const std::exception& ex) {
        // The library reports through parse_error; anything thrown past it is still a bad input, not a crash.
        if (error)
            *error = Error::create(kErrorDomain, SyntaxError, std::string("JSON text is not valid: ") + ex.what());
        return Value();
    }
    if (!ok) {
        if (error)
            *error = builder.error() ? builder.error()
                                     : Error::create(kErrorDomain, SyntaxError, "JSON text is not valid");
        return Value();
    }
    return builder.takeResult();
}

// ---- Writing

namespace {

class Writer {
public:
    Writer(std::string& out, Json::WriteOptions options) : m_out(out), m_options(options) {}

    // Recurses once per nesting level, so the depth of the tree is also the depth of the call
    // stack. The parameter itself is used only for indentation.
    void write(const Value& v, size_t depth)
    {
        switch (v.kind()) {
        case ValueKind::Null: m_out += "null"; break;
        case ValueKind::Boolean: m_out += *v.ifBoolean() ? "true" : "false"; break;
        case ValueKind::Integer: writeInteger(*v.ifInteger()); break;
        case ValueKind::Real: writeReal(*v.ifReal()); break;
        case ValueKind::String: writeString(*v.ifString()); break;
        case ValueKind::Data:
            // Base64 has no characters that JSON must escape, so the text goes straight between
            // the quotes without writeString.
            m_out += '"';
            Base64::encodeAppend(v.ifData()->bytes(), v.ifData()->size(), m_out);
            m_out += '"';
            break;
        case ValueKind::Date:   // like NaN, a date that cannot be written down is null
            if (v.ifDate()->isRepresentable())
                writeString(v.ifDate()->iso8601());
            else
                m_out += "null";
            break;
        case ValueKind::Array: writeArray(*v.ifArray(), depth); break;
        case ValueKind::Dictionary: writeDictionary(*v.ifDictionary(), depth); break;
        }
    }

private:
    void writeInteger(int64_t i)
    {
        // The longest value, -9223372036854775808, has 20 characters, so to_chars can't run out of
        // room and ec needs no check.
        char buf[24];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, i);
        (void)ec;
        m_out.append(buf, end);
    }

    void writeReal(double d)
    {
        // JSON has no spelling for NaN or infinity.
        if (!std::isfinite(d)) {
            m_out += "null";
            return;
        }
        char buf[40];
        // Without a precision, to_chars gives the shortest text that reads back as the same
        // double.
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
        (void)ec;
        std::string_view text(buf, static_cast<size_t>(end - buf));
        m_out += text;
        // Keeps the type through a round trip: 2.0 comes out as "2", which would be read back as
        // an integer, so it is written "2.0". A form with an exponent, such as 1e+22, is already
        // read as a real.
        if (text.find_first_of(".e") == std::string_view::npos)
            m_out += ".0";
    }

    void writeString(std::string_view s)
    {
        static const char* hex = "0123456789abcdef";
        m_out += '"';
        size_t i = 0;
        while (i < s.size()) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            // Valid sequences are copied unescaped. A bad byte becomes U+FFFD and the scan moves
            // on by one byte only, so good text right after it is kept and the output is valid
            // UTF-8 whatever the string held.
            if (c >= 0x80) {
                size_t n = Json::utf8SequenceLength(s.substr(i));
                if (n) {
                    m_out.append(s.data() + i, n);
                    i += n;
                } else {
                    m_out += "\xEF\xBF\xBD";
                    ++i;
                }
                continue;
            }
            switch (c) {
            case '"': m_out += "\\\""; break;
            case '\\': m_out += "\\\\"; break;
            case '\b': m_out += "\\b"; break;
            case '\f': m_out += "\\f"; break;
            case '\n': m_out += "\\n"; break;
            case '\r': m_out += "\\r"; break;
            case '\t': m_out += "\\t"; break;
            default:
                if (c < 0x20) {
                    m_out += "\\u00";
                    m_out += hex[c >> 4];
                    m_out += hex[c & 15];
                } else {
                    m_out += static_cast<char>(c);
                }
            }
            ++i;
        }
        m_out += '"';
    }

    // Does nothing unless pretty is set, so the callers needn't ask. Items use depth + 1 and the
    // closing bracket depth: [1] becomes a bracket, a line with two spaces and the 1, and a
    // bracket at the margin.
    void newline(size_t depth)
    {
        if (!m_options.pretty)
            return;
        m_out += '\n';
        m_out.append(depth * 2, ' ');
    }

    void writeArray(const Array& a, size_t depth)
    {
        // Returns early so that an empty array stays "[]" in pretty mode too, with no line break
        // inside.
        if (a.empty()) {
            m_out += "[]";
            return;
        }
        m_out += '[';
        bool first = true;
        for (const Value& item : a) {
            if (!first)
                m_out += ',';
            first = false;
            newline(depth + 1);
            write(item, depth + 1);
        }
        newline(depth);
        m_out += ']';
    }

    void writeDictionary(const Dictionary& d, size_t depth)
    {
        if (d.empty()) {
            m_out += "{}";
            return;
        }
        // Sorts pointers, so no entry is copied and the dictionary isn't changed. Without sortKeys
        // the entries keep the order in which the dictionary yields them.
        std::vector<const Dictionary::Entry*> entries;
        entries.reserve(d.size());
        for (const auto& e : d)
            entries.push_back(&e);
        if (m_options.sortKeys)
            std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
        m_out += '{';
        bool first = true;
        for (const auto* e : entries) {
            if (!first)
                m_out += ',';
            first = false;
            newline(depth + 1);
            writeString(e->first);
            m_out += m_options.pretty ? ": " : ":";
            write(e->second, depth + 1);
        }
        newline(depth);
        m_out += '}';
    }

    std::string& m_out;
    Json::WriteOptions m_options;
};

}

std::string Json::write(const Value& value, WriteOptions options)
{
    // The Writer holds a reference to this string, so it is used up within the statement. No
    // newline is added at the end, even in pretty mode.
    std::string out;
    Writer(out, options).write(value, 0);
    return out;
}

}
