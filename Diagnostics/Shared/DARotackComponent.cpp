/*
 * Relies on the inherited lookup of one registry name and names the type.
 */
#include <Diagnostics/Shared/DARotackComponent.h>

#include <Diagnostics/Shared/DAVocabulary.h>

DARotackComponent::DARotackComponent() : DARegistryNameComponent({"kiro"}) {}

std::optional<std::string> DARotackComponent::type() const
{
    return DATypeRotack;
}
