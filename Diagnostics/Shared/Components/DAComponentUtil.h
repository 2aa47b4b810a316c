// Diagnostics/Shared/Components/DAComponentUtil.h
#pragma once
#include <Core/Value.h>
#include <optional>
#include <string>

// Reads one registry property of a service as raw bytes.
class DAComponentUtil {
public:
    // The property of the first service of that class (and, when given, of that name), as data.
    static std::optional<core::Data> getRegistryClass(const std::string& className, const std::string& property,
                                                      const std::optional<std::string>& optionalKey);
    // The same for a matching dictionary of the caller's: data as it is, a string as its UTF-8 bytes, a boolean
    // as one byte, an integer as 4 little-endian bytes; none for a floating-point number or any other kind.
    static std::optional<core::Data> getMatchingDict(const std::optional<core::Dictionary>& matching,
                                                     const std::string& property,
                                                     const std::optional<std::string>& optionalKey);
};
