// platform/System/HubClient.h
#pragma once
#include <Core/Value.h>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

namespace sys {

// Who a client of the system hub is, as the kernel told it (in-process: this process).
struct ClientCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
    std::string program;
};

// The hub's way back to one client: deliveries it pushes and questions it asks (a button offer).
class HubClient {
public:
    virtual ~HubClient() = default;
    virtual void push(const std::string& operation, core::Array arguments) = 0;
    // `answer` runs once: with the client's reply, or absent when none can come (the client is gone).
    virtual void ask(const std::string& operation, core::Array arguments,
                     std::function<void(std::optional<core::Array>)> answer) = 0;
};

}
