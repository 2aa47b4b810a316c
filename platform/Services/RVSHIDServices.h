// platform/Services/RVSHIDServices.h
#pragma once
#include <cstdint>

// The event server's interface orientation of the device: whether it follows the device (unlocked) and which
// way up the interface is (1 upright, 2 upside down, 3 and 4 the landscape sides).
void RVSHIDServicesUnlockOrientation();
void RVSHIDServicesSetDeviceInterfaceOrientation(int64_t orientation);
bool RVSHIDServicesIsOrientationLocked();
int64_t RVSHIDServicesDeviceInterfaceOrientation();
void RVSHIDServicesResetForTesting();   // locked, upright
