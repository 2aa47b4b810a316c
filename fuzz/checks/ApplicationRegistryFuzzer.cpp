// The application registry's watch file (or profile section): any JSON gives records or a clear error.
#include <Core/Json.h>
#include <Services/ApplicationRegistry.h>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    core::ErrorPtr error;
    core::Value value = core::Json::parse(text, &error);
    if (error)
        return 0;
    auto records = services::ApplicationRegistry::recordsFromValue(value, "applications.json", &error);
    if (records.has_value() == (error != nullptr))
        std::abort();   // records, or an error, never both or neither
    if (records)
        for (const auto& [identifier, record] : *records)
            if (identifier.empty() || record.bundleIdentifier != identifier)
                std::abort();
    return 0;
}
