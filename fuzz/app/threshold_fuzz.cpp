// fuzz/app/threshold_fuzz.cpp
// Free-space thresholds come from a preference file any process can write: as a value parsed from the file's
// JSON, and as the text of a string value.
#include <Core/Json.h>
#include <Diagnostics/CWFreeSpace.h>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)CWFreeSpace::thresholdFromValue(core::Value(text), 2097152);
    core::ErrorPtr error;
    const core::Value parsed = core::Json::parse(text, &error);
    if (!error) {
        (void)CWFreeSpace::thresholdFromValue(parsed, 2097152);
        if (auto dictionary = parsed.ifDictionary())
            for (const char* key : {CWFreeSpace::kSystemKey, CWFreeSpace::kUserKey})
                (void)CWFreeSpace::thresholdFromValue(dictionary->get(key), 0);
    }
    (void)CWFreeSpace::fileSizeText(static_cast<double>(size) * 1e15);
    return 0;
}
