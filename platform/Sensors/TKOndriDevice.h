// platform/Sensors/TKOndriDevice.h
#pragma once
#include <Sensors/TKDevice.h>
#include <Sensors/TKOndriDeviceDelegate.h>

// The regular watches' optical sensor. Image packets always flow; algorithm packets only while "report
// always" is on; debug packets only in debug mode.
class TKOndriDevice final : public TKDevice {
public:
    static std::shared_ptr<TKOndriDevice> create();
    TKOndriDevice();

    void setDeviceDelegate(std::weak_ptr<TKOndriDeviceDelegate> delegate);
    bool enableAlgsReportAlways(bool enable, core::ErrorPtr* error);
    bool isAlgsReportAlwaysEnabled() const;

    void sendImagePacket(std::span<const uint8_t> packet, std::span<const uint8_t> header) override;
    void sendAlgorithmPacket(std::span<const uint8_t> packet, std::span<const uint8_t> header) override;
    void sendDebugPacket(std::span<const uint8_t> packet, std::span<const uint8_t> header) override;

protected:
    const char* kindName() const override { return "TKOndriDevice"; }

private:
    using Call = void (TKOndriDeviceDelegate::*)(std::span<const uint8_t>, std::span<const uint8_t>);
    void deliver(Call call, std::span<const uint8_t> packet, std::span<const uint8_t> header);

    std::weak_ptr<TKOndriDeviceDelegate> m_delegate;
    bool m_reportAlways = false;
};
