// platform/Radios/BluetoothStack.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Core/DispatchQueue.h>
#include <Core/Error.h>
#include <Hardware/ProfileSubstitute.h>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace radios {

// Result codes of the stack's calls.
inline constexpr int32_t kBTSuccess = 0;
inline constexpr int32_t kBTErrorMissingHandle = 1;   // a handle argument is empty or no longer valid
inline constexpr int32_t kBTErrorBadArgument = 2;     // an out-parameter or buffer is missing, an unknown module
inline constexpr int32_t kBTErrorFailed = 3;          // the radio refused the call
inline constexpr int32_t kBTErrorNotPowered = 4;      // a scan needs the radio on
inline constexpr int32_t kBTErrorBusy = 5;            // a scan is already running on that agent

// Module power values (module 1 is the radio).
inline constexpr int kBTModuleRadio = 1;
inline constexpr uint32_t kBTModulePowerOn = 0xFFFFFFFF;
inline constexpr uint32_t kBTModulePowerOff = 0;
inline constexpr uint32_t kBTModulePowerUnknown = 0xCAFEBABE;

// Events: session (0 attached, 1 detached, 2 terminated), discovery status (0 scan started, 1 scan stopped),
// discovery (0 device found), local device (0 power state changed, 1 to 8 the other changes).
enum : int { BT_SESSION_ATTACHED = 0, BT_SESSION_DETACHED = 1, BT_SESSION_TERMINATED = 2 };
enum : int { BT_DISCOVERY_SCAN_STARTED = 0, BT_DISCOVERY_SCAN_STOPPED = 1 };
enum : int { BT_DISCOVERY_DEVICE_FOUND = 0 };
enum : int { BT_LOCAL_DEVICE_POWER_STATE_CHANGED = 0 };

struct BTSessionImpl;
struct BTLocalDeviceImpl;
struct BTDiscoveryAgentImpl;
struct BTDeviceImpl;
using BTSessionHandle = std::shared_ptr<BTSessionImpl>;
using BTLocalDeviceHandle = std::shared_ptr<BTLocalDeviceImpl>;
using BTDiscoveryAgentHandle = std::shared_ptr<BTDiscoveryAgentImpl>;
using BTDeviceHandle = std::shared_ptr<BTDeviceImpl>;

// Callback tables. Every callback runs on the queue given when the session was attached, with the user data
// given at registration (empty when its owner has gone).
using BTUserData = std::shared_ptr<void>;
struct BTSessionCallbacks {
    std::function<void(BTSessionHandle session, int event, int result, const BTUserData& userData)> sessionEvent;
};
struct BTDiscoveryCallbacks {
    std::function<void(const BTDiscoveryAgentHandle& agent, int status, int result, const BTUserData& userData)>
        statusEvent;
    std::function<void(const BTDiscoveryAgentHandle& agent, int event, const BTDeviceHandle& device, int flags,
                       const BTUserData& userData)>
        discoveryEvent;
};
struct BTLocalDeviceCallbacks {
    std::function<void(const BTLocalDeviceHandle& device, int event, int result, const BTUserData& userData)>
        statusEvent;
    std::function<void(const BTLocalDeviceHandle& device, const BTUserData& userData)> leTestStopped;
    std::function<void(const BTLocalDeviceHandle& device, const BTUserData& userData)> afhMapChanged;
};

// How the simulated radio behaves (the profile's "bluetooth" section).
struct BluetoothBehaviour {
    enum class Attach { Ok, Fails, Silent };
    enum class PowerChange { Signals, Fails, Silent };
    enum class ScanStart { Ok, Fails, Unreported };
    struct Device {
        std::string address;
        std::optional<std::string> name;          // absent: reading it fails
        std::optional<std::string> defaultName;
        uint32_t type = 0;
        uint32_t deviceClass = 0;
        double foundAfter = 0.5;                  // seconds after the scan started
    };

    bool powerOn = true;
    int unknownPowerReads = 0;      // the first reads answer "not yet known"
    int failingPowerReads = 0;      // the first reads (after the unknown ones) fail
    PowerChange powerChange = PowerChange::Signals;
    double powerChangeDelay = 0.2;
    int powerChangeEvents = 1;      // power-state events per change
    Attach attach = Attach::Ok;
    double attachEventDelay = 0.05;
    bool localDevice = true;        // the session has a default local device
    bool localDeviceCallbacks = true;
    bool discoveryAgent = true;
    ScanStart scanStart = ScanStart::Ok;
    std::optional<double> scanStopsAfter = 3.0;   // absent: the scan never stops by itself
    bool stopCommandHonoured = true;
    std::vector<Device> devices;
};

