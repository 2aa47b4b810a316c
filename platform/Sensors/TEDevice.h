// platform/Sensors/TEDevice.h
#pragma once
#include <Core/Object.h>
#include <Core/RunLoop.h>
#include <Core/Timer.h>
#include <Sensors/TEInputDelegate.h>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// One heart-rate sensor device of the sensor-elements library. Its kind is its class (TEOndriLumarDevice,
// TESulfeLumarDevice, TEOndriDravikDevice, TEOndriTalvexDevice). While its stream runs it hands samples to
// its input delegate at its rate, on the run loop it was made for. Any operation can be made to fail
// (`refuse`, the profile's "refuses").
class TEDevice : public core::Object {
public:
    struct Configuration {
        double rate = 25;                   // samples per second
        uint8_t scheduleIndex = 4;
        uint8_t digipotSource = 0;
        std::vector<uint8_t> criticalErrors = std::vector<uint8_t>(21, 0);   // feature report 160
        std::set<std::string> refuses;      // operation names
        bool streams = true;                // false: a started stream delivers nothing
    };

    ~TEDevice() override;

    void setInputDelegate(std::weak_ptr<TEInputDelegate> delegate);
    // Copies the feature report into `buffer` (resized to the report or cut to its size); 0 on success.
    int getFeatureReport(uint8_t reportID, std::vector<uint8_t>& buffer);

    void refuse(const std::string& operation, bool refused = true);
    bool isStreaming() const;
    std::string description() const override;
    virtual const char* kindName() const = 0;

protected:
    TEDevice(Configuration configuration, std::shared_ptr<core::RunLoop> runLoop);
    bool allowed(const std::string& operation) const;
    void startStream();
    void stopStream();
    std::shared_ptr<TEInputDelegate> delegate() const;
    // One sample of the stream, on the device's run loop.
    virtual void deliverSample(TEInputDelegate& delegate, uint64_t index) = 0;

    mutable std::mutex m_mutex;
    Configuration m_configuration;

private:
    std::shared_ptr<core::RunLoop> m_runLoop;
    std::weak_ptr<TEInputDelegate> m_delegate;
    std::shared_ptr<core::Timer> m_timer;
    uint64_t m_samples = 0;
};
