// A test's inputs come from the service host as three dictionaries: any JSON must give a clear YES or NO from
// the crown, orientation and unexpected touch tests' validators, in their order, never a crash.
#include <Core/Json.h>
#include <Testery/Diagnostic-3983/DARotackInputs.h>
#include <Testery/Diagnostic-3905/UnexpectedTouchInputs.h>
#include <Testery/Diagnostic-4154/InteractiveAccelerometerInputs.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

core::Dictionary part(const core::Dictionary& inputs, const char* key)
{
    const auto* v = inputs.find(key);
    return v && v->isDictionary() ? *v->ifDictionary() : core::Dictionary{};
}

template <typename Inputs>
void validate(const core::Dictionary& inputs)
{
    Inputs in;
    (void)(in.validateAndInitializePredicates(part(inputs, "predicates")) &&
           in.validateAndInitializeSpecifications(part(inputs, "specifications")) &&
           in.validateAndInitializeParameters(part(inputs, "parameters")));
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    core::ErrorPtr error;
    core::Value value = core::Json::parse(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (error || !value.isDictionary())
        return 0;
    validate<DARotackInputs>(*value.ifDictionary());
    validate<InteractiveAccelerometerInputs>(*value.ifDictionary());
    validate<UnexpectedTouchInputs>(*value.ifDictionary());
    return 0;
}
