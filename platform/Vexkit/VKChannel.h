// platform/Vexkit/VKChannel.h
#pragma once
#include <Connection/FrameReader.h>
#include <Core/Error.h>
#include <Core/TempFiles.h>
#include <Core/Value.h>
#include <mutex>
#include <string>
#include <string_view>

// One end of the socket pair between VKHost and an extension: messages are dictionaries with a "type" string,
// framed as 4-byte big-endian lengths and Core's wire encoding. Sending is safe from any thread and never
// raises SIGPIPE; receiving is for one reader thread. The bytes come from another process: frames are bounded
// and a bad frame ends the channel with an error.
class VKChannel {
public:
    static constexpr size_t kMaxMessageBytes = 16u << 20;

    enum class Status { Message, Closed, Failed };

    explicit VKChannel(core::FileDescriptor fd);

    int fd() const { return m_fd.get(); }
    bool send(std::string_view type, core::Dictionary fields = {});
    bool sendValue(const core::Value& message);
    // Blocks for the next message. A message that is not a dictionary with a string "type" is a failure.
    Status receive(core::Dictionary& message, std::string& type, core::ErrorPtr* error);
    // Ends both directions: a reader blocked in receive returns Closed.
    void shutdown();

private:
    core::FileDescriptor m_fd;
    std::mutex m_sendMutex;
    ipc::FrameReader m_reader{kMaxMessageBytes};
};
