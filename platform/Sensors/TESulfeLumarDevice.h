// platform/Sensors/TESulfeLumarDevice.h
#pragma once
#include <Core/Error.h>
#include <Sensors/TEDevice.h>

// The heart-rate sensor of the Sulfe kind: raw packets (401 bytes) while it is in streaming mode (3) with raw
// data on; its hardware statistics. Operations (for "refuses"): "setOperatingMode", "setRawData",
// "getHwStats", "getFeatureReport".
class TESulfeLumarDevice : public TEDevice {
public:
    static constexpr const char* kErrorDomain = "com.tamber.elements";
    static constexpr int kStreamingMode = 3;

    TESulfeLumarDevice(Configuration configuration, std::shared_ptr<core::RunLoop> runLoop);

    bool setOperatingMode(int mode, core::ErrorPtr* error);
    bool setRawData(bool raw, core::ErrorPtr* error);
    bool getHwStats(core::ErrorPtr* error) const;
    int operatingMode() const;

    const char* kindName() const override { return "TESulfeLumarDevice"; }

    std::vector<uint8_t> rawPacket(uint64_t index) const;

protected:
    void deliverSample(TEInputDelegate& delegate, uint64_t index) override;

private:
    bool refused(const char* operation, core::ErrorPtr* error) const;
    void updateStream();
    int m_mode = 0;
    bool m_raw = false;
};
