/*
 * Passes the single registry name "kiro" to the base class and reports DATypeRotack.
 */
#include <Diagnostics/Shared/Components/DARotackComponent.h>

#include <Diagnostics/Shared/Engine/DAVocabulary.h>

DARotackComponent::DARotackComponent() : DARegistryNameComponent({"kiro"}) {}

std::optional<std::string> DARotackComponent::type() const
{
    return DATypeRotack;
}
