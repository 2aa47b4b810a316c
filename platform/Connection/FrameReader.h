// platform/Connection/FrameReader.h
#pragma once
#include <Core/Error.h>
#include <Core/Value.h>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ipc {

// The frames of a connection's byte stream: a 4-byte big-endian length, then that many bytes of one value in
// Core's wire encoding. The bytes come from another process: a frame longer than the limit, an empty frame or
// one that does not decode is an error, after which the reader stays failed.
class FrameReader {
public:
    static constexpr size_t kMaxFrameBytes = 16u << 20;
    static constexpr const char* kErrorDomain = "ipc.frame";

    enum class Status { Frame, NeedMore, Failed };

    static std::vector<uint8_t> encode(const core::Value& value);

    explicit FrameReader(size_t maxFrameBytes = kMaxFrameBytes) : m_maxFrameBytes(maxFrameBytes) {}

    void append(const uint8_t* bytes, size_t size);
    // The next whole frame's value; NeedMore until one is complete.
    Status next(core::Value& value, core::ErrorPtr* error);
    size_t buffered() const { return m_buffer.size() - m_start; }
    bool failed() const { return m_failure != nullptr; }

private:
    size_t m_maxFrameBytes;
    std::vector<uint8_t> m_buffer;
    size_t m_start = 0;
    core::ErrorPtr m_failure;
};

}
