// platform/System/LocalChannel.h
#pragma once
#include <System/SystemChannel.h>
#include <System/SystemHub.h>
#include <memory>

namespace sys {

// The channel of a process without a system server: a hub of its own with this process as its one client.
// Requests are answered and deliveries made on the calling thread, before the call returns.
class LocalChannel : public SystemChannel, public std::enable_shared_from_this<LocalChannel> {
public:
    static std::shared_ptr<LocalChannel> create();
    // A client of an existing hub inside this process (the system server's own users).
    static std::shared_ptr<LocalChannel> create(std::shared_ptr<SystemHub> hub, ClientCredentials credentials);
    ~LocalChannel() override;

    bool isRemote() const override { return false; }
    bool isConnected() const override { return true; }
    core::ErrorPtr lastError() const override { return nullptr; }
    bool send(const std::string& operation, core::Array arguments) override;
    void request(const std::string& operation, core::Array arguments, Response response, Answering) override;

    const std::shared_ptr<SystemHub>& hub() const { return m_hub; }

private:
    class Self;
    std::shared_ptr<SystemHub> m_hub;
    SystemHub::ClientID m_id = 0;
};

}
