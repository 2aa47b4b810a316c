/*
 * Keeps one encoding as a run of non-empty blocks and reads across their borders. The constructor
 * sets the invariant the rest relies on: m_size is the sum of the kept blocks' sizes. joined sizes
 * its buffer by it and fills it through copy; decode joins only when there is not exactly one
 * block.
 */
#include <Core/WireBytes.h>

#include <Core/Wire.h>
#include <algorithm>
#include <cstring>

namespace core {

WireBytes::WireBytes(std::vector<Block> blocks)
{
    for (auto& block : blocks)
        if (block.size > 0) {
            m_size += block.size;
            m_blocks.push_back(std::move(block));
        }
}

WireBytes WireBytes::of(const Value& value)
{
    auto bytes = std::make_shared<std::vector<uint8_t>>(Wire::encode(value));
    const size_t size = bytes->size();
    // The block's pointer shares the ownership of the vector that holds the bytes.
    return WireBytes({Block{std::shared_ptr<const uint8_t[]>(bytes, bytes->data()), size}});
}

WireBytes WireBytes::borrowed(const uint8_t* bytes, size_t size)
{
    // Sharing with an empty owner gives a pointer without a control block, so dropping the last
    // copy frees nothing.
    return WireBytes({Block{std::shared_ptr<const uint8_t[]>(std::shared_ptr<void>(), bytes), size}});
}

void WireBytes::copy(size_t offset, size_t size, uint8_t* out) const
{
    for (const auto& block : m_blocks) {
        if (size == 0)
            return;
        if (offset >= block.size) {
            // With blocks of 4 and 6 bytes, offset 5 skips the first and becomes 1 in the second.
            offset -= block.size;
            continue;
        }
        const size_t n = std::min(size, block.size - offset);
        std::memcpy(out, block.bytes.get() + offset, n);
        out += n;
        size -= n;
        offset = 0;
    }
}

std::vector<uint8_t> WireBytes::joined() const
{
    std::vector<uint8_t> out(m_size);
    copy(0, m_size, out.data());
    return out;
}

Value WireBytes::decode(ErrorPtr* error, DecodeLimits limits) const
{
    if (m_blocks.size() == 1)
        return Wire::decode(m_blocks[0].bytes.get(), m_blocks[0].size, error, limits);
    return Wire::decode(joined(), error, limits);
}

}
