// platform/Services/RVSHIDEventRouterManager.h
#pragma once
#include <Hardware/HIDEvent.h>
#include <Services/RVSHIDEventRouter.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace hw {
class HardwareButtons;
}

// The event server's routing of HID events for this process. Its routers start as the server's defaults;
// setting them replaces them and registers the keys of the routers for the system-app destination as this
// process's own: those key events reach the process whatever is in front. Keys of front-application routers
// reach it only while the focus manager names it foreground. Key events come from the hardware buttons (or,
// on a simulated watch, from its system server through `deliver`); they go to the event handler on the main
// queue.
class RVSHIDEventRouterManager {
public:
    using EventHandler = std::function<void(const std::shared_ptr<const hw::HIDEvent>&)>;
    // Told the keyboard keys this process now takes whatever is in front (the system server's registration).
    using Registrar = std::function<void(const std::vector<std::shared_ptr<RVSHIDEventKeyboardDescriptor>>&)>;

    static std::shared_ptr<RVSHIDEventRouterManager> sharedInstance();
    static void resetSharedInstance();   // test seam

    RVSHIDEventRouterManager();
    ~RVSHIDEventRouterManager();

    std::vector<std::shared_ptr<RVSHIDEventRouter>> eventRouters() const;
    void setEventRouters(std::vector<std::shared_ptr<RVSHIDEventRouter>> routers);
    // The keys registered by the last setEventRouters.
    std::vector<std::shared_ptr<RVSHIDEventKeyboardDescriptor>> registeredKeyboardDescriptors() const;

    void setEventHandler(EventHandler handler);
    void setRegistrar(Registrar registrar);
    // Routes one event; answers whether it goes to this process's handler.
    bool deliver(const std::shared_ptr<const hw::HIDEvent>& event);

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<RVSHIDEventRouter>> m_routers;
    std::vector<std::shared_ptr<RVSHIDEventKeyboardDescriptor>> m_registered;
    EventHandler m_handler;
    Registrar m_registrar;
    std::shared_ptr<hw::HardwareButtons> m_buttons;
    uint64_t m_keyboardToken = 0;
};
