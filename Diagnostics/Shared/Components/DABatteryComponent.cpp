/*
 * Builds the battery's profile from registry nodes, history queries, the shutdown log and device
 * answers. The gas gauge data comes first, and without it there is no profile; a later source that
 * gives nothing leaves its keys out or stands as null, -1 or an empty string, depending on the
 * helper that reads it. Node properties are copied afresh for each call, while the serial number
 * is read once and kept, and presence rests on that number being valid.
 */
#include <Diagnostics/Shared/Components/DABatteryComponent.h>

#include <Core/Base64.h>
#include <Core/DispatchGroup.h>
#include <Core/DispatchQueue.h>
#include <Diagnostics/Shared/Components/DABatteryShutdownLog.h>
#include <Diagnostics/Shared/Components/DAComponentLog.h>
#include <Diagnostics/Shared/Components/DAComponentUtil.h>
#include <Diagnostics/Shared/Components/DADeviceAnswer.h>
#include <Diagnostics/Shared/Components/DANumberText.h>
#include <Diagnostics/Shared/Engine/DAValueUtilities.h>
#include <Diagnostics/Shared/Engine/DAVocabulary.h>
#include <Hardware/DeviceRegistry.h>
#include <Services/Joulary.h>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace {

// Gives null both for a missing key and for a value of another type. The result belongs to the
// dictionary passed in, so callers keep that dictionary in a local while they use it.
const core::Dictionary* dictionaryIn(const core::Dictionary& dictionary, std::string_view key)
{
    const core::Value* value = dictionary.find(key);
    return value ? value->ifDictionary() : nullptr;
}

// Missing or non-data values become an empty string, so the caller can set its key in either case.
std::string base64OfData(const core::Value* value)
{
    const core::Data* data = value ? value->ifData() : nullptr;
    return data ? core::Base64::encode(*data) : std::string();
}

// A history query's answer, logged as it comes; none (and an error line) when the service gives nothing.
std::optional<core::Dictionary> historyQuery(const char* name)
{
    auto answer = services::JYQueryRegistered(services::kJoularyServiceNumber, name, std::nullopt);
    auto log = DAComponentLog();
    if (!answer) {
        log.error("[ERROR] %s returned nil", name);
        return std::nullopt;
    }
    log.log("%s: %@", name, core::Value(*answer));
    return answer;
}

std::optional<core::Value> entryOf(const core::Dictionary& dictionary, std::string_view key)
{
    return dictionary.get(key);
}

}

std::optional<std::string> DABatteryComponent::type() const
{
    return DATypeBattery;
}

std::optional<core::Dictionary> DABatteryComponent::_nodePropertiesForServiceMatching(const core::Dictionary& matching)
{
    auto log = DAComponentLog();
    auto service = hw::DeviceRegistry::shared()->matchingService(matching);
    if (!service) {
        log.error("[ERROR] Could not find the service");
        return std::nullopt;
    }
    core::Dictionary properties;
    // A status other than 0 means that the copy failed, and the properties are then dropped.
    if (service->copyProperties(&properties) != 0) {
        log.error("[ERROR] Could not create properties");
        return std::nullopt;
    }
    return properties;
}

std::optional<core::Dictionary> DABatteryComponent::_powerSourceNodeProperties()
{
    return _nodePropertiesForServiceMatching(core::Dictionary{{"ProviderClass", "PMPowerSource"}, {"built-in", true}});
}

std::optional<core::Dictionary> DABatteryComponent::_chargerNodeProperties()
{
    return _nodePropertiesForServiceMatching(core::Dictionary{{"ProviderClass", "PlatformDevice"}, {"NameMatch", "charger"}});
}

std::optional<std::string> DABatteryComponent::serialNumber() const
{
    // The lookup is made once, and its outcome stays: a missing node or a serial that is not a
    // string leaves m_serial unset, and later calls do not try again.
    m_serialOnce.call([this] {
        auto node = _powerSourceNodeProperties();
        const core::Value* serial = node ? node->find("Serial") : nullptr;
        if (serial && serial->isString())
            m_serial = *serial->ifString();
    });
    return m_serial;
}

bool DABatteryComponent::isPresent()
{
    // A missing serial is passed on as null, so the validity check decides that case as well.
    return isValidSerialNumber(stringOrNull(serialNumber()));
}

