// platform/Core/WireEncoder.h
#pragma once
#include <Core/Value.h>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace core {

// Writes Wire's encoding (Wire.h) into a sink that hands out room: `uint8_t* grow(size_t n)` gives n bytes to
// fill at the end of what was written. Wire encodes whole values with it into one buffer, WireWriter a value
// piece by piece into blocks; both write exactly the same bytes.
template <typename Sink>
class WireEncoder {
public:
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

    explicit WireEncoder(Sink& sink) : m_sink(sink) {}

    void null() { byte(TagNull); }
    void boolean(bool b) { byte(b ? TagTrue : TagFalse); }
    void integer(int64_t i)
    {
        uint64_t zigzag = (static_cast<uint64_t>(i) << 1) ^ static_cast<uint64_t>(i >> 63);
        if (zigzag < 0x80) {   // the common small case in one go
            uint8_t* p = m_sink.grow(2);
            p[0] = TagInteger;
            p[1] = static_cast<uint8_t>(zigzag);
            return;
        }
        byte(TagInteger);
        varint(zigzag);
    }
    void real(double d) { fixed(TagReal, d); }
    void date(Date d) { fixed(TagDate, d.timeIntervalSince1970()); }
    void string(std::string_view text) { tagged(TagString, text.data(), text.size()); }
    void data(const void* bytes, size_t size) { tagged(TagData, bytes, size); }
    // A container's head: its tag and count; the elements (for a dictionary: key, value, key, value ...) follow.
    void arrayHead(size_t count)
    {
        byte(TagArray);
        varint(count);
    }
    void dictionaryHead(size_t count)
    {
        byte(TagDictionary);
        varint(count);
    }
    void key(std::string_view text) { lengthPrefixed(text.data(), text.size()); }

    void value(const Value& v)
    {
        switch (v.kind()) {
        case ValueKind::Null: null(); break;
        case ValueKind::Boolean: boolean(*v.ifBoolean()); break;
        case ValueKind::Integer: integer(*v.ifInteger()); break;
        case ValueKind::Real: real(*v.ifReal()); break;
        case ValueKind::String: string(*v.ifString()); break;
        case ValueKind::Data: data(v.ifData()->bytes(), v.ifData()->size()); break;
        case ValueKind::Date: date(*v.ifDate()); break;
        case ValueKind::Array: {
            const Array& a = *v.ifArray();
            arrayHead(a.size());
            for (const Value& item : a)
                value(item);
            break;
        }
        case ValueKind::Dictionary: {
            const Dictionary& d = *v.ifDictionary();
            dictionaryHead(d.size());
            for (const auto& [name, item] : d) {
                key(name);
                value(item);
            }
            break;
        }
        }
    }

    static uint64_t littleEndian(uint64_t v)
    {
        if constexpr (std::endian::native == std::endian::big)
            return __builtin_bswap64(v);
        return v;
    }

private:
    void byte(uint8_t b) { *m_sink.grow(1) = b; }

    void varint(uint64_t v)
    {
        uint8_t buf[10];
        size_t n = 0;
        while (v >= 0x80) {
            buf[n++] = static_cast<uint8_t>(v) | 0x80;
            v >>= 7;
        }
        buf[n++] = static_cast<uint8_t>(v);
        std::memcpy(m_sink.grow(n), buf, n);
    }

    void fixed(uint8_t tag, double d)
    {
        uint64_t bits = littleEndian(std::bit_cast<uint64_t>(d));
        uint8_t* p = m_sink.grow(9);
        p[0] = tag;
        std::memcpy(p + 1, &bits, 8);
    }

    void lengthPrefixed(const void* bytes, size_t size)
    {
        if (size < 0x80) {
            uint8_t* p = m_sink.grow(1 + size);
            p[0] = static_cast<uint8_t>(size);
            if (size)
                std::memcpy(p + 1, bytes, size);
            return;
        }
        varint(size);
        std::memcpy(m_sink.grow(size), bytes, size);
    }

    void tagged(uint8_t tag, const void* bytes, size_t size)
    {
        if (size < 0x80) {   // tag, length and text in one go
            uint8_t* p = m_sink.grow(2 + size);
            p[0] = tag;
            p[1] = static_cast<uint8_t>(size);
            if (size)
                std::memcpy(p + 2, bytes, size);
            return;
        }
        byte(tag);
        lengthPrefixed(bytes, size);
    }

    Sink& m_sink;
};

}
