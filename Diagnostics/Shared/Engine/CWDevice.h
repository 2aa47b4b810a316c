// Diagnostics/Shared/Engine/CWDevice.h
#pragma once
#include <Connection/Connection.h>
#include <Core/DispatchQueue.h>
#include <Diagnostics/Shared/Engine/DADevice.h>
#include <Diagnostics/Shared/Engine/DADeviceState.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// The watch's own device: a DADevice that mirrors its session state to the diagnostics daemon
// ("com.tamber.checkwelld", whose program is checked before the app trusts it) and answers the daemon's
// "endDevice", "idleDevice" and "requestDeviceState".
//
// Every state change, timestamp and copy takes the state lock; each change queues one send of its own
// snapshot on a serial queue, so the daemon receives the records in the order they were made. The record
// exists from `init` (phase "Not Running"), since the daemon may ask before `start`.
class CWDevice : public DADevice {
public:
    // Answers a daemon message: a reply name and reply data (or null).
    using MessageReply = std::function<void(const std::string& name, const core::Value& data)>;

    static std::shared_ptr<CWDevice> create(DADeviceContext context = DADeviceContext::standard(),
                                            ipc::PeerRequirement daemonRequirement =
                                                ipc::PeerRequirement::privilegedService("checkwelld"));

    ~CWDevice() override;
    void end() override;

    // DAWMSMessageReceiving: called by the daemon on the connection's queue. `reply` may be empty.
    void receiveMessage(const std::string& name, const core::Value& data, bool expectsResponse, MessageReply reply);
    void syncState();

    std::shared_ptr<DADeviceState> state() const;   // a copy
    std::shared_ptr<ipc::Connection> connection() const { return m_connection; }

    void sessionQueryPropertiesFilteredByComponents(const Session& session, const core::Array& components,
                                                    PropertiesHandler completion) override;
    void sessionDidStart(const Session& session) override;
    void sessionDidEndWithError(const Session& session, const core::ErrorPtr& error) override;
    void sessionDidStartTestSuite(const Session& session, const std::string& name, const std::string& description) override;
    void sessionDidCompleteTestSuite(const Session& session, const std::string& name,
                                     const std::string& description) override;
    void sessionDidCancelSuite(const Session& session) override;
    void sessionDidUpdateTestSuiteProgress(const Session& session, const core::Value& progress) override;
    void sessionDidPauseSendingResultForTest(const Session& session, const core::Value& testId,
                                             const core::ErrorPtr& error) override;
    void sessionDidResumeSendingResultForTest(const Session& session, const core::Value& testId) override;
    void sessionDidUpdateSettings(const Session& session, const core::Dictionary& settings,
                                  SettingsHandler completion) override;

    CWDevice(DADeviceContext context, ipc::PeerRequirement daemonRequirement);

protected:
    void init() override;
    void willStart() override;

private:
    // Changes the record under the lock and queues the send of the result.
    void changeState(const std::function<void(DADeviceState&)>& change);
    void send(std::shared_ptr<DADeviceState> snapshot);
    void appendError(DADeviceState& state, int64_t code);
    static uint64_t monotonicTicks();

    const ipc::PeerRequirement m_daemonRequirement;
    std::shared_ptr<ipc::Connection> m_connection;
    const std::shared_ptr<core::DispatchQueue> m_sendQueue;
    mutable std::mutex m_stateMutex;
    std::shared_ptr<DADeviceState> m_state;
    std::optional<core::Value> m_oldProgress;
};
