// platform/TST/TSTSession.h
#pragma once
#include <Connection/Connection.h>
#include <Core/Error.h>
#include <Core/Value.h>
#include <TST/TSTSessionDelegate.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class TSTTestResult;

inline constexpr char TSTErrorDomain[] = "TSTErrorDomain";
// Codes the host ends or pauses a session with (the host may send others).
enum TSTErrorCode : int64_t {
    TSTErrorEnrollmentRefused = -1000,    // the host does not take the device (also: no valid serial number)
    TSTErrorProfileRefused = -1001,       // the host could not use the device's profile
    TSTErrorHostUnreachable = -1002,      // no service host, or it went away during the session
    TSTErrorWiFiRequired = -1003,         // results wait for a Wi-Fi network
    TSTErrorNetworkUnavailable = -1004,   // the session waits for the network
};

// The app's session with the service host for one device. The host (sim/servicehost, service
// "com.tamber.servicehost", whose program is checked before it is trusted) drives the session; every
// delegate call comes on the session's own thread, one at a time, in the host's order.
//
//   auto session = TSTSession::sessionWithSerialNumber(serial);   // none for a serial number that is not valid
//   session->setDelegate(device);
//   session->start();              // enrols; the host then queries, starts tests, ends
//   session->sendTestResult(result);
//
// A host that cannot be reached, refuses the enrolment or goes away ends the session with an error.
class TSTSession : public std::enable_shared_from_this<TSTSession> {
public:
    static constexpr const char* kServiceName = "com.tamber.servicehost";
    using AssetHandler = std::function<void(std::optional<core::Data> data, core::ErrorPtr error)>;
    using Factory = std::function<std::shared_ptr<TSTSession>(const std::string& serialNumber)>;

    static std::shared_ptr<TSTSession> sessionWithSerialNumber(const std::string& serialNumber);
    // Test seam: sessions made by `sessionWithSerialNumber` come from this factory; empty restores the real one.
    static void setFactory(Factory factory);

    virtual ~TSTSession();

    const std::string& serialNumber() const { return m_serialNumber; }
    virtual void setDelegate(std::weak_ptr<TSTSessionDelegate> delegate);
    virtual void start();
    virtual void idle();
    virtual void end();
    virtual void sendTestResult(const std::shared_ptr<TSTTestResult>& result);
    virtual void requestAsset(const std::string& name, AssetHandler completion);

    explicit TSTSession(std::string serialNumber);

    // One call from the host, as the connection hands it over (`reply` empty when the host waits for none).
    // Public so that the handling can be driven without a socket.
    void handleHostCall(const std::string& operation, const core::Array& arguments, ipc::Connection::Reply reply);

protected:
    std::shared_ptr<TSTSessionDelegate> delegate() const;

private:
    void endWithError(core::ErrorPtr error);
    std::shared_ptr<ipc::Connection> connection() const;

    const std::string m_serialNumber;
    mutable std::mutex m_mutex;
    std::weak_ptr<TSTSessionDelegate> m_delegate;
    std::shared_ptr<ipc::Connection> m_connection;
    bool m_started = false;
    bool m_ended = false;
};
