#include <Core/Wire.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

namespace core {

namespace {

enum Tag : uint8_t {
    TagNull = 0x00,
    TagFalse = 0x01,
    TagTrue = 0x02,
    TagInteger = 0x03,
    TagReal = 0x04,
    TagString = 0x05,
    TagData = 0x06,
    TagDate = 0x07,
    TagArray = 0x08,
    TagDictionary = 0x09,
};

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);

uint64_t toLittleEndian(uint64_t v)
{
    if constexpr (std::endian::native == std::endian::big)
        return __builtin_bswap64(v);
    return v;
}

// ---- Encoding

class Encoder {
public:
    explicit Encoder(std::vector<uint8_t>& out) : m_out(out) {}

    void value(const Value& v)
    {
        switch (v.kind()) {
        case ValueKind::Null: byte(TagNull); break;
        case ValueKind::Boolean: byte(*v.ifBoolean() ? TagTrue : TagFalse); break;
        case ValueKind::Integer: {
            int64_t i = *v.ifInteger();
            uint64_t zigzag = (static_cast<uint64_t>(i) << 1) ^ static_cast<uint64_t>(i >> 63);
            if (zigzag < 0x80) {   // the common small case in one go
                uint8_t* p = grow(2);
                p[0] = TagInteger;
                p[1] = static_cast<uint8_t>(zigzag);
                break;
            }
            byte(TagInteger);
            varint(zigzag);
            break;
        }
        case ValueKind::Real: fixed(TagReal, *v.ifReal()); break;
        case ValueKind::String: bytes(TagString, v.ifString()->data(), v.ifString()->size()); break;
        case ValueKind::Data: bytes(TagData, v.ifData()->bytes(), v.ifData()->size()); break;
        case ValueKind::Date: fixed(TagDate, v.ifDate()->timeIntervalSince1970()); break;
        case ValueKind::Array: {
            const Array& a = *v.ifArray();
            byte(TagArray);
            varint(a.size());
            for (const Value& item : a)
                value(item);
            break;
        }
        case ValueKind::Dictionary: {
            const Dictionary& d = *v.ifDictionary();
            byte(TagDictionary);
            varint(d.size());
            for (const auto& [key, item] : d) {
                lengthPrefixed(key.data(), key.size());
                value(item);
            }
            break;
        }
        }
    }

private:
    uint8_t* grow(size_t n)
    {
        size_t at = m_out.size();
        if (m_out.capacity() < at + n)
            m_out.reserve(std::max(m_out.capacity() * 2, at + n + 64));
        m_out.resize(at + n);
        return m_out.data() + at;
    }

    void byte(uint8_t b) { m_out.push_back(b); }

    void varint(uint64_t v)
    {
        uint8_t buf[10];
        size_t n = 0;
        while (v >= 0x80) {
            buf[n++] = static_cast<uint8_t>(v) | 0x80;
            v >>= 7;
        }
        buf[n++] = static_cast<uint8_t>(v);
        std::memcpy(grow(n), buf, n);
    }

    void fixed(uint8_t tag, double d)
    {
        uint64_t bits = toLittleEndian(std::bit_cast<uint64_t>(d));
        uint8_t* p = grow(9);
        p[0] = tag;
        std::memcpy(p + 1, &bits, 8);
    }

    void lengthPrefixed(const void* data, size_t size)
    {
        if (size < 0x80) {
            uint8_t* p = grow(1 + size);
            p[0] = static_cast<uint8_t>(size);
            if (size)
                std::memcpy(p + 1, data, size);
            return;
        }
        varint(size);
        std::memcpy(grow(size), data, size);
    }

    void bytes(uint8_t tag, const void* data, size_t size)
    {
        byte(tag);
        lengthPrefixed(data, size);
    }

    std::vector<uint8_t>& m_out;
};

// ---- Decoding

class Decoder {
public:
    // Elements a container makes room for before reading them.
    static constexpr uint64_t kReserveAhead = 64;

    Decoder(const uint8_t* bytes, size_t size, size_t maxDepth)
        : m_start(bytes), m_p(bytes), m_end(bytes + size), m_maxDepth(maxDepth)
    {
    }

    bool value(Value& out, size_t depth)
    {
        if (m_p == m_end)
            return fail(Wire::Truncated, "bytes end where a value should start");
        uint8_t tag = *m_p++;
        switch (tag) {
        case TagNull: out = Value(); return true;
        case TagFalse: out = Value(false); return true;
        case TagTrue: out = Value(true); return true;
        case TagInteger: {
            uint64_t zigzag = 0;
            if (!varint(zigzag))
                return false;
            out = Value(static_cast<int64_t>((zigzag >> 1) ^ (~(zigzag & 1) + 1)));
            return true;
        }
        case TagReal: {
            double d = 0;
            if (!fixed(d))
                return false;
            out = Value(d);
            return true;
        }
        case TagDate: {
            double d = 0;
            if (!fixed(d))
                return false;
            Date date = Date::fromTimeIntervalSince1970(d);
            if (!date.isRepresentable()) {
                m_p -= 8;
                return fail(Wire::DateOutOfRange, "date outside the years 0 to 9999");
            }
            out = Value(date);
            return true;
        }
        case TagString: {
            std::string_view text;
            if (!string(text))
                return false;
            out = Value(std::string(text));
            return true;
        }
        case TagData: {
            const uint8_t* p = nullptr;
            size_t n = 0;
            if (!span(p, n))
                return false;
            out = Value(Data(p, n));
            return true;
        }
        case TagArray: return array(out, depth + 1);
        case TagDictionary: return dictionary(out, depth + 1);
        default:
            --m_p;
            return fail(Wire::UnknownTag, "unknown tag " + std::to_string(tag));
        }
    }

