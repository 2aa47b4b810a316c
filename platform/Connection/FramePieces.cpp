/*
 * Splits a wire encoding too large for one frame into piece frames and joins them again on the
 * other side. Sending goes through sendFrames, which the buffer-building methods use for large
 * values. Receiving goes through next, which pulls frames from the reader, passes ordinary values
 * on and feeds pieces to take until the last one completes a value. The partial encoding lives in
 * the object between calls, so a receiver needs one FramePieces for each stream.
 */
#include <Connection/FramePieces.h>

#include <Core/Wire.h>
#include <algorithm>

namespace ipc {

namespace {

void putLength(size_t size, uint8_t* out)
{
    // Highest byte first: 300 becomes 0, 0, 1, 44. The size must fit in 32 bits, or its upper part
    // is lost.
    const uint32_t n = static_cast<uint32_t>(size);
    out[0] = static_cast<uint8_t>(n >> 24);
    out[1] = static_cast<uint8_t>(n >> 16);
    out[2] = static_cast<uint8_t>(n >> 8);
    out[3] = static_cast<uint8_t>(n);
}

}

std::vector<uint8_t> FramePieces::frames(const std::vector<uint8_t>& wire) const
{
    std::vector<uint8_t> out(kLengthRoom + wire.size());
    std::copy(wire.begin(), wire.end(), out.begin() + kLengthRoom);
    frameInPlace(out);
    return out;
}

void FramePieces::frameInPlace(std::vector<uint8_t>& buffer) const
{
    // The buffer must hold at least kLengthRoom bytes, or this unsigned subtraction wraps to a
    // huge size.
    const size_t size = buffer.size() - kLengthRoom;
    if (size <= FrameReader::kMaxFrameBytes) {
        putLength(size, buffer.data());
        return;
    }
    std::vector<uint8_t> out;
    // The view borrows the buffer's own bytes, so the pieces are built in a second vector and
    // swapped in afterwards. For an encoding over the limit nothing is appended, and the swap
    // leaves the buffer empty.
    sendFrames(core::WireBytes::borrowed(buffer.data() + kLengthRoom, size), [&](const uint8_t* bytes, size_t n) {
        out.insert(out.end(), bytes, bytes + n);
        return true;
    });
    buffer.swap(out);
}

bool FramePieces::sendFrames(const core::WireBytes& wire, const FrameSender& send) const
{
    std::vector<uint8_t> frame;
    if (wire.size() <= FrameReader::kMaxFrameBytes) {
        frame.resize(4 + wire.size());
        putLength(wire.size(), frame.data());
        wire.copy(0, wire.size(), frame.data() + 4);
        return send(frame.data(), frame.size());
    }
    // Checked before the first piece goes out, so an oversized value leaves no half-sent sequence
    // on the stream.
    if (wire.size() > kMaxJoinedBytes)
        return false;
    // An encoding of 20 MiB gives pieces of 8, 8 and 4 MiB; at the third, 16 + 4 equals the size,
    // so `last` is true.
    for (size_t at = 0; at < wire.size(); at += kPieceBytes) {
        const size_t size = std::min(kPieceBytes, wire.size() - at);
        std::vector<uint8_t> slice(size);
        wire.copy(at, size, slice.data());
        core::Dictionary piece{{m_key, m_marker},
                               {"bytes", core::Data(std::move(slice))},
                               {"last", at + size == wire.size()}};
        // Restarts the reused buffer with room for the length, which can be filled in only after
        // the piece is encoded and its size known.
        frame.assign(4, 0);
        core::Wire::encodeAppend(piece, frame);
        putLength(frame.size() - 4, frame.data());
        if (!send(frame.data(), frame.size()))
            return false;
    }
    return true;
}

bool FramePieces::isPiece(const core::Value& frame) const
{
    const core::Dictionary* d = frame.ifDictionary();
    const core::Value* marker = d ? d->find(m_key) : nullptr;
    return marker && marker->ifString() && *marker->ifString() == m_marker;
}

FramePieces::Status FramePieces::failed(const char* why, core::ErrorPtr* error)
{
    // Swapping with an empty vector gives the memory back, which may be up to 1 GiB; clear() would
    // keep the capacity.
    std::vector<uint8_t>().swap(m_joined);
    m_started = false;
    if (error)
        *error = core::Error::create(kErrorDomain, 1, why);
    return Status::Failed;
}

FramePieces::Status FramePieces::take(const core::Value& piece, core::Value& value, core::ErrorPtr* error)
{
    const core::Dictionary* d = piece.ifDictionary();
    const core::Value* bytes = d ? d->find("bytes") : nullptr;
    const core::Value* last = d ? d->find("last") : nullptr;
    if (!bytes || !bytes->ifData() || !last || !last->isBoolean())
        return failed("a malformed message piece", error);
    const core::Data& data = *bytes->ifData();
    // Tested before the append, so the joined bytes never grow past the limit.
    if (data.size() > kPieceBytes || m_joined.size() + data.size() > kMaxJoinedBytes)
        return failed("a message in pieces larger than the stream takes", error);
    m_joined.insert(m_joined.end(), data.bytes(), data.bytes() + data.size());
    // An empty first piece adds no bytes, so without this flag joining() would miss that a value
    // is under way.
    m_started = true;
    if (!last->boolValue())
        return Status::NeedMore;
    core::ErrorPtr decodeError;
    core::Value joined = core::Wire::decode(m_joined, &decodeError, core::DecodeLimits{.maxBytes = kMaxJoinedBytes});
    // Reset before the result is looked at, so success and failure both leave the object ready for
    // a new value.
    std::vector<uint8_t>().swap(m_joined);
    m_started = false;
    if (decodeError) {
        if (error)
            *error = core::Error::create(kErrorDomain, 2, "undecodable message in pieces: " +
                                                              decodeError->localizedDescription());
        return Status::Failed;
    }
    // Joining happens at one level: a value that is itself a piece is refused, not fed back in.
    if (isPiece(joined))
        return failed("a piece inside pieces", error);
    value = std::move(joined);
    return Status::Joined;
}

FramePieces::Status FramePieces::next(FrameReader& reader, core::Value& value, core::ErrorPtr* error)
{
    for (;;) {
        core::Value frame;
        switch (reader.next(frame, error)) {
        // Whatever was joined so far stays in place, and a later call goes on from there once the
        // reader has more bytes.
        case FrameReader::Status::NeedMore: return Status::NeedMore;
        case FrameReader::Status::Failed: return Status::Failed;
        case FrameReader::Status::Frame: break;
        }
        if (!isPiece(frame)) {
            // The pieces of one value must follow each other directly, so an ordinary frame here
            // means that the sequence was broken.
            if (joining())
                return failed("a message between the pieces of another", error);
            value = std::move(frame);
            return Status::Joined;
        }
        Status taken = take(frame, value, error);
        // NeedMore from take means that the piece was accepted but was not the last; the next
        // frame may already be in the reader, so the loop goes on.
        if (taken != Status::NeedMore)
            return taken;
    }
}

}
