// platform/Core/WireVectorSink.h
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace core {

// Room at the end of one growing buffer, for a WireEncoder: what it writes is appended to `out`, after what the
// buffer already holds (a frame's length, say).
class WireVectorSink {
public:
    explicit WireVectorSink(std::vector<uint8_t>& out) : m_out(out) {}

    uint8_t* grow(size_t n)
    {
        size_t at = m_out.size();
        if (m_out.capacity() < at + n)
            m_out.reserve(std::max(m_out.capacity() * 2, at + n + 64));
        m_out.resize(at + n);
        return m_out.data() + at;
    }

private:
    std::vector<uint8_t>& m_out;
};

}
