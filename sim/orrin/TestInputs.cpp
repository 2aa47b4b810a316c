#include <sim/orrin/TestInputs.h>

#include <Core/Json.h>
#include <charconv>
#include <fstream>
#include <sstream>

namespace orrin {

std::optional<int64_t> TestInputs::parseIdentifier(const std::string& text)
{
    std::string_view digits = text;
    if (digits.starts_with("Diagnostic-"))
        digits.remove_prefix(std::string_view("Diagnostic-").size());
    if (digits.empty() || digits.size() > 9)
        return std::nullopt;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || value <= 0)
        return std::nullopt;
    return value;
}

std::optional<core::Dictionary> TestInputs::build(const std::optional<std::string>& jsonFile,
                                                  const std::vector<std::string>& parameters, std::string* error)
{
    std::optional<std::string> text;
    if (jsonFile) {
        std::ifstream in(*jsonFile, std::ios_base::binary);
        if (!in) {
            if (error)
                *error = "cannot read " + *jsonFile;
            return std::nullopt;
        }
        std::ostringstream contents;
        contents << in.rdbuf();
        text = contents.str();
    }
    return buildFromText(text, jsonFile.value_or(""), parameters, error);
}

std::optional<core::Dictionary> TestInputs::buildFromText(const std::optional<std::string>& jsonText,
                                                          const std::string& origin,
                                                          const std::vector<std::string>& parameters,
                                                          std::string* error)
{
    auto fail = [error](std::string why) -> std::optional<core::Dictionary> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    core::MutableDictionary inputs;
    if (jsonText) {
        if (jsonText->size() > kMaxFileBytes)
            return fail(origin + ": larger than " + std::to_string(kMaxFileBytes) + " bytes");
        core::ErrorPtr e;
        core::Value value = core::Json::parse(*jsonText, &e);
        if (e)
            return fail(origin + ": " + e->description());
        const core::Dictionary* dict = value.ifDictionary();
        if (!dict)
            return fail(origin + ": expected a JSON object of inputs");
        for (const auto& [key, section] : *dict) {
            bool known = false;
            for (const char* s : kSections)
                known = known || key == s;
            if (!known)
                return fail(origin + ": unknown inputs key \"" + key +
                            "\" (expected parameters, predicates or specifications)");
            if (!section.ifDictionary())
                return fail(origin + ": \"" + key + "\" must be an object");
            inputs.set(key, section);
        }
    }
    core::MutableDictionary params;
    if (auto existing = inputs.get("parameters"))
        params = core::MutableDictionary(*existing->ifDictionary());
    for (const std::string& p : parameters) {
        auto eq = p.find('=');
        if (eq == std::string::npos || eq == 0)
            return fail("--param " + p + ": expected KEY=VALUE");
        std::string key = p.substr(0, eq);
        std::string text = p.substr(eq + 1);
        core::ErrorPtr e;
        core::Value value = core::Json::parse(text, &e);
        params.set(key, e ? core::Value(text) : value);
    }
    if (!parameters.empty() || inputs.contains("parameters"))
        inputs.set("parameters", params.build());
    return inputs.build();
}

}
