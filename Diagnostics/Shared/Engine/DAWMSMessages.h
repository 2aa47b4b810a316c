// Diagnostics/Shared/Engine/DAWMSMessages.h
#pragma once

// The daemon link: the service, its two operations and the message names they carry.
inline constexpr char DAWMSServiceName[] = "com.tamber.checkwelld";
inline constexpr char DAWMSDaemonProgram[] = "checkwelld";   // the program the app expects behind the service

// App to daemon: name, data or null, expectsResponse; the reply carries success, a reply name and reply data.
inline constexpr char DAWMSMessageSendingOperation[] = "sendMessage:data:expectsResponse:response:";
// Daemon to app: name, data or null, expectsResponse; the reply carries a reply name and reply data.
inline constexpr char DAWMSMessageReceivingOperation[] = "receiveMessage:data:expectsResponse:response:";

inline constexpr char DAWMSMessageDeviceState[] = "deviceState";
inline constexpr char DAWMSMessageEndDevice[] = "endDevice";
inline constexpr char DAWMSMessageIdleDevice[] = "idleDevice";
inline constexpr char DAWMSMessageRequestDeviceState[] = "requestDeviceState";
inline constexpr char DAWMSMessageMessageReceived[] = "messageReceived";
inline constexpr char DAWMSMessageUnknownMessage[] = "unknownMessage";
inline constexpr char DAWMSMessageWakeDevice[] = "wakeDevice";
inline constexpr char DAWMSMessageDeviceIsAwake[] = "deviceIsAwake";
inline constexpr char DAWMSMessageDeviceIsLocked[] = "deviceIsLocked";
