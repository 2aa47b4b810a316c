/*
 * Turns JSON text into a string lookup table, reporting bad input through an optional error and a
 * null result.
 */
#include <Core/Json.h>
#include <UI/StringTable.h>

namespace ui {

std::shared_ptr<StringTable> StringTable::parse(std::string_view text, core::ErrorPtr* error)
{
    // Input is bounded before parsing: at most 8 MiB of text and 8 levels of nesting.
    core::DecodeLimits limits;
    limits.maxBytes = 8u << 20;
    limits.maxDepth = 8;
    core::ErrorPtr parseError;
    core::Value value = core::Json::parse(text, &parseError, limits);
    if (parseError) {
        // Callers may pass a null error pointer and rely on the null result alone.
        if (error)
            *error = core::Error::create("ui.strings", 1, "string table is not valid JSON: " +
                                                              parseError->localizedDescription());
        return nullptr;
    }
    const core::Dictionary* dict = value.ifDictionary();
    if (!dict) {
        if (error)
            *error = core::Error::create("ui.strings", 2, "string table is not a JSON object");
        return nullptr;
    }
    auto table = std::make_shared<StringTable>();
    for (const auto& [key, v] : *dict)
        if (const std::string* s = v.ifString())
            table->m_entries.emplace(key, *s);
    return table;
}

const std::string* StringTable::find(const std::string& key) const
{
    auto it = m_entries.find(key);
    // The pointer refers into the table's map, so it must not outlive the table.
    return it == m_entries.end() ? nullptr : &it->second;
}

}
