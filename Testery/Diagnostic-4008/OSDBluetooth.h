// Testery/Diagnostic-4008/OSDBluetooth.h
#pragma once
#include <Core/DispatchQueue.h>
#include <Core/Error.h>
#include <Core/Object.h>
#include <Radios/BluetoothStack.h>
#include <Testery/Diagnostic-4008/OSDBluetoothDevice.h>
#include <Testery/Diagnostic-4008/OSDBluetoothSignals.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Access to the Bluetooth stack for one scan at a time: attach, switch the radio on if needed, scan, stop,
// switch it back off if this scan switched it on, detach. One instance per process. Every stack call and every
// stack callback runs on the serial queue "com.tamber.Diagnostics.DABluetooth".
//
// Errors (domain "com.tamber.Diagnostics.DABluetooth"): 2101 attach, 2102 default local device, 2103 its
// callbacks, 2104 discovery agent, 2105 no session, 2106 no local device, 2107 power on, 2108 scan start,
// 2109 scan stop. Only the first error of a scan is reported.
class OSDBluetooth : public core::Object {
public:
    static constexpr const char* kErrorDomain = "com.tamber.Diagnostics.DABluetooth";
    using Devices = std::vector<std::shared_ptr<OSDBluetoothDevice>>;
    using Completion = std::function<void(std::optional<Devices> devices, core::ErrorPtr error)>;

    static std::shared_ptr<OSDBluetooth> sharedInstance();
    static void resetSharedInstanceForTesting();

    // Scans on `queue` and calls the completion there once: the devices found (none when the scan did not
    // both start and stop) and the first error. Times not above 0 become 8.0 s (scan) and 2.0 s (grace).
    void performScanOnQueue(std::shared_ptr<core::DispatchQueue> queue, double timeout, double gracePeriod,
                            Completion completion);
    // The same, synchronously with a 2.0-s grace period: the error's code, 2110 when `foundDevices` was given
    // and nothing was found, else 0; `foundDevices` receives the default names of the devices found.
    int64_t performBluetoothScanWithTimeout(double timeout, std::vector<std::string>* foundDevices);
    // Sets the radio on or off (waiting up to 5.0 s for the stack to report it); whether that worked.
    bool setBluetoothPowerOn(bool on);
    // "(<device>, <device>)" for the log.
    static std::string describeDevices(const std::optional<Devices>& devices);

    bool _setupBluetoothSessionAndDevice(core::ErrorPtr* error);
    void _teardownBluetoothSessionAndDevice();
    // The stack's result code; `*isEnabled` is set only when the state was read.
    int32_t _bluetoothPower(const radios::BTLocalDeviceHandle& device, bool* isEnabled);
    // `*changed` (when given) tells whether this call switched the radio.
    bool _setBluetoothPower(const radios::BTLocalDeviceHandle& device, bool enabled, double timeout,
                            bool* changed = nullptr);

    OSDBluetoothSignals& statusSignals() { return m_signals; }
    radios::BTSessionHandle session() const;
    std::optional<Devices> devices() const;
    bool started() const;
    bool stopped() const;

    OSDBluetooth();

private:
    void scan(double timeout, double gracePeriod, const Completion& completion);
    radios::BTLocalDeviceHandle localDevice() const;
    std::weak_ptr<void> userData();
    void setDevices(std::optional<Devices> devices);

    // Stack callbacks, on the queue.
    static void sessionEvent(radios::BTSessionHandle session, int event, int result, const radios::BTUserData& user);
    static void discoveryStatus(const radios::BTDiscoveryAgentHandle& agent, int status, int result,
                                const radios::BTUserData& user);
    static void discoveryEvent(const radios::BTDiscoveryAgentHandle& agent, int event,
                               const radios::BTDeviceHandle& device, int flags, const radios::BTUserData& user);
    static void localDeviceStatus(const radios::BTLocalDeviceHandle& device, int event, int result,
                                  const radios::BTUserData& user);
    std::shared_ptr<OSDBluetoothDevice> copyDevice(const radios::BTDeviceHandle& device) const;

    const std::shared_ptr<core::DispatchQueue> m_btQueue;
    OSDBluetoothSignals m_signals;
    mutable std::mutex m_mutex;   // the fields below: written on the queue, read by the waiting scan
    radios::BTSessionHandle m_session;
    radios::BTLocalDeviceHandle m_localDevice;
    radios::BTDiscoveryAgentHandle m_agent;
    std::shared_ptr<radios::BluetoothStack> m_stack;   // of the scan in progress
    std::optional<Devices> m_devices;
    bool m_started = false;
    bool m_stopped = false;
    bool m_wantsSession = false;   // from the attach call until the teardown
};
