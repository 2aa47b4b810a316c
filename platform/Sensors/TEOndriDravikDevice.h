// platform/Sensors/TEOndriDravikDevice.h
#pragma once
#include <Sensors/TEDevice.h>

// A sensor-elements device of the Dravik kind: no heart-rate stream of its own.
class TEOndriDravikDevice : public TEDevice {
public:
    TEOndriDravikDevice(Configuration configuration, std::shared_ptr<core::RunLoop> runLoop)
        : TEDevice(std::move(configuration), std::move(runLoop)) {}
    const char* kindName() const override { return "TEOndriDravikDevice"; }

protected:
    void deliverSample(TEInputDelegate&, uint64_t) override {}
};
