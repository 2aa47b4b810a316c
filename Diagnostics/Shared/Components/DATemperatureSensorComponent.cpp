/*
 * Reads temperatures from HID services and keys them by location. isPresent() and
 * temperatureData() each take the lock, set up a client, copy its services and release the client,
 * so no client is kept between calls. The lock is taken again inside the setup and release steps,
 * so m_mutex has to allow the same thread to lock it repeatedly.
 */
#include <Diagnostics/Shared/Components/DATemperatureSensorComponent.h>

#include <Core/Format.h>
#include <Diagnostics/Shared/Components/DAComponentLog.h>
#include <Diagnostics/Shared/Engine/DAVocabulary.h>
#include <Hardware/HIDEvent.h>
#include <limits>

namespace {

// A location ID as a signed 32-bit number; none when it is missing, not a number or out of 32-bit range
// (an unsigned 32-bit value keeps its bits).
std::optional<int32_t> locationOf(const hw::HIDService& service)
{
    auto value = service.property("LocationID");
    if (!value || !(value->isInteger() || value->isReal()))
        return std::nullopt;
    const double asReal = value->doubleValue();
    if (asReal < std::numeric_limits<int32_t>::min() || asReal > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    // The value passes through uint32_t to keep its low 32 bits: 4294967295 becomes -1, which
    // temperatureData() skips.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(value->integerValue())));
}

bool printable(uint8_t byte)
{
    return byte >= 0x20 && byte < 0x7F;
}

}

std::optional<std::string> DATemperatureSensorComponent::type() const
{
    return DATypeSensor;
}

// Creates the client on first use. One installed through setHIDEventSystem() is used instead, but
// only until the next release.
std::shared_ptr<hw::HIDEventSystemClient> DATemperatureSensorComponent::HIDEventSystem()
{
    std::lock_guard lock(m_mutex);
    if (!m_client) {
        m_client = hw::HIDEventSystemClient::create(hw::HIDClientType::Plain);
        if (!m_client)
            DAComponentLog().error("[ERROR] - Could not create HID event system.");
    }
    return m_client;
}

void DATemperatureSensorComponent::setHIDEventSystem(std::shared_ptr<hw::HIDEventSystemClient> client)
{
    std::lock_guard lock(m_mutex);
    m_client = std::move(client);
}

bool DATemperatureSensorComponent::systemClientSetup()
{
    auto client = HIDEventSystem();
    if (!client)
        return false;
    // Set before the services are copied, so that the list holds only matching ones.
    client->setMatching(core::Dictionary{{"PrimaryUsagePage", 0xFF00}, {"PrimaryUsage", 5}});
    return true;
}

void DATemperatureSensorComponent::systemClientRelease()
{
    setHIDEventSystem(nullptr);
}

bool DATemperatureSensorComponent::isPresent()
{
    std::lock_guard lock(m_mutex);
    if (!systemClientSetup())
        return false;
    // Any list counts as present, even an empty one; only the lack of a list does not.
    const bool present = HIDEventSystem()->copyServices().has_value();
    systemClientRelease();
    return present;
}

std::string DATemperatureSensorComponent::parseHIDLocationID(int32_t location)
{
    const auto bits = static_cast<uint32_t>(location);
    // The highest byte comes first, so 0x54503031 reads as "TP01".
    const uint8_t bytes[4] = {static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits >> 16),
                              static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
    // Locations come from the hardware: only four printable characters make a text key, anything else
    // (a small number, a NUL or control byte anywhere) is shown as the number.
    bool text = location >= 0;
    for (uint8_t b : bytes)
        text = text && printable(b);
    // Pads to three places and adds a space, so 7 becomes "  7 ".
    if (!text)
        return core::format("%3ld ", static_cast<long>(location));
    return std::string(reinterpret_cast<const char*>(bytes), 4);
}

// Gives null for a missing service or event, so such a sensor keeps its key in the data.
core::Value DATemperatureSensorComponent::celsiusTemperatureFromService(const std::shared_ptr<hw::HIDService>& service)
{
    auto event = service ? service->copyEvent(hw::kHIDEventTypeTemperature, 0) : nullptr;
    if (!event)
        return core::Value::null();
    const auto level = static_cast<float>(event->floatValue(hw::hidEventField(hw::kHIDEventTypeTemperature, 0)));
    return core::Value(level);
}

core::Dictionary DATemperatureSensorComponent::temperatureData()
{
    std::lock_guard lock(m_mutex);
    core::MutableDictionary temperatures;
    if (!systemClientSetup())
        return temperatures.build();
    if (auto services = HIDEventSystem()->copyServices()) {
        for (const auto& service : *services) {
            if (!service)
                continue;
            auto location = locationOf(*service);
            // Services without a usable location are left out, as there is no key to file them
            // under.
            if (!location || *location == -1)
                continue;
            temperatures.set(parseHIDLocationID(*location), celsiusTemperatureFromService(service));
        }
    }
    // Done after the loop, once the services have been read.
    systemClientRelease();
    return temperatures.build();
}

// The readings come first and the base entries after them.
std::optional<core::MutableDictionary> DATemperatureSensorComponent::profile()
{
    core::MutableDictionary entry(temperatureData());
    if (auto base = DAComponent::profile())
        entry.addEntries(base->build());
    return entry;
}
