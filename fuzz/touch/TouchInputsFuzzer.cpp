// The touch tests' inputs come from the service host as dictionaries: any JSON must give a clear YES or NO from
// the touch accuracy and touch response validators, never a crash. The position reader and the touch-map reader
// also see every value of "positions" and "touchMap" directly, and accepted positions are shuffled, as set-up does.
#include <Core/Json.h>
#include <Testery/Common/DATouchInputReaders.h>
#include <Testery/Diagnostic-3903/TouchResponseInputs.h>
#include <Testery/Diagnostic-3904/TouchAccuracyInputs.h>
#include <Testery/Diagnostic-3904/TouchAccuracyViewController.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

core::Dictionary parameters(const core::Dictionary& inputs)
{
    const auto* v = inputs.find("parameters");
    return v && v->isDictionary() ? *v->ifDictionary() : inputs;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    core::ErrorPtr error;
    core::Value value = core::Json::parse(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (error || !value.isDictionary())
        return 0;
    const auto params = parameters(*value.ifDictionary());

    TouchAccuracyInputs accuracy;
    if (accuracy.validateAndInitializeParameters(params)) {
        auto shuffled = TouchAccuracyViewController::shuffledPositions(accuracy.positions());
        if (shuffled.size() != accuracy.positions().size())
            std::abort();
    }
    if (const auto* positions = params.find("positions"); positions && positions->ifArray())
        for (const auto& position : *positions->ifArray())
            (void)TouchAccuracyInputs::isValidPosition(position);

    TouchResponseInputs response;
    if (response.validateAndInitializeParameters(params) &&
        response.touchMap().size() != response.touchMapDictionary().size())
        std::abort();   // every region of an accepted map is one pixel record
    if (const auto* map = params.find("touchMap"); map && map->ifDictionary()) {
        bool failed = false;
        auto regions = DATouchInputReaders::regionsOfTouchMap(*map->ifDictionary(), &failed);
        if (!failed && regions.size() != map->ifDictionary()->size())
            std::abort();
    }
    return 0;
}
