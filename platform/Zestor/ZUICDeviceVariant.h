// platform/Zestor/ZUICDeviceVariant.h
#pragma once
#include <cstdint>

// The size variant of the current device that layouts choose by: 0 for the compact watch, any other value
// for the regular one. It comes from the device profile (hw::DeviceIdentity); a watch without one is regular.
int64_t zuic_deviceVariant();

// Sizes the main screen for the current device when a test or the profile has not: the profile's display
// geometry when it names one, otherwise the compact or regular watch's screen by the variant.
void zuic_configureMainScreen();
