/*
 * Decides whether a button exists by translating the component's identifier to a registry name and
 * looking that name up in the list of the "buttons" node. The list is parsed from zero-terminated
 * bytes and kept in the object under a mutex, so the registry is read again only after a failure
 * or a reset.
 */
#include <Diagnostics/Shared/Components/DAButtonComponent.h>

#include <Core/Json.h>
#include <Diagnostics/Shared/Components/DAComponentLog.h>
#include <Diagnostics/Shared/Components/DARegistryUtilities.h>
#include <Diagnostics/Shared/Engine/DAVocabulary.h>
#include <algorithm>
#include <string_view>
#include <utility>

std::optional<std::string> DAButtonComponent::type() const
{
    return DATypeButton;
}

std::optional<std::string> DAButtonComponent::buttonNameForIdentifier(const std::optional<std::string>& identifier)
{
    // Home and Rotack share "menu", so the same list entry makes either of them present.
    static const std::pair<std::string_view, std::string_view> names[] = {
        {DAIdentifierHome, "menu"},  {DAIdentifierVolumeDecrement, "voldown"}, {DAIdentifierVolumeIncrement, "volup"},
        {DAIdentifierSleep, "hold"}, {DAIdentifierRinger, "ringerab"},         {DAIdentifierRotack, "menu"},
        {DAIdentifierSide, "help"},
    };
    if (!identifier)
        return std::nullopt;
    for (const auto& [id, name] : names)
        if (*identifier == id)
            return std::string(name);
    return std::nullopt;
}

std::vector<std::string> DAButtonComponent::parseStringToArray(const uint8_t* bytes, size_t length)
{
    std::vector<std::string> names;
    if (!bytes)
        return names;
    size_t start = 0;
    for (size_t i = 0; i < length; ++i) {
        // A name is taken only when its zero is reached, so an unterminated tail is dropped.
        if (bytes[i] != 0)
            continue;
        std::string name(reinterpret_cast<const char*>(bytes + start), i - start);
        if (core::Json::isValidUtf8(name))
            names.push_back(std::move(name));
        start = i + 1;
    }
    return names;
}

std::optional<std::vector<std::string>> DAButtonComponent::buttonsDetected()
{
    // Held during the registry read as well, so simultaneous first callers do not read it twice.
    std::lock_guard lock(m_mutex);
    if (m_buttons)
        return m_buttons;

    std::shared_ptr<hw::RegistryEntry> found[30];
    int count = 0;
    if (findRegistryEntriesWithProperty("RegService:name", "buttons", found, 30, &count) != 0)
        return std::nullopt;
    auto log = DAComponentLog();
    if (count < 1 || !found[0]) {
        log.error("Error: RegService:buttons is not found in DeviceRegistry");
        return std::nullopt;
    }
    core::Dictionary properties;
    if (found[0]->copyProperties(&properties) != 0) {
        log.error("Error: RegistryEntryCopyProperties failed");
        return std::nullopt;
    }
    std::vector<std::string> buttons;
    // A missing or non-data property leaves the list empty, and that counts as a good read: it is
    // kept, unlike the failures above.
    if (const core::Value* names = properties.find("button-names"))
        if (const core::Data* data = names->ifData())
            buttons = parseStringToArray(data->bytes(), data->size());
    m_buttons = std::move(buttons);
    return m_buttons;
}

void DAButtonComponent::setButtonsDetected(std::optional<std::vector<std::string>> buttons)
{
    std::lock_guard lock(m_mutex);
    // Setting none makes the next buttonsDetected() read the registry again.
    m_buttons = std::move(buttons);
}

bool DAButtonComponent::isPresent()
{
    auto name = buttonNameForIdentifier(identifier());
    if (!name)
        return false;
    // This is a copy, so it can be searched without holding the lock.
    auto buttons = buttonsDetected();
    return buttons && std::find(buttons->begin(), buttons->end(), *name) != buttons->end();
}
