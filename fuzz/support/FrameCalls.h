// fuzz/support/FrameCalls.h
#pragma once
// For the fuzzers of call handlers: the bytes a peer could send on a connection, split into frames (pieces
// joined) and read as messages exactly as the connection reads them; every call is handed to `handle` with a reply that keeps what
// it answered. The first byte picks how the stream is cut, so that frames split at any point are tried.
#include <Connection/Connection.h>
#include <Connection/FramePieces.h>
#include <Connection/FrameReader.h>
#include <Connection/Message.h>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace fuzzsupport {

struct Answers {
    std::vector<core::Array> replies;
};

template <typename Handle>
void forEachCall(const uint8_t* bytes, size_t size, Handle&& handle, size_t maxCalls = 64)
{
    const size_t chunk = size ? (bytes[0] % 16) * 64 + 1 : 1;
    ipc::FrameReader reader(1u << 20);
    ipc::FramePieces pieces("kind", "piece");
    size_t calls = 0;
    for (size_t at = size ? 1 : 0; at < size && calls < maxCalls; at += chunk) {
        reader.append(bytes + at, std::min(chunk, size - at));
        for (;;) {
            core::Value value;
            if (pieces.next(reader, value, nullptr) != ipc::FramePieces::Status::Joined)
                break;
            auto message = ipc::Message::fromValue(value, nullptr);
            if (!message || message->kind != ipc::Message::Kind::Call)
                continue;
            auto answers = std::make_shared<Answers>();
            ipc::Connection::Reply reply;
            if (message->wantsReply)
                reply = [answers](core::Array a) { answers->replies.push_back(std::move(a)); };
            handle(message->operation, message->arguments, reply, *answers);
            if (++calls >= maxCalls)
                break;
        }
    }
}

}
