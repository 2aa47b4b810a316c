// platform/Hardware/HIDEventSystemClient.h
#pragma once
#include <Core/DispatchQueue.h>
#include <Core/Value.h>
#include <Hardware/HIDEventSystem.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace hw {

enum class HIDClientType { Plain = 0, Monitor = 1 };

// A client of the HID event service. It matches services by their properties (usually "PrimaryUsagePage"
// and "PrimaryUsage"); once scheduled on a serial queue with a callback registered, it receives every event of
// the services it matches, on that queue. The callback answers whether it filtered the event; the event and
// the service are lent for the call (keep the shared pointer to hold them longer).
class HIDEventSystemClient : public std::enable_shared_from_this<HIDEventSystemClient> {
public:
    using EventCallback = std::function<bool(void* target, void* refcon, const std::shared_ptr<HIDService>& sender,
                                             const std::shared_ptr<const HIDEvent>& event)>;

    // A client of the process's HID event service; empty when the service refuses clients.
    static std::shared_ptr<HIDEventSystemClient> create(HIDClientType type = HIDClientType::Plain);
    static std::shared_ptr<HIDEventSystemClient> create(const std::shared_ptr<HIDEventSystem>& system,
                                                        HIDClientType type);

    HIDClientType type() const { return m_type; }

    // The matching: one dictionary, or several (a service matches if it matches any). No matching set: the
    // client matches nothing.
    void setMatching(const core::Dictionary& matching);
    void setMatchingMultiple(const std::vector<core::Dictionary>& matching);

    // The services the client matches now; empty (absent) when none does.
    std::optional<std::vector<std::shared_ptr<HIDService>>> copyServices() const;

    // Sets a property on one of the client's services; NO when the service is not matched or refuses it.
    bool setServiceProperty(const std::shared_ptr<HIDService>& service, const std::string& key,
                            const core::Value& value) const;

    void scheduleWithDispatchQueue(std::shared_ptr<core::DispatchQueue> queue);
    void unscheduleFromDispatchQueue();
    bool isScheduled() const;

    void registerEventCallback(EventCallback callback, void* target, void* refcon);
    void unregisterEventCallback(void* target, void* refcon);

    HIDEventSystemClient(std::shared_ptr<HIDEventSystem> system, HIDClientType type);

private:
    friend class HIDEventSystem;
    bool wants(const HIDService& service) const;
    void deliver(const std::shared_ptr<core::DispatchQueue>& queue, const std::shared_ptr<HIDService>& sender,
                 const std::shared_ptr<const HIDEvent>& event);
    void post(const std::shared_ptr<HIDService>& sender, const std::shared_ptr<const HIDEvent>& event);

    struct Registration {
        EventCallback callback;
        void* target;
        void* refcon;
    };

    std::shared_ptr<HIDEventSystem> m_system;
    const HIDClientType m_type;
    mutable std::mutex m_mutex;
    std::vector<core::Dictionary> m_matching;
    std::shared_ptr<core::DispatchQueue> m_queue;
    std::vector<Registration> m_callbacks;
};

}
