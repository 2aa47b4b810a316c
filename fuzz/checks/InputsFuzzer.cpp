// The service host's inputs for the automatic checks that take any, as JSON: split for the validators as the
// extension runtime splits them, then the three validators in their order. Each gives a clear yes or no, never a
// crash, and what it accepts stays within the bounds the check documents (an empty list of crash types is a
// valid choice of the host: the check then counts nothing).
#include <Core/Json.h>
#include <Testery/Diagnostic-2386/UncleanShutdownHistoryInputs.h>
#include <Testery/Diagnostic-3734/AppCrashHistoryInputs.h>
#include <Testery/Diagnostic-3907/AccessoryPresenceInputs.h>
#include <Testery/Diagnostic-4282/SystemStabilityInputs.h>
#include <Vexkit/VKHostMessage.h>

#include <cstdlib>
#include <string_view>

namespace {

template <typename Inputs>
bool validate(Inputs& inputs, const VKHostMessage::Sections& sections)
{
    return sections.valid && inputs.validateAndInitializePredicates(sections.predicates) &&
           inputs.validateAndInitializeSpecifications(sections.specifications) &&
           inputs.validateAndInitializeParameters(sections.parameters);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    core::ErrorPtr error;
    core::Value value = core::Json::parse(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (error || !value.isDictionary())
        return 0;
    const VKHostMessage::Sections sections = VKHostMessage::sections(*value.ifDictionary());

    UncleanShutdownHistoryInputs shutdowns;
    (void)validate(shutdowns, sections);

    AppCrashHistoryInputs crashes;
    if (validate(crashes, sections) &&
        (crashes.logIds().size() > 10 || crashes.whitelist().size() > 10000 ||
         crashes.minCrashesToConsider() < 0 || crashes.minCrashesToConsider() > 100000 ||
         crashes.avgCrashesToConsider() < 0 || crashes.avgCrashesToConsider() > 100000))
        std::abort();

    AccessoryPresenceInputs accessories;
    if (validate(accessories, sections) &&
        ((accessories.identifier() != "USB" && accessories.identifier() != "MiniJack") ||
         accessories.modelNumbers().size() > 100 || accessories.timeout() < 1 || accessories.timeout() > 3600))
        std::abort();

    SystemStabilityInputs stability;
    if (validate(stability, sections) && (!stability.blacklist() || stability.maxNumberOfLogFiles() > 10000))
        std::abort();
    return 0;
}
