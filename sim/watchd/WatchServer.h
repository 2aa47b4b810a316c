// sim/watchd/WatchServer.h
#pragma once
#include <Core/Error.h>
#include <System/SystemHub.h>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace ipc {
class Connection;
class Listener;
}

namespace watchd {

// The simulated watch's system server: one per watch, listening on its service socket under the watch root
// (private mode). Each client's credentials are read at accept; a client run by another user is refused. Every
// accepted client is a client of one SystemHub, which serves its operations; a client whose connection ends
// (it died, or sent a frame that is too large or does not decode) is dropped with all its registrations, and
// the others go on.
class WatchServer : public std::enable_shared_from_this<WatchServer> {
public:
    static constexpr const char* kDefaultServiceName = "com.tamber.watchd";

    struct Options {
        std::string serviceName = kDefaultServiceName;
        // Test seam: clients running this program are taken for another user's (the refusal path, without
        // a second user on the test machine).
        std::optional<std::string> foreignProgram;
    };

    static std::shared_ptr<WatchServer> create(Options options, core::ErrorPtr* error);
    ~WatchServer();

    void resume();
    void stop();

    const std::shared_ptr<sys::SystemHub>& hub() const { return m_hub; }
    const std::string& socketPath() const;
    size_t clientCount() const { return m_hub->clientCount(); }

    explicit WatchServer(Options options);

private:
    bool accept(const std::shared_ptr<ipc::Connection>& connection);

    Options m_options;
    std::shared_ptr<sys::SystemHub> m_hub;
    std::shared_ptr<ipc::Listener> m_listener;
};

}
