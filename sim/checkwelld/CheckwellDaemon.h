// sim/checkwelld/CheckwellDaemon.h
#pragma once
#include <Connection/Connection.h>
#include <Connection/Listener.h>
#include <Core/Error.h>
#include <Core/Value.h>
#include <memory>
#include <mutex>
#include <vector>

// The stand-in daemon. On "com.tamber.checkwelld" it takes the app's "deviceState" messages, keeps every
// record it received (the last one also as JSON in "/var/db/checkwelld/state.json") and can send the app
// "endDevice", "idleDevice", "requestDeviceState" or any other name.
//
// Tests and the command line drive it through "com.tamber.checkwelld.control":
//   "state"    -> [the last record as JSON, or null]
//   "states"   -> [every record received, in order]
//   "send" [name, expectsResponse, mode] -> mode "wait": [true, replyName, replyData] once the app answered;
//                 "log": [true] at once, the answer (if any) goes to "replies"; "none": no reply callback
//                 at all; [false, why] without a connected app
//   "replies"  -> [every answer logged: {message, replyName, replyData}]
//   "clients"  -> [number of connected apps]
class CheckwellDaemon : public std::enable_shared_from_this<CheckwellDaemon> {
public:
    static constexpr const char* kControlServiceName = "com.tamber.checkwelld.control";
    static constexpr const char* kStateFile = "/var/db/checkwelld/state.json";

    static std::shared_ptr<CheckwellDaemon> create(ipc::PeerRequirement clientRequirement, core::ErrorPtr* error);
    void resume();
    void stop();

    // The calls of the app's service and of the control service; public so that they can be driven without
    // sockets (a call from the app takes no connection of its own).
    void handleApp(const std::string& operation, const core::Array& arguments, ipc::Connection::Reply reply);
    void handleControl(const std::string& operation, const core::Array& arguments, ipc::Connection::Reply reply);

private:
    using ConnectionList = std::vector<std::shared_ptr<ipc::Connection>> CheckwellDaemon::*;
    using Handler = void (CheckwellDaemon::*)(const std::string&, const core::Array&, ipc::Connection::Reply);

    // Routes the connection's messages to `handler` and keeps it in `list` until it is invalidated.
    void track(const std::shared_ptr<ipc::Connection>& connection, ConnectionList list, Handler handler);
    bool acceptApp(const std::shared_ptr<ipc::Connection>& connection);
    bool acceptControl(const std::shared_ptr<ipc::Connection>& connection);
    void sendToApp(const core::Array& arguments, ipc::Connection::Reply reply);
    std::shared_ptr<ipc::Connection> currentApp();

    std::shared_ptr<ipc::Listener> m_appListener;
    std::shared_ptr<ipc::Listener> m_controlListener;
    std::mutex m_mutex;
    std::vector<std::shared_ptr<ipc::Connection>> m_apps;
    std::vector<std::shared_ptr<ipc::Connection>> m_controls;
    std::vector<core::Value> m_states;
    std::vector<core::Value> m_replies;
};
