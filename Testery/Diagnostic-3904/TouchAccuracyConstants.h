// Testery/Diagnostic-3904/TouchAccuracyConstants.h
#pragma once

// The touch accuracy test's parameter keys.
inline constexpr const char* kDABlockWidth = "blockWidth";
inline constexpr const char* kDABlockHeight = "blockHeight";
inline constexpr const char* kDAPositions = "positions";
// The key is plain "noInputTimeout", as in the touch response test; the longer constant name keeps
// the two apart.
inline constexpr const char* kDANoInputTimeoutTouchAccuracy = "noInputTimeout";
inline constexpr const char* kDAPartialInputTimeout = "partialInputTimeout";
inline constexpr const char* kDAConnectedToPowerRequiredTouchAccuracy = "connectedToPowerRequired";
// Looked up in each dictionary of the positions list, not among the top-level parameters.
inline constexpr const char* kDAxPositionTouchAccuracy = "xPos";
inline constexpr const char* kDAyPositionTouchAccuracy = "yPos";
