/*
 * Holds the state and default answers that the probes share. Presence is derived from the code
 * checkPresence returns, and the profile is put together through virtual calls. One mutex guards
 * the stored type and identifier.
 */
#include <Diagnostics/Shared/Components/DAComponent.h>

#include <Diagnostics/Shared/Engine/DAValueUtilities.h>
#include <Diagnostics/Shared/Engine/DAVocabulary.h>

DAComponent::DAComponent(std::optional<std::string> identifier) : m_identifier(std::move(identifier)) {}

bool DAComponent::isPresent()
{
    // The base checkPresence gives -901, so a subclass that overrides neither method counts as
    // absent.
    core::Value code = checkPresence();
    return code.isNumber() && code.doubleValue() == 0;
}

std::optional<core::MutableDictionary> DAComponent::profile()
{
    core::MutableDictionary entry;
    entry.set(DATypeKey, stringOrNull(type()));
    // Each accessor takes the mutex itself, and std::mutex is not recursive, so profile must not
    // hold it here.
    if (auto id = identifier())
        entry.set(DAIdentifierKey, *id);
    if (auto serial = serialNumber())
        entry.set(DASerialNumberKey, *serial);
    return entry;
}

std::optional<std::string> DAComponent::type() const
{
    std::lock_guard lock(m_mutex);
    return m_type;
}

void DAComponent::setType(std::optional<std::string> type)
{
    std::lock_guard lock(m_mutex);
    m_type = std::move(type);
}

std::optional<std::string> DAComponent::identifier() const
{
    std::lock_guard lock(m_mutex);
    return m_identifier;
}

void DAComponent::setIdentifier(std::optional<std::string> identifier)
{
    std::lock_guard lock(m_mutex);
    m_identifier = std::move(identifier);
}