std::optional<core::Dictionary> DABatteryComponent::getGasGaugeData() const
{
    auto node = _powerSourceNodeProperties();
    // Only a missing node gives none. A node without BatteryData still gives a dictionary,
    // possibly an empty one, and profile() then goes on.
    if (!node)
        return std::nullopt;
    core::MutableDictionary gauge;
    // This value sits at the top of the node, while the other three are inside BatteryData. Keys
    // that are not found are left out, not set to null.
    if (auto nominal = node->get("NominalChargeCapacity"))
        gauge.set("nominalChargeCapacity", *nominal);
    if (const core::Dictionary* data = dictionaryIn(*node, "BatteryData")) {
        for (const auto& [key, value] : *data) {
            // The profile uses its own key names: MaxCapacity becomes fullChargeCapacity.
            if (key == "MaxCapacity")
                gauge.set("fullChargeCapacity", value);
            else if (key == "CycleCount")
                gauge.set("cycleCount", value);
            else if (key == "DesignCapacity")
                gauge.set("designCapacity", value);
        }
    }
    return gauge.build();
}

void DABatteryComponent::addRawRaDataToDictionary(core::MutableDictionary& dictionary) const
{
    auto node = _powerSourceNodeProperties();
    const core::Dictionary* data = node ? dictionaryIn(*node, "BatteryData") : nullptr;
    // Each step passes a null on, so a break anywhere in the chain still sets both keys below,
    // with empty strings.
    const core::Dictionary* lifetime = data ? dictionaryIn(*data, "LifetimeData") : nullptr;
    dictionary.set("lifetimeDataRaw", base64OfData(lifetime ? lifetime->find("Raw") : nullptr));
    dictionary.set("rawRaData", base64OfData(data ? data->find("RaTableRaw") : nullptr));
}

core::Value DABatteryComponent::integerNumberWithNumber(const std::optional<core::Value>& number)
{
    // A missing or non-numeric value becomes -1, which keeps it apart from a real 0.
    if (!number || !number->isNumber())
        return core::Value(-1);
    return core::Value(number->integerValue());
}

core::Value DABatteryComponent::nullableBoolNumberWithNumber(const std::optional<core::Value>& number)
{
    // The result has three states: null for unknown, false for 0 and true for another number, so 2
    // gives true.
    if (!number || !number->isNumber())
        return core::Value::null();
    return core::Value(number->doubleValue() != 0);
}

std::optional<core::Dictionary> DABatteryComponent::generateMaxMinAvgCapacity() const
{
    auto answer = historyQuery("BatteryQueryForCapacity");
    if (!answer)
        return std::nullopt;
    core::MutableDictionary capacity;
    // A query that answers without one of these keys yields -1 for it; a query that fails adds
    // none of the three.
    for (const char* key : {"fullChargeCapacityMax", "fullChargeCapacityMin", "fullChargeCapacityAvg"})
        capacity.set(key, integerNumberWithNumber(entryOf(*answer, key)));
    return capacity.build();
}

std::optional<core::Dictionary> DABatteryComponent::generateTempuratureData() const
{
    auto answer = historyQuery("BatteryQueryForTemperature");
    if (!answer)
        return std::nullopt;
    core::MutableDictionary temperature;
    // The service's keys start with a capital and the profile's do not, so the two spellings must
    // not be merged.
    temperature.set("temperatureMax", numberOrNull(entryOf(*answer, "TemperatureMax")));
    temperature.set("temperatureMin", numberOrNull(entryOf(*answer, "TemperatureMin")));
    temperature.set("temperatureAvg", numberOrNull(entryOf(*answer, "TemperatureAvg")));
    return temperature.build();
}

std::optional<core::Dictionary> DABatteryComponent::generateServiceBatteryWarning() const
{
    auto answer = historyQuery("BatteryQueryForRBATT");
    if (!answer)
        return std::nullopt;
    return core::Dictionary{{"serviceBatteryWarning", nullableBoolNumberWithNumber(entryOf(*answer, "RBATT"))}};
}

