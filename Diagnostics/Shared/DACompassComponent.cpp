/*
 * Pairs one registry name, looked up by the base class, with a type.
 */
#include <Diagnostics/Shared/DACompassComponent.h>

#include <Diagnostics/Shared/DAVocabulary.h>

DACompassComponent::DACompassComponent() : DARegistryNameComponent({"compass"}) {}

std::optional<std::string> DACompassComponent::type() const
{
    return DATypeCompass;
}
