// Diagnostics/Shared/Engine/DADeviceDelegate.h
#pragma once
#include <Core/Value.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class DADevice;

// What a device tells its screen. Calls come on the device's threads (the session's, the extension host's);
// the screen moves its own work to the main queue.
class DADeviceDelegate {
public:
    using Device = std::shared_ptr<DADevice>;
    virtual ~DADeviceDelegate() = default;

    virtual void deviceDidEnroll(const Device& device) = 0;
    virtual void deviceDidIdle(const Device& device) = 0;
    virtual void deviceDidArchive(const Device& device) = 0;
    virtual void deviceDidUpdateProgress(const Device& device, const core::Value& progress) = 0;
    virtual void deviceDidUpdateHistory(const Device& device) = 0;
    virtual void deviceDidShowDeviceIdentifier(const Device& device) = 0;
    virtual void deviceDidHideDeviceIdentifier(const Device& device) = 0;
    virtual void deviceDidSetDeviceIdentifier(const Device& device, const std::string& identifier) = 0;
    // A test with a screen is about to cover the app: call `response` exactly once, YES to launch it.
    virtual void deviceShouldStartFullScreenTestSuiteWithName(const Device& device,
                                                              const std::optional<std::string>& suiteName,
                                                              std::function<void(bool)> response) = 0;
    virtual void deviceDidStartTestSuiteWithName(const Device& device, const std::string& name,
                                                 const std::string& description) = 0;
    virtual void deviceDidCompleteTestSuiteWithName(const Device& device, const std::string& name,
                                                    const std::string& description) = 0;
    virtual void deviceDidCancelTestSuite(const Device& device) = 0;
    virtual void deviceDidShowNetworkRequired(const Device& device) = 0;
    virtual void deviceDidHideNetworkRequired(const Device& device) = 0;
    virtual void deviceDidShowWiFiRequiredForTestSuiteWithName(const Device& device,
                                                               const std::optional<std::string>& suiteName) = 0;
    virtual void deviceDidHideWiFiRequired(const Device& device) = 0;
    // 0: the device could not be profiled (host codes -1000, -1001); 3: any other session error.
    virtual void deviceDidEncounterError(const Device& device, int64_t error) = 0;
};
