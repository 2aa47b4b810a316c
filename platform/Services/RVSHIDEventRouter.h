// platform/Services/RVSHIDEventRouter.h
#pragma once
#include <Core/Object.h>
#include <Services/RVSHIDEventDescriptor.h>
#include <memory>
#include <vector>

// Where the event server sends the HID events a router names.
enum RVSHIDEventRouterDestination : int64_t {
    RVSHIDEventRouterDestinationFrontApplication = 0,   // the app whose screen is in front
    RVSHIDEventRouterDestinationSystemApplication = 1,  // the process that installed the router, whatever is in front
    RVSHIDEventRouterDestinationShell = 2,              // the system shell
};

// Sends the HID events that match any of its descriptors to one destination. Descriptors form a set: adding
// one equal to a descriptor already there changes nothing; the order of first addition is kept.
class RVSHIDEventRouter : public core::Object {
public:
    static std::shared_ptr<RVSHIDEventRouter> routerWithDestination(int64_t destination);
    // The event server's own routers: the lock and menu keys go to the shell.
    static std::vector<std::shared_ptr<RVSHIDEventRouter>> defaultEventRouters();

    explicit RVSHIDEventRouter(int64_t destination) : m_destination(destination) {}

    int64_t destination() const { return m_destination; }
    const std::vector<std::shared_ptr<RVSHIDEventDescriptor>>& hidEventDescriptors() const { return m_descriptors; }
    void addHIDEventDescriptors(const std::vector<std::shared_ptr<RVSHIDEventDescriptor>>& descriptors);
    bool matches(const hw::HIDEvent& event) const;
    std::string description() const override;

private:
    int64_t m_destination;
    std::vector<std::shared_ptr<RVSHIDEventDescriptor>> m_descriptors;
};
