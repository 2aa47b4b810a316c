// platform/Merrow/MRLSConnectionStatusService.h
#pragma once
#include <Core/Date.h>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The watch's link to its companion, as the shell reports it.
enum MRLSConnectionStatus : uint32_t {
    MRLSConnectionStatusStartup = 0,
    MRLSConnectionStatusDisconnected = 1,
    MRLSConnectionStatusConnected = 2,
    MRLSConnectionStatusConnectedWiFi = 3,
    MRLSConnectionStatusDisconnectPending = 4,
    MRLSConnectionStatusDisconnectedCloudReachable = 5,
};
const char* MRLSConnectionStatusName(uint32_t status);   // "MRLSConnectionStatusConnected" ...; "unknown"

class MRLSConnectionStatusObserver {
public:
    virtual ~MRLSConnectionStatusObserver() = default;
    // Any thread. lastConnection: when the companion was last connected, if known.
    virtual void connectionStatusDidChange(uint32_t status, std::optional<core::Date> lastConnection) = 0;
};

// The shell's shared connection status. Observers are held weakly and hear every change, on the thread
// that made it, outside the service's lock. A new observer first hears nothing: it reads `status`.
class MRLSConnectionStatusService {
public:
    static std::shared_ptr<MRLSConnectionStatusService> sharedInstance();
    static void resetSharedForTesting();

    uint32_t status() const;
    std::optional<core::Date> lastConnection() const;
    void addObserver(const std::shared_ptr<MRLSConnectionStatusObserver>& observer);
    void removeObserver(const MRLSConnectionStatusObserver* observer);
    size_t observerCount() const;

    // The companion link changed (the simulated watch and tests). Going to a connected state stamps the
    // last connection with the current time; an unchanged status tells nobody.
    void setStatus(uint32_t status);

private:
    mutable std::mutex m_mutex;
    uint32_t m_status = MRLSConnectionStatusConnected;
    std::optional<core::Date> m_lastConnection;
    std::vector<std::weak_ptr<MRLSConnectionStatusObserver>> m_observers;
};
