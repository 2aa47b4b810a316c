// sim/orrin/TestInputs.h
#pragma once
#include <Core/Value.h>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orrin {

// The inputs of one test run from the command line: a JSON file holding the inputs dictionary
// ({"parameters": {...}, "predicates": {...}, "specifications": {...}}) and KEY=VALUE parameters on top of it.
// A VALUE that reads as JSON (5, true, [1,2], {"a":1}, "text") is taken as that value, anything else as text.
class TestInputs {
public:
    static constexpr const char* kSections[] = {"parameters", "predicates", "specifications"};

    // "4282" or "Diagnostic-4282"; absent for anything else.
    static std::optional<int64_t> parseIdentifier(const std::string& text);

    // Absent with *error set (one line) for an unreadable or malformed file or a parameter without "KEY=".
    static std::optional<core::Dictionary> build(const std::optional<std::string>& jsonFile,
                                                 const std::vector<std::string>& parameters, std::string* error);
    // The same from the file's text (for tests and for input already read).
    static std::optional<core::Dictionary> buildFromText(const std::optional<std::string>& jsonText,
                                                         const std::string& origin,
                                                         const std::vector<std::string>& parameters,
                                                         std::string* error);

    // A regular file's text, read without ever blocking on the open and never past kMaxFileBytes + 1; absent
    // with *error set for a FIFO, folder, device, an unreadable or a larger file.
    static std::optional<std::string> readLimited(const std::string& path, std::string* error);

    static constexpr size_t kMaxFileBytes = 1u << 20;
};

}
