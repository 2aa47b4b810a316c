/*
 * Passes one registry name to the base class and answers a constant type, whatever setType stored.
 */
#include <Diagnostics/Shared/Components/DACompassComponent.h>

#include <Diagnostics/Shared/Engine/DAVocabulary.h>

DACompassComponent::DACompassComponent() : DARegistryNameComponent({"compass"}) {}

std::optional<std::string> DACompassComponent::type() const
{
    return DATypeCompass;
}
