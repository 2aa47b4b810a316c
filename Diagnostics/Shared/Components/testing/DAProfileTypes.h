// Diagnostics/Shared/Components/testing/DAProfileTypes.h
#pragma once
#include <Core/Value.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The (type, identifier) pairs of a profile answer, in order, and those of every component of watch-regular.
namespace daprofiletypes {

using Pair = std::pair<std::string, std::optional<std::string>>;

// Reduces each profile entry to its type and identifier so that whole profiles can be compared in
// one step. Each entry must be a dictionary with a "type", as neither is checked.
inline std::vector<Pair> typesOf(const core::Array& profile)
{
    std::vector<Pair> pairs;
    for (const auto& entry : profile) {
        const core::Dictionary& d = *entry.ifDictionary();
        auto id = d.get("identifier");
        // A missing identifier becomes an empty optional, which keeps plain "Audio" distinct from
        // "Audio" with "Codec".
        pairs.emplace_back(d.get("type")->stringValue(), id ? std::optional<std::string>(id->stringValue()) : std::nullopt);
    }
    return pairs;
}

// The order counts when this is compared with the result of typesOf. The type alone is not unique:
// "Audio" stands here three times and "Button" twice, told apart by identifier.
inline const std::vector<Pair> kAllComponents = {
    {"Audio", "Codec"},   {"Audio", std::nullopt},    {"Bluetooth", std::nullopt}, {"System", std::nullopt},
    {"MLB", std::nullopt}, {"WiFi", std::nullopt},    {"Storage", std::nullopt},   {"Display", std::nullopt},
    {"Sensor", "Temperature"}, {"Button", "Rotack"}, {"Button", "Side"},         {"Rotack", std::nullopt},
    {"HeartRateSensor", std::nullopt}, {"MultiTouch", std::nullopt}, {"Battery", std::nullopt},
    {"Gyro", std::nullopt}, {"Fennick", std::nullopt}, {"Compass", std::nullopt}, {"Accelerometer", std::nullopt},
    {"ALS", std::nullopt}, {"Pressel", std::nullopt}, {"Audio", "HapticEngine"},
};

}
