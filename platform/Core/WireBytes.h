// platform/Core/WireBytes.h
#pragma once
#include <Core/Error.h>
#include <Core/Json.h>
#include <Core/Value.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace core {

// The wire encoding of one value (Wire.h) held as consecutive blocks of bytes: a large encoding is built without
// copying what was written (WireWriter), and handed on, into a larger message or to a socket, without being joined.
// Copies share the blocks, which never change.
class WireBytes {
public:
    struct Block {
        std::shared_ptr<const uint8_t[]> bytes;
        size_t size = 0;
    };

    WireBytes() = default;
    explicit WireBytes(std::vector<Block> blocks);
    // The encoding of a value, in one block.
    static WireBytes of(const Value& value);
    // Bytes it does not own, in one block: valid while they are (a frame made from a buffer at hand).
    static WireBytes borrowed(const uint8_t* bytes, size_t size);

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const std::vector<Block>& blocks() const { return m_blocks; }

    // `size` bytes from `offset` on (within size()), copied to `out`.
    void copy(size_t offset, size_t size, uint8_t* out) const;
    std::vector<uint8_t> joined() const;
    // The value, decoded as Wire::decode does.
    Value decode(ErrorPtr* error, DecodeLimits limits = {}) const;

private:
    std::vector<Block> m_blocks;
    size_t m_size = 0;
};

}
