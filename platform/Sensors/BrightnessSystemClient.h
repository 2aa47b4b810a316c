// platform/Sensors/BrightnessSystemClient.h
#pragma once
#include <Core/Value.h>
#include <Sensors/AdaptationClient.h>
#include <Sensors/BlueLightClient.h>
#include <memory>
#include <optional>
#include <string>

// A client of the display's brightness service: its properties by key. "DisplayBrightnessFactor" (a number,
// 0 to 1) is the display state's brightness, which every process of the watch shares through the system server.
class BrightnessSystemClient {
public:
    static constexpr const char* kDisplayBrightnessFactorKey = "DisplayBrightnessFactor";

    static std::shared_ptr<BrightnessSystemClient> create();

    // The property's value, or absent for a key the service does not have (or when it gives no factor).
    std::optional<core::Value> copyPropertyForKey(const std::string& key) const;
    // NO for an unknown key or a value that is not a number.
    bool setPropertyForKey(const core::Value& value, const std::string& key);

    // The display's blue-light reduction and colour adaptation, watch-wide.
    std::shared_ptr<BlueLightClient> blueLightClient() const;
    std::shared_ptr<AdaptationClient> adaptationClient() const;

    // Test seam: a service that has no brightness factor to give (it still takes one).
    static void setFactorReadable(bool readable);
};
