// Testery/Diagnostic-4154/ComponentOrientationSpecification.h
#pragma once
#include <Core/Object.h>

// The orientation names of the test's inputs.
inline constexpr const char* kDAPortrait = "portrait";
inline constexpr const char* kDAPortraitUpsideDown = "portraitUpsideDown";
inline constexpr const char* kDALandscapeLeft = "landscapeLeft";
inline constexpr const char* kDALandscapeRight = "landscapeRight";
inline constexpr const char* kDAFaceUp = "faceUp";
inline constexpr const char* kDAFaceDown = "faceDown";
inline constexpr const char* kDAOrientationsParameter = "orientations";

// The bounds and thresholds of one orientation for the tested sensor: the accepted range of each axis's
// average (g for the accelerometer, rad/s for the gyroscope) and how close to level (degrees) the watch must be.
class ComponentOrientationSpecification : public core::Object {
public:
    float lowerBoundOffsetThresholdX = 0;
    float upperBoundOffsetThresholdX = 0;
    float lowerBoundOffsetThresholdY = 0;
    float upperBoundOffsetThresholdY = 0;
    float lowerBoundOffsetThresholdZ = 0;
    float upperBoundOffsetThresholdZ = 0;
    float zeroRangeThreshold = 0;
    float degreesShiftRangeThreshold = 0;
};
