/*
 * Probes the touch screen's force layer by asking the default multitouch device, and extends the
 * base profile with the messages that OSDPomel decodes from the controller's error register.
 */
#include <Diagnostics/Shared/Components/DAPresselComponent.h>

#include <Diagnostics/Shared/Engine/DAVocabulary.h>
#include <Diagnostics/Shared/Components/OSDPomel.h>
#include <Hardware/MTDevice.h>

std::optional<std::string> DAPresselComponent::type() const
{
    return DATypePressel;
}

bool DAPresselComponent::isPresent()
{
    auto device = hw::MTDevice::createDefault();
    if (!device)
        return false;
    // The answer is read before the release, as the handle must not be used afterwards.
    const bool force = device->supportsForce();
    device->release();
    return force;
}

std::optional<core::MutableDictionary> DAPresselComponent::profile()
{
    std::optional<std::vector<std::string>> errors;
    if (auto pomel = OSDPomel::create())
        errors = pomel->tarnErrorDetected();
    auto base = DAComponent::profile();
    // An unreadable register (no list) and one without errors (empty list) both leave the base
    // entry as it is.
    if (!errors || errors->empty())
        return base;
    core::MutableArray list;
    for (const auto& message : *errors)
        list.append(message);
    core::MutableDictionary entry;
    entry.set("Errors", list.build());
    if (base)
        entry.addEntries(base->build());
    return entry;
}
