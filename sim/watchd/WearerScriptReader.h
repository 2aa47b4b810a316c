// sim/watchd/WearerScriptReader.h
#pragma once
#include <Core/Value.h>
#include <sim/watchd/WearerScript.h>
#include <optional>
#include <string>

namespace watchd {

// Reads a wearer script. A script that breaks the format is refused whole, with one line naming the step and
// the field: `step 3 ("crown"): "degrees": expected a number above 0 and at most 36000`. Scripts come from
// files the user names: sizes, counts and nesting are bounded.
class WearerScriptReader {
public:
    static constexpr size_t kMaxFileBytes = 4u << 20;
    static constexpr size_t kMaxSteps = 10000;
    static constexpr size_t kMaxSamples = 100000;
    static constexpr double kMaxSeconds = 3600;

    static std::optional<WearerScript> parse(std::string_view text, std::string* error);
    static std::optional<WearerScript> read(const core::Value& script, std::string* error);
    static std::optional<WearerScript> readFile(const std::string& path, std::string* error);
};

}
