// platform/Sensors/TEOndriLumarDevice.h
#pragma once
#include <Sensors/TEDevice.h>

// The heart-rate sensor of the Ondri kind: a stream of input summaries, a scan schedule and a digital
// potentiometer source. Operations (for "refuses"): "startInputDataStream", "stopInputDataStream",
// "getScheduleIndex", "setScheduleIndex", "getDigipotSource", "setDigipotSource", "getFeatureReport".
class TEOndriLumarDevice : public TEDevice {
public:
    TEOndriLumarDevice(Configuration configuration, std::shared_ptr<core::RunLoop> runLoop);

    bool startInputDataStream();
    bool stopInputDataStream();
    bool getScheduleIndex(uint8_t* index) const;
    bool setScheduleIndex(uint8_t index);
    bool getDigipotSource(uint8_t* source) const;
    bool setDigipotSource(uint8_t source);

    const char* kindName() const override { return "TEOndriLumarDevice"; }

    // The summary the device sends as its `index`th sample.
    std::vector<uint8_t> summary(uint64_t index) const;

protected:
    void deliverSample(TEInputDelegate& delegate, uint64_t index) override;
};
