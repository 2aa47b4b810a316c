// quicksettings/KPRFQuickdeckKeys.h
#pragma once

// Stored settings of the glance: keys, their domains and the system-wide names posted after a write. Names are
// fixed texts, never built from the keys (one stored key keeps an old spelling its name does not).
inline constexpr const char* KPRFTheaterModeDomain = "com.tamber.Quickdeck";
inline constexpr const char* KPRFTheaterModeEnabledKey = "kTheaterModeSetting";
inline constexpr const char* KPRFTheaterModeEnabledNotification = "com.tamber.Quickdeck.kTheaterModeSetting";

inline constexpr const char* KPRFActivateWristDisabledDomain = "com.tamber.Merrow";
inline constexpr const char* KPRFActivateWristDisabledKey = "kDisallowWakeGestureSetting";
inline constexpr const char* KPRFActivateWristDisabledNotification = "com.tamber.Merrow.kDisallowWakeGestureSetting";

inline constexpr const char* KPRFSilentModePreviousStateKey = "kSilentModePreviousState";
inline constexpr const char* KPRFSilentModePreviousStateNotification = "com.tamber.Quickdeck.kSilentModePreviousState";

inline constexpr const char* KPRFWakeOnRaisePreviousStateKey = "kWristRaisePrevousState";
inline constexpr const char* KPRFWakeOnRaisePreviousStateNotification = "com.tamber.Quickdeck.kWristRaisePreviousState";

inline constexpr const char* KPRFSilentModeUpdatedKey = "kSilentModeChanged";
inline constexpr const char* KPRFSilentModeUpdatedNotification = "com.tamber.Quickdeck.kSilentModeChanged";

inline constexpr const char* KPRFWakeOnRaiseUpdatedKey = "kWakeOnRaiseChanged";
inline constexpr const char* KPRFWakeOnRaiseUpdatedNotification = "com.tamber.Quickdeck.kWakeOnRaiseChanged";

inline constexpr const char* KPRFTheaterModeConfirmationDialogSeenKey = "kKPRFTheaterModeConfirmationDialogSeen";
inline constexpr const char* KPRFTheaterModeConfirmationDialogSeenChanged = "kKPRFTheaterModeConfirmationDialogSeenChanged";

// In-process notifications of the theater model (object: the model).
inline constexpr const char* KPRFTheaterModeDidTurnOn = "KPRFTheaterModeDidTurnOn";
inline constexpr const char* KPRFTheaterModeDidTurnOff = "KPRFTheaterModeDidTurnOff";

// The ringer: state 0 silent, any other value ringing (1 is written for ringing).
inline constexpr const char* KPRFRingerStateNotification = "com.tamber.lobbor.ringerstate";
