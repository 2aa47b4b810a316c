// Testery/Diagnostic-4154/InteractiveAccelerometerInputs.h
#pragma once
#include <Core/Value.h>
#include <Testery/Diagnostic-4154/ComponentOrientationSpecification.h>
#include <Vexkit/VKDiagnosticInputs.h>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The orientation test's inputs, validated in the order predicates, specifications, parameters (each relies
// on the one before). Predicate "type": "Accelerometer" or "Gyro". Specifications: "orientations" (name to
// {"accelerometer" | "gyroscope": the eight bounds}), "outputDataRate" (1 to 10000 microseconds),
// "secondsToRunOrientation" (0 to 3600). Parameters: "orientations" (1 to 100 specified names, in test order),
// "notStationaryTimeout" and "holdStationaryTimeout" (0 to 3600 seconds). Every input is required.
class InteractiveAccelerometerInputs : public VKDiagnosticInputs {
public:
    bool validateAndInitializePredicates(const core::Dictionary& predicates) override;
    bool validateAndInitializeSpecifications(const core::Dictionary& specifications) override;
    bool validateAndInitializeParameters(const core::Dictionary& parameters) override;

    uint32_t componentSensor = 0;   // 0 accelerometer, 1 gyroscope
    float boundOffsetMin = 0;
    float boundOffsetMax = 0;
    std::vector<std::string> orientationsParameter;
    double notStationaryTimeout = 0;
    double holdStationaryTimeout = 0;
    float zeroRange = 0;
    float degreesShiftRange = 0;
    std::map<std::string, std::shared_ptr<ComponentOrientationSpecification>> componentOrientationSpecifications;
    int32_t outputDataRate = 0;
    float secondsToRunOrientation = 0;
    core::Dictionary predicates;
    core::Dictionary specifications;
    core::Dictionary parameters;
};
