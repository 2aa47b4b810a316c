/*
 * Reports the Wi-Fi radio's presence, address and board serial. Presence goes through the
 * functions of the shared library binding, while the address and serial are read as device
 * answers.
 */
#include <Diagnostics/Shared/Components/DAWiFiComponent.h>

#include <Diagnostics/Shared/Components/DAComponentLog.h>
#include <Diagnostics/Shared/Components/DADeviceAnswer.h>
#include <Diagnostics/Shared/Engine/DAValueUtilities.h>
#include <Diagnostics/Shared/Engine/DAVocabulary.h>
#include <Diagnostics/Shared/Components/DAWiFiManagerBinding.h>

std::optional<std::string> DAWiFiComponent::type() const
{
    return DATypeWiFi;
}

int64_t DAWiFiComponent::wifiDeviceCount()
{
    auto& binding = DAWiFiManagerBinding::shared();
    auto create = binding.clientCreate();
    // A missing library or creation function leaves this empty, so it ends in the same -1 as a
    // refused client.
    auto client = create ? create(nullptr, 0) : nullptr;
    if (!client) {
        DAComponentLog().error("WiFiClientCreate failed");
        return -1;
    }
    auto copyDevices = binding.clientCopyDevices();
    // Without the list function, or without a list, the count is 0 rather than -1, and presence
    // becomes 900 rather than -901.
    auto devices = copyDevices ? copyDevices(client) : std::nullopt;
    return devices ? static_cast<int64_t>(devices->size()) : 0;
}

std::optional<core::MutableDictionary> DAWiFiComponent::profile()
{
    core::MutableDictionary entry;
    // Set before the base entries so that the address comes first; an unknown address stays in the
    // profile as null.
    entry.set("wifiAddress", wifiAddress());
    if (auto base = DAComponent::profile())
        entry.addEntries(base->build());
    return entry;
}

core::Value DAWiFiComponent::wifiAddress() const
{
    return stringOrNull(DADeviceAnswer::text("WifiAddress"));
}

core::Value DAWiFiComponent::checkPresence()
{
    const int64_t count = wifiDeviceCount();
    if (count < 0)
        return core::Value(-901);
    return core::Value(count >= 1 ? 0 : 900);
}

std::optional<std::string> DAWiFiComponent::serialNumber() const
{
    return DADeviceAnswer::text("WirelessBoardSnum");
}
