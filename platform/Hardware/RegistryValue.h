// platform/Hardware/RegistryValue.h
#pragma once
#include <Core/Value.h>
#include <Hardware/ProfileNode.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hw {

// A property value of the device registry. Unlike core::Value it keeps what the registry keeps: data, string,
// boolean, integer numbers of a given byte width and signedness, floating-point numbers of width 4 or 8,
// dictionaries and arrays of registry values.
class RegistryValue {
public:
    enum class Kind { Data, String, Boolean, Integer, Float, Dictionary, Array };
    using Entries = std::vector<std::pair<std::string, RegistryValue>>;

    static RegistryValue data(core::Data bytes);
    static RegistryValue string(std::string text);
    static RegistryValue boolean(bool value);
    static RegistryValue integer(int64_t value, int width = 4, bool isSigned = false);   // width 1, 2, 4 or 8
    static RegistryValue real(double value, int width = 8);                               // width 4 or 8
    static RegistryValue dictionary(Entries entries);
    static RegistryValue array(std::vector<RegistryValue> values);

    Kind kind() const { return m_kind; }
    static const char* kindName(Kind kind);

    // The number of bytes the value occupies: 1 for a boolean, the width of a number, the character count of
    // a string, the byte count of data, 0 for a dictionary or an array.
    size_t size() const;
    // The raw bytes: data unchanged, a string in the 8-bit Western (Latin-1) encoding without a terminating
    // zero, a number little-endian in its width, a boolean as one byte. Absent for containers and for a string
    // with characters outside that encoding.
    std::optional<std::vector<uint8_t>> rawBytes() const;

    // The value as the system's value type: integers and floats become integer and real numbers.
    core::Value toValue() const;

    // Access by kind; each is empty for another kind.
    const core::Data* ifData() const;
    const std::string* ifString() const;
    std::optional<bool> ifBoolean() const;
    std::optional<int64_t> ifInteger() const;
    std::optional<double> ifFloat() const;
    const Entries* ifDictionary() const;
    const std::vector<RegistryValue>* ifArray() const;
    int width() const { return m_width; }
    bool isSigned() const { return m_signed; }

    std::optional<RegistryValue> member(std::string_view key) const;   // of a dictionary

    // Reads a profile's property value (see sim/devices/README.md): strings, booleans, integers (64-bit
    // signed), reals (64-bit), arrays and objects as they are; typed objects of one key for the rest:
    // {"data": base64}, {"hex": ".."}, {"uint8".."uint64": n}, {"sint8".."sint64": n}, {"float32"|"float64": x},
    // {"string": s}, {"bool": b}, {"dict": {...}}, and device-tree text as data: {"cstring": "gyro"} (the bytes
    // and a zero), {"cstrings": ["menu", "help"]} (each name followed by a zero).
    static RegistryValue fromProfile(const ProfileNode& node);

    bool operator==(const RegistryValue& other) const;

private:
    RegistryValue() = default;
    Kind m_kind = Kind::Data;
    int m_width = 0;
    bool m_signed = false;
    int64_t m_integer = 0;
    double m_real = 0;
    bool m_boolean = false;
    std::string m_string;
    core::Data m_data;
    std::shared_ptr<const Entries> m_entries;
    std::shared_ptr<const std::vector<RegistryValue>> m_elements;
};

}
