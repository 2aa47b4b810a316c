/*
 * Looks for the control service in the registry and, if it is there, follows the run-time binding
 * to the secure element for the serial number. A link missing on that path gives no serial number,
 * but presence depends on the service alone.
 */
#include <Diagnostics/Shared/Components/DAFennickComponent.h>

#include <Diagnostics/Shared/Components/DAProxilBinding.h>
#include <Diagnostics/Shared/Engine/DAVocabulary.h>
#include <Hardware/DeviceRegistry.h>

std::optional<std::string> DAFennickComponent::type() const
{
    return DATypeFennick;
}

bool DAFennickComponent::controlServicePresent() const
{
    return hw::DeviceRegistry::shared()->matchingService(hw::DeviceRegistry::matchingForClass("TamberBrenmoorControl"))
           != nullptr;
}

bool DAFennickComponent::isPresent()
{
    return controlServicePresent();
}

std::optional<std::string> DAFennickComponent::serialNumber() const
{
    // Checked first, so the binding is not touched on a device without the control service.
    if (!controlServicePresent())
        return std::nullopt;
    const radios::PXSecureElementClass* elementClass = DAProxilBinding::shared().secureElementClass();
    // The class may be bound while its function is not, so both are tested before the call.
    if (!elementClass || !elementClass->embeddedSecureElement)
        return std::nullopt;
    auto element = elementClass->embeddedSecureElement();
    return element ? element->serialNumber() : std::nullopt;
}