// The Bluetooth stack of the watch. Calls are synchronous and answer a result code (kBTSuccess or an error);
// what the radio reports comes later through the callback tables, on the session's queue, at the times the
// behaviour gives (on the installed clock). Loaded from the profile's "bluetooth" section on first use; tests
// replace it with `setShared` or change its behaviour.
class BluetoothStack : public hw::ProfileSubstitute, public std::enable_shared_from_this<BluetoothStack> {
public:
    static std::shared_ptr<BluetoothStack> shared();
    static void setShared(std::shared_ptr<BluetoothStack> stack);   // test seam; empty = load again
    static std::shared_ptr<BluetoothStack> create(BluetoothBehaviour behaviour = {});
    static std::shared_ptr<BluetoothStack> fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error);
    explicit BluetoothStack(BluetoothBehaviour behaviour);

    // Session.
    int32_t sessionAttach(const std::string& name, BTSessionCallbacks callbacks, std::weak_ptr<void> userData,
                          std::shared_ptr<core::DispatchQueue> queue);
    int32_t sessionDetach(const BTSessionHandle& session);
    // Local device.
    int32_t localDeviceGetDefault(const BTSessionHandle& session, BTLocalDeviceHandle* device);
    int32_t localDeviceAddCallbacks(const BTLocalDeviceHandle& device, BTLocalDeviceCallbacks callbacks,
                                    std::weak_ptr<void> userData);
    int32_t localDeviceRemoveCallbacks(const BTLocalDeviceHandle& device);
    int32_t localDeviceGetModulePower(const BTLocalDeviceHandle& device, int module, uint32_t* state);
    int32_t localDeviceSetModulePower(const BTLocalDeviceHandle& device, int module, uint32_t state);
    // Discovery.
    int32_t discoveryAgentCreate(const BTSessionHandle& session, BTDiscoveryCallbacks callbacks,
                                 std::weak_ptr<void> userData, BTDiscoveryAgentHandle* agent);
    int32_t discoveryAgentDestroy(const BTDiscoveryAgentHandle& agent);
    int32_t discoveryAgentStartScan(const BTDiscoveryAgentHandle& agent, int mode, int duration);
    int32_t discoveryAgentStopScan(const BTDiscoveryAgentHandle& agent);
    // A found device. Texts are copied NUL-terminated into the caller's buffer, cut to fit.
    int32_t deviceGetAddressString(const BTDeviceHandle& device, char* buffer, size_t size);
    int32_t deviceGetName(const BTDeviceHandle& device, char* buffer, size_t size);
    int32_t deviceGetDefaultName(const BTDeviceHandle& device, char* buffer, size_t size);
    int32_t deviceGetDeviceType(const BTDeviceHandle& device, uint32_t* type);
    int32_t deviceGetDeviceClass(const BTDeviceHandle& device, uint32_t* deviceClass);

    // For tests and the session report.
    BluetoothBehaviour behaviour() const;
    void setBehaviour(BluetoothBehaviour behaviour);
    uint32_t modulePower() const;                  // the radio's real state
    std::vector<uint32_t> powerRequests() const;   // every accepted set, in order
    int attachedSessions() const;
    bool isScanning() const;
    // Waits until every event already handed to a client's queue has been handled (a test ends only once the
    // events its last calls caused are in; delayed ones still to come are not waited for).
    void settleDeliveries();

private:
    void deliver(const BTSessionHandle& session, double delay, std::function<void()> block);
    void scanEnded(const BTDiscoveryAgentHandle& agent, uint64_t scan);
    bool isValidLocked(const BTSessionHandle& session) const;
    bool isValidLocked(const BTLocalDeviceHandle& device) const;
    bool isValidLocked(const BTDiscoveryAgentHandle& agent) const;
    static int32_t copyText(const std::optional<std::string>& text, char* buffer, size_t size);

    mutable std::mutex m_mutex;
    BluetoothBehaviour m_behaviour;
    uint32_t m_power;
    int m_reads = 0;
    std::vector<uint32_t> m_powerRequests;
    std::vector<BTSessionHandle> m_sessions;          // attached
    std::vector<std::weak_ptr<BTDiscoveryAgentImpl>> m_agents;
    uint64_t m_nextScan = 1;
    std::mutex m_queuesMutex;   // taken with or without m_mutex held, never the other way round
    std::vector<std::weak_ptr<core::DispatchQueue>> m_queues;   // every queue events went to
};

}
