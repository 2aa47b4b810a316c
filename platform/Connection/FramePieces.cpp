#include <Connection/FramePieces.h>

#include <Core/Wire.h>
#include <algorithm>

namespace ipc {

namespace {

void appendFrame(const std::vector<uint8_t>& wire, std::vector<uint8_t>& out)
{
    const uint32_t n = static_cast<uint32_t>(wire.size());
    out.push_back(static_cast<uint8_t>(n >> 24));
    out.push_back(static_cast<uint8_t>(n >> 16));
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), wire.begin(), wire.end());
}

}

std::vector<uint8_t> FramePieces::frames(const std::vector<uint8_t>& wire) const
{
    std::vector<uint8_t> out;
    if (wire.size() <= FrameReader::kMaxFrameBytes) {
        out.reserve(wire.size() + 4);
        appendFrame(wire, out);
        return out;
    }
    if (wire.size() > kMaxJoinedBytes)
        return out;
    out.reserve(wire.size() + (wire.size() / kPieceBytes + 1) * 64);
    for (size_t at = 0; at < wire.size(); at += kPieceBytes) {
        const size_t size = std::min(kPieceBytes, wire.size() - at);
        core::Dictionary piece{{m_key, m_marker},
                               {"bytes", core::Data(wire.data() + at, size)},
                               {"last", at + size == wire.size()}};
        appendFrame(core::Wire::encode(piece), out);
    }
    return out;
}

bool FramePieces::isPiece(const core::Value& frame) const
{
    const core::Dictionary* d = frame.ifDictionary();
    const core::Value* marker = d ? d->find(m_key) : nullptr;
    return marker && marker->ifString() && *marker->ifString() == m_marker;
}

FramePieces::Status FramePieces::failed(const char* why, core::ErrorPtr* error)
{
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
    if (data.size() > kPieceBytes || m_joined.size() + data.size() > kMaxJoinedBytes)
        return failed("a message in pieces larger than the stream takes", error);
    m_joined.insert(m_joined.end(), data.bytes(), data.bytes() + data.size());
    m_started = true;
    if (!last->boolValue())
        return Status::NeedMore;
    core::ErrorPtr decodeError;
    core::Value joined = core::Wire::decode(m_joined, &decodeError, core::DecodeLimits{.maxBytes = kMaxJoinedBytes});
    std::vector<uint8_t>().swap(m_joined);
    m_started = false;
    if (decodeError) {
        if (error)
            *error = core::Error::create(kErrorDomain, 2, "undecodable message in pieces: " +
                                                              decodeError->localizedDescription());
        return Status::Failed;
    }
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
        case FrameReader::Status::NeedMore: return Status::NeedMore;
        case FrameReader::Status::Failed: return Status::Failed;
        case FrameReader::Status::Frame: break;
        }
        if (!isPiece(frame)) {
            if (joining())
                return failed("a message between the pieces of another", error);
            value = std::move(frame);
            return Status::Joined;
        }
        Status taken = take(frame, value, error);
        if (taken != Status::NeedMore)
            return taken;
    }
}

}
