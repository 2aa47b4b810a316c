/*
 * Finds a registry service and turns one of its properties into bytes. getRegistryClass builds the
 * matching dictionary and leaves the rest to getMatchingDict, which searches, reads and converts
 * in turn. Each failing step logs its own message and returns none, so the log alone tells the
 * failures apart.
 */
#include <Diagnostics/Shared/Components/DAComponentUtil.h>

#include <Diagnostics/Shared/Components/DAComponentLog.h>
#include <Hardware/DeviceRegistry.h>
#include <cstdint>
#include <vector>

std::optional<core::Data> DAComponentUtil::getRegistryClass(const std::string& className,
                                                            const std::string& property,
                                                            const std::optional<std::string>& optionalKey)
{
    return getMatchingDict(hw::DeviceRegistry::matchingForClass(className), property, optionalKey);
}

std::optional<core::Data> DAComponentUtil::getMatchingDict(const std::optional<core::Dictionary>& matching,
                                                           const std::string& property,
                                                           const std::optional<std::string>& optionalKey)
{
    auto log = DAComponentLog();
    if (!matching) {
        log.error("Class/name not found");
        return std::nullopt;
    }
    // Works on a copy, so the name added below does not reach the caller's dictionary.
    core::MutableDictionary criteria(*matching);
    if (optionalKey)
        criteria.set("NameMatch", core::Array{*optionalKey});

    auto service = hw::DeviceRegistry::shared()->matchingService(criteria.build());
    if (!service) {
        log.error("IO service not found");
        return std::nullopt;
    }
    auto value = service->property(property);
    if (!value) {
        log.error("registry entry does not exist");
        return std::nullopt;
    }

    using Kind = hw::RegistryValue::Kind;
    switch (value->kind()) {
    case Kind::Data:
        return core::Data(value->ifData()->vector());
    case Kind::String:
        return core::Data::fromString(*value->ifString());
    case Kind::Boolean: {
        const uint8_t byte = value->ifBoolean().value_or(false) ? 1 : 0;
        return core::Data(&byte, 1);
    }
    case Kind::Integer: {
        // Keeps the low 32 bits whatever the stored width, so larger values lose their upper part.
        // For example, -2 becomes 0xFFFFFFFE and is written as FE FF FF FF. The shifts give this
        // order on any host.
        const auto v = static_cast<uint32_t>(value->ifInteger().value_or(0));
        const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                                  static_cast<uint8_t>(v >> 24)};
        return core::Data(bytes, 4);
    }
    default:
        log.error("Unsupported type from registry");
        return std::nullopt;
    }
}
