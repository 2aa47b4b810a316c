// Scenario files of the stand-in service host: any text is refused with a reason or read into steps that
// each passed their checks.
#include <cstdint>
#include <cstdlib>
#include <sim/servicehost/Scenario.h>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    core::ErrorPtr error;
    auto scenario = Scenario::fromJson(std::string(reinterpret_cast<const char*>(bytes), size), &error);
    if (!scenario && !error)
        std::abort();
    if (scenario)
        for (const auto& step : scenario->steps)
            if (step.action.empty())
                std::abort();
    return 0;
}
