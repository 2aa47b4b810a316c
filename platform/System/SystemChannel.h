// platform/System/SystemChannel.h
#pragma once
#include <Core/Error.h>
#include <Core/Value.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace sys {

// This process's way to what the watch's processes share: the system server named by ORRIN_WATCHD (a
// RemoteChannel), or, when it is not set, a hub of its own (a LocalChannel). The services of this library
// send the operations of SystemProtocol.h through it and take the server's deliveries from it.
//
// Deliveries (pushes) reach the handler set for their operation, one at a time in the order they came, never
// on the thread that reads the server's socket (but quick ones, see setPushHandler), so a handler may make
// requests. With the server gone, requests answer absent at once and `lastError` says why.
class SystemChannel {
public:
    static constexpr const char* kEnvironmentName = "ORRIN_WATCHD";
    static constexpr double kRequestTimeout = 5.0;

    // Answers a delivery that asks (a button offer); empty for one that does not.
    using Answer = std::function<void(core::Array)>;
    using PushHandler = std::function<void(const core::Array& arguments, const Answer& answer)>;
    using Response = std::function<void(std::optional<core::Array>)>;
    // Where a server's answer runs: on a thread of the channel's own, or (`Quick`, for a response that never
    // blocks: it signals a waiter or hands the answer to a queue) straight on the thread that read it.
    enum class Answering { Queued, Quick };

    static std::shared_ptr<SystemChannel> shared();
    static void setShared(std::shared_ptr<SystemChannel> channel);   // test seam; empty = made again on next use

    virtual ~SystemChannel() = default;
    virtual bool isRemote() const = 0;
    virtual bool isConnected() const = 0;
    virtual core::ErrorPtr lastError() const = 0;

    // Fire and forget; answers NO when the server cannot be reached.
    virtual bool send(const std::string& operation, core::Array arguments) = 0;
    // The answer comes once, on another thread for a server (absent when none can come).
    virtual void request(const std::string& operation, core::Array arguments, Response response,
                         Answering answering) = 0;
    // Waits for the answer, at most kRequestTimeout seconds.
    virtual std::optional<core::Array> requestAndWait(const std::string& operation, core::Array arguments);
    // Sends and waits until the server has taken it (registrations, which must be in force when the call
    // returns); answers NO when it cannot be reached.
    bool sendAndWait(const std::string& operation, core::Array arguments)
    {
        return requestAndWait(operation, std::move(arguments)).has_value();
    }

    // One per operation; empty removes. A `quick` handler only hands the delivery on (to a queue of its own) and
    // never blocks nor waits for the server: it may run straight on the thread that read it, saving a hop.
    void setPushHandler(const std::string& operation, PushHandler handler, bool quick = false);
    bool isQuick(const std::string& operation);
    // The calling thread runs a delivery of this channel (waiting there for the server would block the next one).
    virtual bool isDeliveryThread() const { return false; }
    // Leaves the server on purpose (a client done with it before the server stops): later calls fail at once,
    // and the server's going away is not reported as a loss.
    virtual void close() {}

protected:
    void receive(const std::string& operation, const core::Array& arguments, const Answer& answer);

private:
    std::mutex m_handlersMutex;
    std::map<std::string, std::shared_ptr<const PushHandler>> m_handlers;
    std::set<std::string> m_quick;
};

}