void DABatteryComponent::mergeHistoryQueries(core::MutableDictionary& dictionary) const
{
    // The three queries are independent and each may take long: run them at once. Each task writes only its
    // own slot; the slots are read after the group has emptied.
    struct Slots {
        std::array<std::optional<core::Dictionary>, 3> results;
    };
    // Shared ownership lets each task hold the slots by itself, without relying on this method's
    // locals.
    auto slots = std::make_shared<Slots>();
    const std::array<std::function<std::optional<core::Dictionary>()>, 3> queries = {
        [this] { return generateMaxMinAvgCapacity(); },
        [this] { return generateTempuratureData(); },
        [this] { return generateServiceBatteryWarning(); },
    };
    auto group = core::DispatchGroup::create();
    auto queue = core::DispatchQueue::global();
    for (size_t i = 0; i < queries.size(); ++i) {
        // Entering before the task is queued matters: if the task entered by itself, wait() could
        // find the group still empty and return early.
        group->enter();
        queue->async([group, slots, query = queries[i], i] {
            slots->results[i] = query();
            group->leave();
        });
    }
    // The queries capture a bare this, so the method must not return before the last task has
    // left. The calling thread is blocked for as long as the slowest query takes.
    group->wait();
    // Merging happens on the calling thread in slot order, whatever order the tasks ended in. An
    // empty slot adds nothing.
    for (const auto& result : slots->results)
        if (result)
            dictionary.addEntries(*result);
}

void DABatteryComponent::addShutdownLogForSerial(const std::optional<std::string>& serial,
                                                 core::MutableDictionary& dictionary) const
{
    dictionary.set("shutdownLog", DABatteryShutdownLog::entriesForSerial(serial));
}

core::Array DABatteryComponent::_stringToSInt16Array(std::string_view text, std::string_view separator)
{
    return DABatteryShutdownLog::stringToSInt16Array(text, separator);
}

core::Value DABatteryComponent::isBatteryCharging() const
{
    return numberOrNull(DADeviceAnswer::number("BatteryIsCharging"));
}

core::Value DABatteryComponent::batteryLevel() const
{
    auto level = DADeviceAnswer::number("BatteryCurrentCapacity");
    // The level goes out as decimal text, not as a number, and as null when there is no answer or
    // no text for it.
    return stringOrNull(level ? DANumberText::decimalText(*level) : std::nullopt);
}

core::Value DABatteryComponent::isPowerConnected() const
{
    return numberOrNull(DADeviceAnswer::number("ExternalPowerSourceConnected"));
}

core::Value DABatteryComponent::upoCount() const
{
    auto bytes = DAComponentUtil::getRegistryClass("TamberD2255PMU", "PMUBootUPOCounter", std::nullopt);
    if (!bytes)
        return core::Value::null();
    // The bytes are read with the lowest first: 02 01 00 00 gives 258. Fewer than four bytes leave
    // the upper ones 0, and bytes after the fourth are ignored.
    uint32_t value = 0;
    for (size_t i = 0; i < 4 && i < bytes->size(); ++i)
        value |= static_cast<uint32_t>(bytes->bytes()[i]) << (8 * i);
    // The 32 bits are reported as signed, so FF FF FF FF comes out as -1.
    return core::Value(static_cast<int32_t>(value));
}

core::Value DABatteryComponent::fbsn() const
{
    auto node = _chargerNodeProperties();
    const core::Value* id = node ? node->find("battery-factory-id") : nullptr;
    const core::Data* data = id ? id->ifData() : nullptr;
    if (!data)
        return core::Value::null();
    std::string text;
    // Text ends at the first zero byte: 41 42 00 43 gives "AB", and a leading zero gives an empty
    // string. A byte of 0x80 or more before that zero makes the whole result null; bytes after it
    // are not looked at.
    for (uint8_t byte : data->vector()) {
        if (byte == 0)
            return core::Value(text);
        if (byte >= 0x80)
            return core::Value::null();
        text.push_back(static_cast<char>(byte));
    }
    return core::Value::null();   // no terminating zero
}

std::optional<core::MutableDictionary> DABatteryComponent::profile()
{
    // The gauge is read first so that a watch without a power source node returns before the slow
    // history queries start.
    auto gauge = getGasGaugeData();
    if (!gauge)
        return std::nullopt;
    core::MutableDictionary entry(*gauge);
    addRawRaDataToDictionary(entry);
    // This call blocks until all three history queries have answered.
    mergeHistoryQueries(entry);
    addShutdownLogForSerial(serialNumber(), entry);
    entry.set("isBatteryCharging", isBatteryCharging());
    entry.set("currentBatteryLevel", batteryLevel());
    entry.set("isExternalPowerConnected", isPowerConnected());
    entry.set("upoCount", upoCount());
    entry.set("fbsn", fbsn());
    if (auto base = DAComponent::profile())
        entry.addEntries(base->build());
    return entry;
}
