// The host's inputs for the buttons and switch test, as JSON: the three validators in their order never crash,
// and whatever they accept holds records the controller can read.
#include <Core/Json.h>
#include <Testery/Diagnostic-3939/ButtonSwitchInputs.h>
#include <Testery/Diagnostic-3939/DAButtonSwitchState.h>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    core::ErrorPtr error;
    auto value = core::Json::parse(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (error || !value.ifDictionary())
        return 0;
    const core::Dictionary& inputs = *value.ifDictionary();
    // A section that is absent or not a dictionary becomes an empty one, so the validators still
    // get to judge it.
    auto part = [&](const char* key) {
        const core::Value* v = inputs.find(key);
        return v && v->ifDictionary() ? *v->ifDictionary() : core::Dictionary{};
    };
    ButtonSwitchInputs test;
    // The || stops at the first refusal, so specifications are tried only after the predicates
    // pass, and parameters last. A refusal is a proper outcome, not a finding.
    if (!test.validateAndInitializePredicates(part("predicates")) ||
        !test.validateAndInitializeSpecifications(part("specifications")) ||
        !test.validateAndInitializeParameters(part("parameters")))
        return 0;
    // From here on the inputs were accepted, so anything absent is a finding and traps.
    auto parameters = test.parameterRecord();
    if (!parameters || !test.buttonSwitchSpecification()->asset())
        __builtin_trap();
    if (test.isSwitchTest()) {
        // The range is used without a null check on purpose of the test: an accepted state lacking
        // one crashes here.
        for (const auto& state : test.switchParameters()->states())
            (void)state->range()->displayAssetRange();
        DAButtonSwitchState machine(test.identifier(), test.switchParameters()->startingState());
        (void)machine.expectedEvent();
    } else {
        // An accepted segment must ask for at least one action and have a range.
        for (const auto& segment : test.buttonParameters()->segments())
            if (segment->numberOfActions() < 1 || !segment->range())
                __builtin_trap();
    }
    return 0;
}
