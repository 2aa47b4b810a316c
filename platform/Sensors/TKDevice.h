// platform/Sensors/TKDevice.h
#pragma once
#include <Core/DispatchQueue.h>
#include <Core/Error.h>
#include <Core/Object.h>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string_view>

// The crown's optical sensor as its driver library offers it: one device of one of two generations
// (TKQuellDevice or TKOndriDevice, told apart by class). Every get, set and enable answers YES when done and
// gives an error otherwise. Packets go to the device's delegate on the driver's own serial queue, as bytes
// and a length, and only while their stream is on.
class TKDevice : public core::Object {
public:
    static constexpr const char* kErrorDomain = "com.tamber.kiro";
    enum ErrorCode : int64_t { Refused = 1, BadArgument = 2 };

    // The operations a simulated device can be told to refuse (test seam and the profile's "refuses").
    enum class Operation {
        GetOperatingMode, SetOperatingMode, GetAlgsRate, SetAlgsRate,
        EnableImageDataMode, EnableAlgsReportAlways, EnableAlgsDebugMode,
    };
    static std::optional<Operation> operationNamed(std::string_view name);

    bool getDeviceOperatingMode(uint8_t* mode, core::ErrorPtr* error) const;
    bool setDeviceOperatingMode(uint8_t mode, core::ErrorPtr* error);
    bool enableAlgsDebugMode(bool enable, core::ErrorPtr* error);
    bool isAlgsDebugModeEnabled() const;

    void refuse(Operation operation, bool refused = true);

    // Packets the sensor produced; each kind says which streams run.
    virtual void sendImagePacket(std::span<const uint8_t> packet, std::span<const uint8_t> header) = 0;
    virtual void sendAlgorithmPacket(std::span<const uint8_t> packet, std::span<const uint8_t> header) = 0;
    virtual void sendDebugPacket(std::span<const uint8_t> packet, std::span<const uint8_t> header) = 0;

    std::string description() const override;

protected:
    explicit TKDevice(std::string queueLabel);
    // YES when the operation is allowed; else fills the error.
    bool allowed(Operation operation, core::ErrorPtr* error) const;
    const std::shared_ptr<core::DispatchQueue>& queue() const { return m_queue; }
    virtual const char* kindName() const = 0;

    mutable std::mutex m_mutex;

private:
    std::shared_ptr<core::DispatchQueue> m_queue;
    std::set<Operation> m_refused;
    uint8_t m_operatingMode = 0;
    bool m_debugMode = false;
};
