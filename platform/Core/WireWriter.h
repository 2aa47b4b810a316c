// platform/Core/WireWriter.h
#pragma once
#include <Core/WireBytes.h>
#include <Core/WireEncoder.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace core {

// Writes one value's wire encoding piece by piece, straight from what is at hand, without building the value:
// a container's head (its count) and then its elements. The bytes go into blocks of at most kBlockBytes (the
// first ones smaller), so what was written is never copied as the encoding grows. The writer does not check the
// shape: a count must match the elements that follow it, a dictionary's keys must differ.
//
//     core::WireWriter out;
//     out.dictionaryHead(1);
//     out.key("entries");
//     out.arrayHead(entries.size());
//     for (...) out.string(text);
//     core::WireBytes bytes = out.finish();   // as Wire::encode of the same dictionary
class WireWriter {
public:
    static constexpr size_t kBlockBytes = 4u << 20;
    static constexpr size_t kFirstBlockBytes = 4u << 10;

    WireWriter() : m_encoder(m_sink) { m_sink.writer = this; }
    WireWriter(const WireWriter&) = delete;
    WireWriter& operator=(const WireWriter&) = delete;

    void null() { m_encoder.null(); }
    void boolean(bool b) { m_encoder.boolean(b); }
    void integer(int64_t i) { m_encoder.integer(i); }
    void real(double d) { m_encoder.real(d); }
    void date(Date d) { m_encoder.date(d); }
    void string(std::string_view text) { m_encoder.string(text); }
    void data(const void* bytes, size_t size) { m_encoder.data(bytes, size); }
    void arrayHead(size_t count) { m_encoder.arrayHead(count); }
    void dictionaryHead(size_t count) { m_encoder.dictionaryHead(count); }
    void key(std::string_view text) { m_encoder.key(text); }
    void value(const Value& v) { m_encoder.value(v); }
    // A whole encoded value (or a run of them) at this place; its blocks are shared, not copied.
    void append(const WireBytes& bytes);

    // The bytes written so far.
    size_t size() const { return m_sealedBytes + m_sink.used; }
    // Drops what was written after the first `size` bytes (nothing when size() is not larger).
    void truncate(size_t size);
    // The bytes written; the writer is empty again.
    WireBytes finish();

private:
    struct Sink {
        WireWriter* writer = nullptr;
        std::shared_ptr<uint8_t[]> buffer;
        size_t used = 0;
        size_t capacity = 0;

        uint8_t* grow(size_t n)
        {
            if (capacity - used < n)
                writer->newBlock(n);
            uint8_t* p = buffer.get() + used;
            used += n;
            return p;
        }
    };

    void newBlock(size_t atLeast);
    void seal();

    Sink m_sink;
    WireEncoder<Sink> m_encoder;
    std::vector<WireBytes::Block> m_sealed;
    size_t m_sealedBytes = 0;
    size_t m_lastCapacity = 0;   // of the last block begun, which the next one doubles
};

}
