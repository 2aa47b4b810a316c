// platform/Sensors/TKQuellDevice.h
#pragma once
#include <Sensors/TKDevice.h>
#include <Sensors/TKQuellDeviceDelegate.h>

// The compact watches' optical sensor. It has an algorithm rate beside its mode. Algorithm packets always
// flow; image packets only in image data mode; debug packets only in debug mode. The header a caller passes
// with a packet is ignored: a Quell packet carries its own.
class TKQuellDevice final : public TKDevice {
public:
    static std::shared_ptr<TKQuellDevice> create();
    TKQuellDevice();

    void setDeviceDelegate(std::weak_ptr<TKQuellDeviceDelegate> delegate);
    bool getAlgsRate(uint8_t* rate, core::ErrorPtr* error) const;
    bool setAlgsRate(uint8_t rate, core::ErrorPtr* error);
    bool enableImageDataMode(bool enable, core::ErrorPtr* error);
    bool isImageDataModeEnabled() const;

    void sendImagePacket(std::span<const uint8_t> packet, std::span<const uint8_t> header) override;
    void sendAlgorithmPacket(std::span<const uint8_t> packet, std::span<const uint8_t> header) override;
    void sendDebugPacket(std::span<const uint8_t> packet, std::span<const uint8_t> header) override;

protected:
    const char* kindName() const override { return "TKQuellDevice"; }

private:
    using Call = void (TKQuellDeviceDelegate::*)(std::span<const uint8_t>);
    void deliver(Call call, std::span<const uint8_t> packet);

    std::weak_ptr<TKQuellDeviceDelegate> m_delegate;
    uint8_t m_algsRate = 0;
    bool m_imageDataMode = false;
};
