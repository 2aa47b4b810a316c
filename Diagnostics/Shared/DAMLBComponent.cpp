/*
 * Treats the component as present when the serial number it asks the device for passes validation,
 * and asks again on each check.
 */
#include <Diagnostics/Shared/DAMLBComponent.h>

#include <Diagnostics/Shared/DADeviceAnswer.h>
#include <Diagnostics/Shared/DAValueUtilities.h>
#include <Diagnostics/Shared/DAVocabulary.h>

std::optional<std::string> DAMLBComponent::type() const
{
    return DATypeMLB;
}

std::optional<std::string> DAMLBComponent::serialNumber() const
{
    return DADeviceAnswer::text("MLBSerialNumber");
}

bool DAMLBComponent::isPresent()
{
    return isValidSerialNumber(stringOrNull(serialNumber()));
}
