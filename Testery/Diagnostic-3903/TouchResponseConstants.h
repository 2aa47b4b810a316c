// Testery/Diagnostic-3903/TouchResponseConstants.h
#pragma once

// The touch response test's parameter keys and the keys of a touch map's region.
inline constexpr const char* kDATouchMap = "touchMap";
inline constexpr const char* kDABlockColor = "blockColor";
inline constexpr const char* kDANoInputTimeoutTouchResponse = "noInputTimeout";
inline constexpr const char* kDATimeoutSeconds = "timeoutSeconds";
inline constexpr const char* kDAConnectedToPowerRequiredTouchResponse = "connectedToPowerRequired";
inline constexpr const char* kDAxPositionTouchResponse = "xPos";
inline constexpr const char* kDAyPositionTouchResponse = "yPos";
inline constexpr const char* kDAWidthTouchResponse = "width";
inline constexpr const char* kDAHeightTouchResponse = "height";
