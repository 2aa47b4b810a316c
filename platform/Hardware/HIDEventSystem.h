// platform/Hardware/HIDEventSystem.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Hardware/HIDEvent.h>
#include <Hardware/HIDService.h>
#include <Hardware/ProfileSubstitute.h>
#include <memory>
#include <mutex>
#include <vector>

namespace hw {

class HIDEventSystemClient;

// The HID event service of the watch: its services and the clients that watch them. Events come in through
// `dispatchEvent` (from the wearer script or a test); each becomes the sender's current event of its type
// and goes to every scheduled client whose matching takes the sender. Loaded from the device profile on
// first use; tests replace it with `setShared`.
class HIDEventSystem : public ProfileSubstitute, public std::enable_shared_from_this<HIDEventSystem> {
public:
    static std::shared_ptr<HIDEventSystem> shared();
    static void setShared(std::shared_ptr<HIDEventSystem> system);   // test seam; empty = load again
    static std::shared_ptr<HIDEventSystem> create();
    static std::shared_ptr<HIDEventSystem> fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error);

    void addService(const std::shared_ptr<HIDService>& service);
    void removeService(uint64_t registryID);
    std::vector<std::shared_ptr<HIDService>> services() const;
    std::shared_ptr<HIDService> service(uint64_t registryID) const;
    // The services that match any of the dictionaries (each: every key an equal property).
    std::vector<std::shared_ptr<HIDService>> servicesMatching(const std::vector<core::Dictionary>& matching) const;

    // Whether clients can be made; a watch whose HID service does not answer refuses them.
    bool acceptsClients() const;
    void setAcceptsClients(bool accepts);

    // Sends an event from a service: it becomes that service's current event and goes to the clients.
    // Returns how many clients it was queued for; false sender gives 0.
    size_t dispatchEvent(uint64_t senderID, std::shared_ptr<const HIDEvent> event);
    // The same from the first service that matches (a wearer script names the crown by its usage, not its ID).
    // Whether some scheduled client matches the service now (a sensor streams only while it is watched).
    bool isWatched(uint64_t registryID) const;
    size_t dispatchEventFrom(const core::Dictionary& matching, std::shared_ptr<const HIDEvent> event);

private:
    friend class HIDEventSystemClient;
    void addClient(const std::shared_ptr<HIDEventSystemClient>& client);
    std::vector<std::shared_ptr<HIDEventSystemClient>> liveClients() const;

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<HIDService>> m_services;
    std::vector<std::weak_ptr<HIDEventSystemClient>> m_clients;
    bool m_acceptsClients = true;
};

}