    bool atEnd() const { return m_p == m_end; }
    ErrorPtr error() const { return m_error; }

    bool fail(int64_t code, const std::string& what)
    {
        m_error = Error::create(Wire::kErrorDomain, code,
                                "wire bytes are not valid at byte " + std::to_string(m_p - m_start) + ": " + what);
        return false;
    }

private:
    size_t remaining() const { return static_cast<size_t>(m_end - m_p); }

    bool varint(uint64_t& out)
    {
        uint64_t v = 0;
        for (unsigned shift = 0; shift < 64; shift += 7) {
            if (m_p == m_end)
                return fail(Wire::Truncated, "bytes end inside a number");
            uint8_t b = *m_p++;
            if (shift == 63 && b > 1)
                return fail(Wire::BadVarint, "number beyond 64 bits");
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) {
                out = v;
                return true;
            }
        }
        return fail(Wire::BadVarint, "number longer than ten bytes");
    }

    bool fixed(double& out)
    {
        if (remaining() < 8)
            return fail(Wire::Truncated, "bytes end inside an 8-byte number");
        uint64_t bits = 0;
        std::memcpy(&bits, m_p, 8);
        m_p += 8;
        out = std::bit_cast<double>(toLittleEndian(bits));
        return true;
    }

    bool span(const uint8_t*& p, size_t& n)
    {
        uint64_t length = 0;
        if (!varint(length))
            return false;
        if (length > remaining())
            return fail(Wire::Truncated, "length " + std::to_string(length) + " runs past the end");
        p = m_p;
        n = static_cast<size_t>(length);
        m_p += n;
        return true;
    }

    bool string(std::string_view& out)
    {
        const uint8_t* p = nullptr;
        size_t n = 0;
        if (!span(p, n))
            return false;
        out = std::string_view(reinterpret_cast<const char*>(p), n);
        if (!Json::isValidUtf8(out)) {
            m_p = p;
            return fail(Wire::InvalidText, "text is not UTF-8");
        }
        return true;
    }

    bool count(uint64_t& n, size_t minimumBytesEach)
    {
        if (!varint(n))
            return false;
        if (n > remaining() / minimumBytesEach)
            return fail(Wire::Truncated, "count " + std::to_string(n) + " runs past the end");
        return true;
    }

    bool array(Value& out, size_t depth)
    {
        if (depth > m_maxDepth)
            return fail(Wire::TooDeep, "nesting deeper than " + std::to_string(m_maxDepth) + " levels");
        uint64_t n = 0;
        if (!count(n, 1))
            return false;
        // Storage grows with the elements actually read: a declared count only bounds the loop, so nested
        // arrays that each declare as many elements as bytes remain cannot multiply memory.
        std::vector<Value> items;
        items.reserve(static_cast<size_t>(std::min<uint64_t>(n, kReserveAhead)));
        for (uint64_t i = 0; i < n; ++i)
            if (!value(items.emplace_back(), depth))
                return false;
        out = Value(Array(std::move(items)));
        return true;
    }

    bool dictionary(Value& out, size_t depth)
    {
        if (depth > m_maxDepth)
            return fail(Wire::TooDeep, "nesting deeper than " + std::to_string(m_maxDepth) + " levels");
        uint64_t n = 0;
        if (!count(n, 2))
            return false;
        const uint8_t* start = m_p;
        std::vector<Dictionary::Entry> entries;
        entries.reserve(static_cast<size_t>(std::min<uint64_t>(n, kReserveAhead)));
        for (uint64_t i = 0; i < n; ++i) {
            std::string_view key;
            if (!string(key))
                return false;
            auto& entry = entries.emplace_back(std::string(key), Value());
            if (!value(entry.second, depth))
                return false;
        }
        Dictionary d(std::move(entries));
        if (d.size() != n) {
            m_p = start;
            return fail(Wire::DuplicateKey, "a key is repeated in the dictionary starting here");
        }
        out = Value(std::move(d));
        return true;
    }

    const uint8_t* m_start;
    const uint8_t* m_p;
    const uint8_t* m_end;
    size_t m_maxDepth;
    ErrorPtr m_error;
};

}

void Wire::encodeAppend(const Value& value, std::vector<uint8_t>& out) { Encoder(out).value(value); }

std::vector<uint8_t> Wire::encode(const Value& value)
{
    std::vector<uint8_t> out;
    encodeAppend(value, out);
    return out;
}

Value Wire::decode(const uint8_t* bytes, size_t size, ErrorPtr* error, DecodeLimits limits)
{
    if (error)
        *error = nullptr;
    auto failed = [&](ErrorPtr e) {
        if (error)
            *error = std::move(e);
        return Value();
    };
    if (size > limits.maxBytes)
        return failed(Error::create(kErrorDomain, TooLarge,
                                    "wire bytes of " + std::to_string(size) + " bytes are over the limit of " +
                                        std::to_string(limits.maxBytes)));
    Decoder decoder(bytes, size, limits.maxDepth);
    Value out;
    if (!decoder.value(out, 0))
        return failed(decoder.error());
    if (!decoder.atEnd()) {
        decoder.fail(TrailingBytes, "bytes after the value");
        return failed(decoder.error());
    }
    return out;
}

}
