// platform/System/SystemProtocol.h
#pragma once

// The operations between a process and the system server. A client sends requests (some answered); the server
// pushes deliveries and asks button offers. Arguments are arrays of values, in the order given here.
namespace sys::op {

// Client to server.
inline constexpr const char* kNotifyRegister = "notify.register";         // [token, name]
inline constexpr const char* kNotifyCancel = "notify.cancel";             // [token]
inline constexpr const char* kNotifyPost = "notify.post";                 // [name]
inline constexpr const char* kNotifySetState = "notify.setState";         // [name, state]
inline constexpr const char* kNotifyGetState = "notify.getState";         // [name] -> [state]
inline constexpr const char* kDistributedObserve = "distributed.observe"; // [observer, name, object or null]
inline constexpr const char* kDistributedRemove = "distributed.remove";   // [observer]
inline constexpr const char* kDistributedPost = "distributed.post";       // [name, object, userInfo]
inline constexpr const char* kButtonsAdd = "buttons.add";                 // [token, priority]
inline constexpr const char* kButtonsRemove = "buttons.remove";           // [token]
inline constexpr const char* kButtonsPress = "buttons.press";             // [button, event] -> [consumed]
inline constexpr const char* kButtonsSwitch = "buttons.switch";           // [] -> [position or null]
inline constexpr const char* kWindowVisible = "window.visible";           // [window]
inline constexpr const char* kWindowHidden = "window.hidden";             // [window]
inline constexpr const char* kWindowFront = "window.front";               // [] -> [front pid or null, caller is front]
inline constexpr const char* kDisplaySet = "display.set";                 // [key, value]
inline constexpr const char* kDisplayGet = "display.get";                 // [] -> [state dictionary]
inline constexpr const char* kDisplayAssert = "display.assert";           // [id, reason, preventsOff, preventsGestures]
inline constexpr const char* kDisplayRelease = "display.release";         // [id]
inline constexpr const char* kWearerDeliver = "wearer.deliver";           // [action, fields] -> [processes reached]
inline constexpr const char* kWearerLasting = "wearer.lasting";           // [action] -> [[fields, ...]] (LastingSteps)

// Server to client.
inline constexpr const char* kNotifyDeliver = "notify.deliver";           // [token, name, pid, uid, state]
inline constexpr const char* kDistributedDeliver = "distributed.deliver"; // [observer, name, object, userInfo, pid, uid]
inline constexpr const char* kButtonsOffer = "buttons.offer";             // [token, button, event] -> [consumed]
inline constexpr const char* kWearerStep = "wearer.step";                 // [action, fields]

}
