// The host's inputs for the display pattern tool, as JSON: the validator never crashes, and what it accepts is
// what the tool relies on (1 to 256 names, a colour, a square length within its bounds).
#include <Core/Json.h>
#include <Testery/Diagnostic-3906/DisplayPatternToolInputs.h>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    core::ErrorPtr error;
    auto value = core::Json::parse(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (error || !value.ifDictionary())
        return 0;
    const core::Value* parameters = value.ifDictionary()->find("parameters");
    DisplayPatternToolInputs inputs;
    if (!inputs.validateAndInitializeParameters(parameters && parameters->ifDictionary() ? *parameters->ifDictionary()
                                                                                          : *value.ifDictionary()))
        return 0;
    const size_t names = inputs.imageFileNames().size();
    if (names < 1 || names > DisplayPatternToolInputs::kMaxImages)
        __builtin_trap();
    if (!(inputs.minimumSquareLength() >= 1.0f && inputs.minimumSquareLength() <= 5000.0f))
        __builtin_trap();
    return 0;
}
