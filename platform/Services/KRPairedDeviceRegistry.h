// platform/Services/KRPairedDeviceRegistry.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Core/DispatchQueue.h>
#include <Core/Error.h>
#include <Core/Value.h>
#include <Hardware/ProfileSubstitute.h>
#include <Services/KRDevice.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The registry of the companions paired with the watch. The active device comes from the pairing record in the
// watch file system when there is one (an earlier unpairing cleared it), else from the device profile's
// "pairing" section:
//
//   "pairing": {"activeDevice": {"name": "Phone", "pairingID": "..."} | null,
//               "unpairWithDevice": "begins" | "fails", "unpairWithoutDevice": "begins" | "fails"}
//
// Unpairing answers on another thread whether it has begun (no error) or not (an error). Once begun it clears
// the pairing record and, when asked to obliterate, erases the watch: the user data folders are removed (links
// removed, never followed) and an erase record is written. Every request is journalled. Tests replace the
// registry with `setShared`.
class KRPairedDeviceRegistry : public hw::ProfileSubstitute,
                               public std::enable_shared_from_this<KRPairedDeviceRegistry> {
public:
    static constexpr const char* kErrorDomain = "KRPairedDeviceRegistryErrorDomain";
    static constexpr int64_t kErrorUnpairDidNotBegin = 1;
    static constexpr const char* kPairingRecordPath = "/var/db/pairing/record.json";
    static constexpr const char* kRequestJournalPath = "/var/db/pairing/requests.json";
    static constexpr const char* kEraseRecordPath = "/var/db/pairing/erase.json";
    // What an erase removes: the user's data, with its preferences, and the system's preferences.
    static const std::vector<std::string>& userDataPaths();

    using OperationHasBegun = std::function<void(core::ErrorPtr error)>;

    static std::shared_ptr<KRPairedDeviceRegistry> sharedInstance();
    static void setShared(std::shared_ptr<KRPairedDeviceRegistry> registry);   // test seam; empty = load again
    static std::shared_ptr<KRPairedDeviceRegistry> create(std::shared_ptr<KRDevice> activeDevice = {});
    static std::shared_ptr<KRPairedDeviceRegistry> fromProfile(const core::DeviceProfile& profile,
                                                              core::ErrorPtr* error);

    std::shared_ptr<KRDevice> getActivePairedDevice() const;
    // unpairWithDevice:shouldObliterate:operationHasBegun:
    void unpairWithDevice(std::shared_ptr<KRDevice> device, bool shouldObliterate, OperationHasBegun operationHasBegun);

    // The queue the requests are worked on and answered from (the global queue unless a test sets another).
    void setQueue(std::shared_ptr<core::DispatchQueue> queue);

    // Whether unpairing begins, with a device and without one.
    void setUnpairBegins(bool withDevice, bool withoutDevice);
    // The requests so far, in order: {"device": pairing ID or null, "obliterate", "began", "error"}.
    core::Array requests() const;

private:
    void erase(const std::shared_ptr<KRDevice>& device);
    void applyPairingRecord();   // under the lock
    void journal(const core::Dictionary& request);

    mutable std::mutex m_mutex;
    std::shared_ptr<KRDevice> m_active;
    mutable bool m_recordPending = false;
    bool m_beginsWithDevice = true;
    bool m_beginsWithoutDevice = true;
    std::vector<core::Value> m_requests;
    std::shared_ptr<core::DispatchQueue> m_queue;
};
