// platform/Merrow/MRLSWristDetection.h
#pragma once

// System-wide notification the shell posts when wrist detection is turned on or off.
inline constexpr const char* kMRLSWristDetectionDisabledChangedNotification =
    "com.tamber.Merrow.wristDetectionDisabledChanged";
// Where the setting lives: the preference "DisableWristDetection" of "com.tamber.Merrow".
inline constexpr const char* MRLDisableWristDetectionDomain = "com.tamber.Merrow";
inline constexpr const char* MRLDisableWristDetection = "DisableWristDetection";
inline constexpr const char* kMRLDisableWristDetectionDomain = MRLDisableWristDetectionDomain;
inline constexpr const char* kMRLDisableWristDetection = MRLDisableWristDetection;
