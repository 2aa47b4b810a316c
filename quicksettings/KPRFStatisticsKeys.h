// quicksettings/KPRFStatisticsKeys.h
#pragma once

// Distributions the glance pushes to the statistics library.
inline constexpr const char* TY_KEY_PRESENT_CELLHUB_FROM_QD = "com.tamber.Quickdeck.CellhubPresentFromQuickdeck";
inline constexpr const char* TY_KEY_AIRPLANE_MODE_BUTTON_PRESSED = "com.tamber.Quickdeck.AirplaneModeButtonPressed";
inline constexpr const char* TY_KEY_MUTE_BUTTON_PRESSED = "com.tamber.Quickdeck.MuteButtonPressed";
inline constexpr const char* TY_KEY_PRESENT_THEATER_MODE_FROM_QD = "com.tamber.Quickdeck.TheaterModePresentFromQuickdeck";
inline constexpr const char* TY_KEY_DND_BUTTON_PRESSED = "com.tamber.Quickdeck.DNDButtonPressed";
inline constexpr const char* TY_KEY_PINGMY_BUTTON_PRESSED = "com.tamber.Quickdeck.PingMyButtonPressed";
inline constexpr const char* TY_KEY_PRESENT_WATERLOCK_FROM_QD = "com.tamber.waterlock.WaterlockPresentFromQuickdeck";
inline constexpr const char* TY_KEY_LOCK_BUTTON_PRESSED = "com.tamber.Quickdeck.LockButtonPressed";
inline constexpr const char* TY_KEY_PRESENT_BEAMORA_FROM_QD = "com.tamber.Quickdeck.BeamoraPresentFromQuickdeck";
inline constexpr const char* TY_KEY_THEATER_MODE_ENABLED = "com.tamber.Quickdeck.TheaterModeEnabled";

// Posted with no object on the shell process's default in-process center when the battery button is pressed;
// the battery alert provider observes it.
inline constexpr const char* KPRFCellhubLaunchNotification = "KPRFCellhubLaunchNotification";
