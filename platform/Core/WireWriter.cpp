#include <Core/WireWriter.h>

#include <algorithm>

namespace core {

void WireWriter::seal()
{
    if (m_sink.used > 0) {
        m_sealed.push_back(WireBytes::Block{m_sink.buffer, m_sink.used});
        m_sealedBytes += m_sink.used;
    }
    m_sink.buffer.reset();
    m_sink.used = m_sink.capacity = 0;
}

void WireWriter::newBlock(size_t atLeast)
{
    // Each block twice the last, up to kBlockBytes; one write larger than that gets a block of its own size.
    seal();
    const size_t capacity = std::max(atLeast, std::clamp(m_lastCapacity * 2, kFirstBlockBytes, kBlockBytes));
    m_lastCapacity = capacity;
    m_sink.buffer = std::shared_ptr<uint8_t[]>(new uint8_t[capacity]);
    m_sink.capacity = capacity;
}

void WireWriter::append(const WireBytes& bytes)
{
    if (bytes.empty())
        return;
    seal();
    for (const auto& block : bytes.blocks()) {
        m_sealed.push_back(block);
        m_sealedBytes += block.size;
    }
}

void WireWriter::truncate(size_t size)
{
    if (size >= this->size())
        return;
    if (size >= m_sealedBytes) {
        m_sink.used = size - m_sealedBytes;
        return;
    }
    m_sink.used = 0;
    // Sealed blocks never change: the one the cut falls in is kept as a shorter view of the same bytes.
    while (m_sealedBytes > size) {
        WireBytes::Block last = std::move(m_sealed.back());
        m_sealed.pop_back();
        m_sealedBytes -= last.size;
        if (m_sealedBytes < size) {
            last.size = size - m_sealedBytes;
            m_sealedBytes = size;
            m_sealed.push_back(std::move(last));
        }
    }
}

WireBytes WireWriter::finish()
{
    seal();
    WireBytes bytes(std::move(m_sealed));
    m_sealed.clear();
    m_sealedBytes = 0;
    m_lastCapacity = 0;
    return bytes;
}

}
