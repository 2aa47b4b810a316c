/*
 * Derives presence from the serial number instead of a presence code: isPresent() reads
 * serialNumber() and validates it, passing a missing text on as null.
 */
#include <Diagnostics/Shared/Components/DAMLBComponent.h>

#include <Diagnostics/Shared/Components/DADeviceAnswer.h>
#include <Diagnostics/Shared/Engine/DAValueUtilities.h>
#include <Diagnostics/Shared/Engine/DAVocabulary.h>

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
