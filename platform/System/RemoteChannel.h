// platform/System/RemoteChannel.h
#pragma once
#include <Core/DispatchQueue.h>
#include <System/SystemChannel.h>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace ipc {
class Connection;
}

namespace sys {

// The channel to the watch's system server: a connection to its service socket, whose peer must be the
// server program run by our own user. Deliveries are taken where they are read (the connection's quick
// handling): quick ones run there, the others are handed to a serial queue of their own, in order. When the
// server goes away (or refuses us) the channel says so once in the log, and every later call fails at once.
class RemoteChannel : public SystemChannel, public std::enable_shared_from_this<RemoteChannel> {
public:
    static constexpr const char* kServerProgram = "watchd";

    static std::shared_ptr<RemoteChannel> connect(const std::string& serviceName);

    bool isRemote() const override { return true; }
    bool isConnected() const override;
    core::ErrorPtr lastError() const override;
    bool send(const std::string& operation, core::Array arguments) override;
    void request(const std::string& operation, core::Array arguments, Response response, Answering answering) override;
    // On the main thread (under the system clock) the answer is read by the waiting thread itself when it comes
    // while it waits: no second thread is woken to read it and then to wake this one.
    std::optional<core::Array> requestAndWait(const std::string& operation, core::Array arguments) override;
    bool isDeliveryThread() const override;
    void close() override;

    explicit RemoteChannel(std::string serviceName);

private:
    void open();
    void lost(core::ErrorPtr error);

    std::string m_serviceName;
    std::shared_ptr<ipc::Connection> m_connection;
    std::shared_ptr<core::DispatchQueue> m_deliveries;
    mutable std::mutex m_mutex;
    core::ErrorPtr m_error;
};

}
