// Testery/Common/testing/DAHeartRateWatch.h
#pragma once
#include <Sensors/SimulatedHeartRate.h>
#include <functional>
#include <memory>

// A watch whose heart-rate sensor is as the test sets it up (an Ondri device that appears after 0.2 s and
// samples 25 times a second, unless changed); the profile's sensor is back afterwards.
struct DAHeartRateWatch {
    using Kind = sensors::SimulatedHeartRate::Kind;
    explicit DAHeartRateWatch(Kind kind, const std::function<void(sensors::SimulatedHeartRate::Configuration&)>& change = {})
    {
        sensors::SimulatedHeartRate::Configuration c;
        c.kind = kind;
        if (change)
            change(c);
        sensor = sensors::SimulatedHeartRate::create(c);
        sensors::SimulatedHeartRate::setShared(sensor);
    }
    ~DAHeartRateWatch() { sensors::SimulatedHeartRate::setShared(nullptr); }
    std::shared_ptr<sensors::SimulatedHeartRate> sensor;
};
