// platform/WristPreferences/WPLogHandles.h
#pragma once
#include <Core/Log.h>

// The framework's log handles: one per small category number, under the framework's own subsystem. The glance
// logs to category 1, the battery alert to category 2.
inline constexpr const char* kWPLogSubsystem = "com.tamber.WristPreferences";
core::Log WPLogHandleForCategory(int category);
