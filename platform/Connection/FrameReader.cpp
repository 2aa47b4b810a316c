/*
 * Cuts a byte stream into length-prefixed frames and turns each into a value. encode writes one
 * frame; append collects received bytes in whatever pieces they arrive, and next takes at most one
 * frame per call, so a caller repeats it until it stops answering Frame. Both work on one buffer
 * and an offset that marks how much of it is already consumed.
 */
#include <Connection/FrameReader.h>

#include <Core/Wire.h>
#include <string>

namespace ipc {

std::vector<uint8_t> FrameReader::encode(const core::Value& value)
{
    std::vector<uint8_t> out(4, 0);
    core::Wire::encodeAppend(value, out);
    const uint64_t size = out.size() - 4;
    out[0] = static_cast<uint8_t>(size >> 24);
    out[1] = static_cast<uint8_t>(size >> 16);
    out[2] = static_cast<uint8_t>(size >> 8);
    out[3] = static_cast<uint8_t>(size);
    return out;
}

void FrameReader::append(const uint8_t* bytes, size_t size)
{
    if (m_failure || size == 0)
        return;
    // Consumed bytes are dropped here rather than after each frame, and a partly read buffer is
    // shifted only when the unread tail is the shorter part: with 70000 of 130000 bytes consumed,
    // 60000 move.
    if (m_start > 0 && m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    } else if (m_start > (1u << 16) && m_start * 2 > m_buffer.size()) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_start));
        m_start = 0;
    }
    m_buffer.insert(m_buffer.end(), bytes, bytes + size);
}

FrameReader::Status FrameReader::next(core::Value& value, core::ErrorPtr* error)
{
    auto fail = [&](core::ErrorPtr failure) {
        m_failure = std::move(failure);
        m_buffer.clear();
        m_start = 0;
        if (error)
            *error = m_failure;
        return Status::Failed;
    };
    if (m_failure) {
        if (error)
            *error = m_failure;
        return Status::Failed;
    }
    if (buffered() < 4)
        return Status::NeedMore;
    const uint8_t* head = m_buffer.data() + m_start;
    const size_t length = (size_t(head[0]) << 24) | (size_t(head[1]) << 16) | (size_t(head[2]) << 8) | size_t(head[3]);
    if (length == 0)
        return fail(core::Error::create(kErrorDomain, 1, "empty frame"));
    if (length > m_maxFrameBytes)
        return fail(core::Error::create(kErrorDomain, 2, "frame of " + std::to_string(length) + " bytes is over the limit"));
    // At least 4 bytes are buffered here, so the subtraction cannot wrap. The offset has not
    // moved, so a later call reads the same header again.
    if (buffered() - 4 < length)
        return Status::NeedMore;
    core::ErrorPtr decodeError;
    core::DecodeLimits limits;
    limits.maxBytes = m_maxFrameBytes;
    core::Value decoded = core::Wire::decode(head + 4, length, &decodeError, limits);
    if (decodeError)
        return fail(core::Error::create(kErrorDomain, 3, "undecodable frame: " + decodeError->localizedDescription()));
    m_start += 4 + length;
    value = std::move(decoded);
    return Status::Frame;
}

}
