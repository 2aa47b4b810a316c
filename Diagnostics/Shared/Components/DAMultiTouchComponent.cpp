/*
 * Reads the touch controller's reset count from the registry and bases both presence and profile
 * on it. checkPresence() and profile() each call resetCount(), which opens the default device
 * anew, so no count is kept between calls.
 */
#include <Diagnostics/Shared/Components/DAMultiTouchComponent.h>

#include <Diagnostics/Shared/Components/DAComponentLog.h>
#include <Diagnostics/Shared/Engine/DAVocabulary.h>
#include <Hardware/MTDevice.h>

std::optional<std::string> DAMultiTouchComponent::type() const
{
    return DATypeMultiTouch;
}

core::Value DAMultiTouchComponent::resetCount()
{
    auto log = DAComponentLog();
    auto device = hw::MTDevice::createDefault();
    if (!device) {
        log.error("Error: Could not create default MTDevice.");
        return core::Value::null();
    }
    core::Value count;
    auto service = device->service();
    core::Dictionary properties;
    if (!service || service->copyProperties(&properties) != 0) {
        log.error("Error: Could not read the registry properties of the touch controller service.");
    } else if (const core::Value* value = properties.find("ResetCount")) {
        log.debug("MultiTouch found");
        count = *value;
    }
    // Once the device exists it must be released, so the failures above leave the count null and
    // fall through instead of returning.
    device->release();
    return count;
}

core::Value DAMultiTouchComponent::checkPresence()
{
    // A count of 0 is a successful read, so the test is for null and not for zero.
    return core::Value(resetCount().isNull() ? 2020 : 0);
}

std::optional<core::MutableDictionary> DAMultiTouchComponent::profile()
{
    core::MutableDictionary entry;
    entry.set("multitouchResetCount", resetCount());
    if (auto base = DAComponent::profile())
        entry.addEntries(base->build());
    return entry;
}
