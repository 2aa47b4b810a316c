// platform/Connection/Listener.h
#pragma once
#include <Connection/Connection.h>
#include <Connection/PeerCredentials.h>
#include <Core/Error.h>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace ipc {

// The service side: listens on the service's socket under the watch root and hands each new client, once its
// credentials pass the requirement, to the new-connection handler (which sets it up and resumes it, or answers
// NO to refuse it). A client that fails the requirement is closed at once.
class Listener : public std::enable_shared_from_this<Listener> {
public:
    using NewConnectionHandler = std::function<bool(std::shared_ptr<Connection>)>;

    // Binds the socket (replacing a stale one) or answers none with *error set.
    static std::shared_ptr<Listener> create(const std::string& serviceName, PeerRequirement clientRequirement,
                                            core::ErrorPtr* error);
    ~Listener();

    void setNewConnectionHandler(NewConnectionHandler handler);
    void resume();       // starts accepting
    void invalidate();   // stops accepting and removes the socket file

    const std::string& socketPath() const { return m_path; }

    Listener(std::string serviceName, std::string path, int fd, PeerRequirement requirement);

private:
    void acceptLoop();

    std::string m_serviceName;
    std::string m_path;
    int m_fd;
    PeerRequirement m_requirement;
    std::mutex m_mutex;
    NewConnectionHandler m_handler;
    bool m_resumed = false;
    std::atomic<bool> m_invalid{false};
};

}
