// platform/Vexkit/VKChannel.h
#pragma once
#include <Connection/FramePieces.h>
#include <Connection/FrameReader.h>
#include <Core/Error.h>
#include <Core/TempFiles.h>
#include <Core/Value.h>
#include <Core/WireBytes.h>
#include <mutex>
#include <string>
#include <string_view>

// One end of the socket pair between VKHost and an extension: messages are dictionaries with a "type" string,
// framed as 4-byte big-endian lengths and Core's wire encoding. Sending is safe from any thread and never
// raises SIGPIPE; receiving is for one reader thread. The bytes come from another process: frames are bounded
// and a bad frame ends the channel with an error.
//
// A message whose encoding does not fit one frame (a long log's result) goes as consecutive piece frames,
// {"type": "vk.piece", "bytes": <data, at most kPieceBytes>, "last": <bool>}, which together hold the message's
// wire encoding; nothing else is sent between them. The receiver joins them up to kMaxAssembledBytes and hands
// on the whole message; more than that, a piece that is not data or a joined message that does not decode is a
// failure. Pieces are the channel's own: receive never answers one.
class VKChannel {
public:
    static constexpr size_t kMaxMessageBytes = 16u << 20;       // one frame
    static constexpr size_t kPieceBytes = ipc::FramePieces::kPieceBytes;              // the bytes of one piece
    static constexpr size_t kMaxAssembledBytes = ipc::FramePieces::kMaxJoinedBytes;   // one message in pieces
    static constexpr const char* kPieceType = "vk.piece";

    enum class Status { Message, Closed, Failed, Interrupted, Pending };

    explicit VKChannel(core::FileDescriptor fd);

    int fd() const { return m_fd.get(); }
    bool send(std::string_view type, core::Dictionary fields = {});
    bool sendValue(const core::Value& message);
    // {key: <the value `wire` encodes>, "type": type}, the value passed on in its encoding (a large result that
    // was never built as values); the same bytes as send(type, {{key, value}}).
    bool send(std::string_view type, std::string_view key, const core::WireBytes& wire);
    // Blocks for the next message. A message that is not a dictionary with a string "type" is a failure.
    // With `interruptedBy` (a descriptor of another source), answers Interrupted once that is readable while
    // no message is complete and nothing waits in the socket; what was read so far stays for the next call.
    Status receive(core::Dictionary& message, std::string& type, core::ErrorPtr* error, int interruptedBy = -1);
    // The same without blocking: the next message of what the socket holds now, else Pending (for a reader
    // that waits on the descriptor itself, as a run loop's source).
    Status receiveReady(core::Dictionary& message, std::string& type, core::ErrorPtr* error);
    // Ends both directions: a reader blocked in receive returns Closed.
    void shutdown();
    // Ends the reading side once what was sent is read: a reader gets the messages already in the socket,
    // then Closed, however many other processes still hold the far end.
    void shutdownReading();

private:
    bool sendBytes(const uint8_t* bytes, size_t size);   // under m_sendMutex
    bool sendWire(const core::WireBytes& message);
    Status next(core::Dictionary& message, std::string& type, core::ErrorPtr* error, int interruptedBy, bool block);

    core::FileDescriptor m_fd;
    std::mutex m_sendMutex;
    ipc::FrameReader m_reader{kMaxMessageBytes};
    ipc::FramePieces m_pieces{"type", kPieceType};   // pieces of a message so far (the reader's)
};
