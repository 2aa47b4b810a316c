// platform/Sensors/TEBytes.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace te {

// Little-endian stores into a record being built.
template <typename T>
void store(std::vector<uint8_t>& bytes, size_t offset, T value)
{
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[offset + i] = raw[i];   // the build host is little-endian, as the watch
}

}
