/*
 * Converts Values to and from their binary form. Encoding is handed to the shared encoder template
 * writing into a byte vector. Decoding is a recursive descent over one cursor: each tag picks a
 * reader, and arrays and dictionaries call back into the value reader for their contents. Each
 * read is checked against the bytes left before the cursor moves, and the first failure records an
 * error with its position and unwinds through false returns. The public entry point adds the size
 * limit and insists that nothing follows the value.
 */
#include <Core/Wire.h>

#include <Core/WireEncoder.h>
#include <Core/WireVectorSink.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

namespace core {

namespace {

using Encoder = WireEncoder<WireVectorSink>;

uint64_t toLittleEndian(uint64_t v) { return Encoder::littleEndian(v); }

using enum Encoder::Tag;

// ---- Decoding

class Decoder {
public:
    // Elements a container makes room for before reading them.
    static constexpr uint64_t kReserveAhead = 64;

    Decoder(const uint8_t* bytes, size_t size, size_t maxDepth)
        : m_start(bytes), m_p(bytes), m_end(bytes + size), m_maxDepth(maxDepth)
    {
    }

    // The depth counts the containers around this value, starting at 0. Each container passes its
    // own level on, so a limit of 1 allows an array of numbers but not an array within an array.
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
            // Undoes zigzag: the low bit is the sign, and ~bit + 1 turns it into a mask of all
            // zeros or all ones. So 4 gives 2 ^ 0 = 2, and 3 gives 1 ^ all ones = -2.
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
                // Steps back over the eight bytes just read, so the reported position is where the
                // date's number starts.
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
            // The view points into the input buffer, so the text is copied for a Value that may
            // outlive it.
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
            // Back onto the tag itself, so the error names its position and not the byte after it.
            --m_p;
            return fail(Wire::UnknownTag, "unknown tag " + std::to_string(tag));
        }
    }

    bool atEnd() const { return m_p == m_end; }
    ErrorPtr error() const { return m_error; }

    // Returns false so that readers can report and leave in one statement. The position is taken
    // from the cursor at this moment, so a caller wanting an earlier one must move it back first.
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
            // The tenth byte has room for one bit only. Refusing values above 1 catches both extra
            // number bits and a continuation bit that would ask for an eleventh byte.
            if (shift == 63 && b > 1)
                return fail(Wire::BadVarint, "number beyond 64 bits");
            // Low groups come first: the bytes AC 02 give 44 + (2 << 7) = 300.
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
        // Copied instead of read through a cast pointer, because the number may start at an
        // address not aligned for it.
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
        // Compares lengths rather than advancing the pointer first, so a huge declared length
        // cannot overflow it; past this test the cast to size_t loses nothing.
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
        // Dividing avoids the overflow that multiplying a huge count could cause. With 9 bytes
        // left and 2 per entry at least 9 / 2 = 4 entries fit, so a count of 5 is refused.
        if (n > remaining() / minimumBytesEach)
            return fail(Wire::Truncated, "count " + std::to_string(n) + " runs past the end");
        return true;
    }

    bool array(Value& out, size_t depth)
    {
        if (depth > m_maxDepth)
            return fail(Wire::TooDeep, "nesting deeper than " + std::to_string(m_maxDepth) + " levels");
        uint64_t n = 0;
        // An element takes at least one byte, its tag.
        if (!count(n, 1))
            return false;
        // Storage grows with the elements actually read: a declared count only bounds the loop, so nested
        // arrays that each declare as many elements as bytes remain cannot multiply memory.
        std::vector<Value> items;
        items.reserve(static_cast<size_t>(std::min<uint64_t>(n, kReserveAhead)));
        // The new element is filled in place. The reference stays valid during the nested call, as
        // that call never touches this vector.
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
        // An entry takes at least two bytes: the length byte of an empty key and the tag of its
        // value.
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
        // Repeated keys show up as a size smaller than the count: three entries with one key used
        // twice leave two. The cursor then goes back to the first entry, as the clashing one is
        // not known here.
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

void Wire::encodeAppend(const Value& value, std::vector<uint8_t>& out)
{
    WireVectorSink sink(out);
    Encoder(sink).value(value);
}

std::vector<uint8_t> Wire::encode(const Value& value)
{
    std::vector<uint8_t> out;
    encodeAppend(value, out);
    return out;
}

Value Wire::decode(const uint8_t* bytes, size_t size, ErrorPtr* error, DecodeLimits limits)
{
    // Cleared first, so a set error after the call always belongs to this call. Callers need it to
    // tell failure from a valid null, because both return an empty Value.
    if (error)
        *error = nullptr;
    auto failed = [&](ErrorPtr e) {
        if (error)
            *error = std::move(e);
        return Value();
    };
    // Checked before any byte is read, so oversized input costs no decoding work.
    if (size > limits.maxBytes)
        return failed(Error::create(kErrorDomain, TooLarge,
                                    "wire bytes of " + std::to_string(size) + " bytes are over the limit of " +
                                        std::to_string(limits.maxBytes)));
    Decoder decoder(bytes, size, limits.maxDepth);
    Value out;
    // On failure the partly filled value is dropped and the caller gets an empty one. Empty input
    // fails here too, as truncated at byte 0.
    if (!decoder.value(out, 0))
        return failed(decoder.error());
    if (!decoder.atEnd()) {
        // Reported through the decoder to get the position: for the bytes 00 00, the null ends
        // after the first and the error names byte 1.
        decoder.fail(TrailingBytes, "bytes after the value");
        return failed(decoder.error());
    }
    return out;
}

}
