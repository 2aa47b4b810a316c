// platform/Connection/FramePieces.h
#pragma once
#include <Connection/FrameReader.h>
#include <Core/Error.h>
#include <Core/Value.h>
#include <Core/WireBytes.h>
#include <functional>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ipc {

// A value whose wire encoding does not fit one frame (FrameReader::kMaxFrameBytes), carried as consecutive piece
// frames that together hold that encoding: dictionaries {<key>: <marker>, "bytes": <data, at most kPieceBytes>,
// "last": <bool>}, the key and marker being the stream's own (a stream whose messages could never look like
// one). Nothing else is sent between the pieces of one value. The receiver joins them up to kMaxJoinedBytes and
// decodes the whole; more than that, a piece that is not data, or a joined encoding that does not decode is a
// failure, after which the stream is not to be trusted.
class FramePieces {
public:
    static constexpr size_t kPieceBytes = 8u << 20;
    static constexpr size_t kMaxJoinedBytes = 1024u << 20;
    static constexpr const char* kErrorDomain = "ipc.pieces";

    enum class Status { Joined, NeedMore, Failed };

    FramePieces(std::string key, std::string marker) : m_key(std::move(key)), m_marker(std::move(marker)) {}

    // The frames (length and value, as FrameReader reads them) that carry `wire`, the encoding of one value: one
    // frame when it fits, else its pieces; none when it is over kMaxJoinedBytes.
    std::vector<uint8_t> frames(const std::vector<uint8_t>& wire) const;
    // The same made of `buffer`, which holds kLengthRoom bytes of room and then the encoding: in place when it
    // fits one frame (nothing copied), else replaced by its pieces; emptied when it is over kMaxJoinedBytes.
    static constexpr size_t kLengthRoom = 4;
    void frameInPlace(std::vector<uint8_t>& buffer) const;
    // The same frames handed to `send` one at a time (the bytes valid during the call), so that a large value
    // held in blocks is never joined: false when it is over kMaxJoinedBytes or `send` answers false.
    using FrameSender = std::function<bool(const uint8_t* bytes, size_t size)>;
    bool sendFrames(const core::WireBytes& wire, const FrameSender& send) const;

    bool isPiece(const core::Value& frame) const;
    bool joining() const { return !m_joined.empty() || m_started; }
    // Takes one piece; Joined with `value` set once the last came.
    Status take(const core::Value& piece, core::Value& value, core::ErrorPtr* error);
    // The next whole value of the stream `reader` reads, its pieces joined: Joined with `value` set, NeedMore
    // until the reader holds all of it, or Failed (a bad frame, bad pieces, a frame between pieces).
    Status next(FrameReader& reader, core::Value& value, core::ErrorPtr* error);

private:
    Status failed(const char* why, core::ErrorPtr* error);

    std::string m_key;
    std::string m_marker;
    std::vector<uint8_t> m_joined;
    bool m_started = false;
};

}
