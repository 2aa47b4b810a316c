// platform/Sensors/TEOndriTalvexDevice.h
#pragma once
#include <Sensors/TEDevice.h>

// A sensor-elements device of the Talvex kind: no heart-rate stream of its own.
class TEOndriTalvexDevice : public TEDevice {
public:
    TEOndriTalvexDevice(Configuration configuration, std::shared_ptr<core::RunLoop> runLoop)
        : TEDevice(std::move(configuration), std::move(runLoop)) {}
    const char* kindName() const override { return "TEOndriTalvexDevice"; }

protected:
    void deliverSample(TEInputDelegate&, uint64_t) override {}
};
