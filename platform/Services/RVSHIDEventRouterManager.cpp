/*
 * Takes key events from the hardware buttons, compares them with the current routers and passes
 * those meant for this process to its handler on the main queue. Routers, handler and registrar
 * share one mutex; the registrar and the handler are called outside it, so they may call back into
 * the manager.
 */
#include <Services/RVSHIDEventRouterManager.h>

#include <Core/ProcessShared.h>
#include <Core/DispatchQueue.h>
#include <Hardware/HardwareButtons.h>
#include <Services/RVSEventFocusManager.h>
#include <unistd.h>

namespace {
core::ProcessShared<RVSHIDEventRouterManager> s_shared;
}

std::shared_ptr<RVSHIDEventRouterManager> RVSHIDEventRouterManager::sharedInstance()
{
    return s_shared.get();
}

void RVSHIDEventRouterManager::resetSharedInstance()
{
    s_shared.reset();
}

RVSHIDEventRouterManager::RVSHIDEventRouterManager() : m_routers(RVSHIDEventRouter::defaultEventRouters())
{
    // The manager lives as long as the process's shared instance; the listener is removed before it goes.
    m_buttons = hw::HardwareButtons::shared();
    // The listener captures a bare this, so it must not outlive the manager.
    m_keyboardToken = m_buttons->addKeyboardListener(
        [this](const std::shared_ptr<const hw::HIDEvent>& event) { deliver(event); });
}

RVSHIDEventRouterManager::~RVSHIDEventRouterManager()
{
    // The manager holds the buttons it registered with, so the token goes back to the right object
    // even if the shared buttons have been replaced since.
    m_buttons->removeKeyboardListener(m_keyboardToken);
}

std::vector<std::shared_ptr<RVSHIDEventRouter>> RVSHIDEventRouterManager::eventRouters() const
{
    std::lock_guard lock(m_mutex);
    return m_routers;
}

void RVSHIDEventRouterManager::setEventRouters(std::vector<std::shared_ptr<RVSHIDEventRouter>> routers)
{
    std::vector<std::shared_ptr<RVSHIDEventKeyboardDescriptor>> keys;
    for (const auto& router : routers) {
        if (!router || router->destination() != RVSHIDEventRouterDestinationSystemApplication)
            continue;
        // Only keyboard descriptors can be registered as keys; other kinds still take part in
        // matching.
        for (const auto& d : router->hidEventDescriptors())
            if (auto key = std::dynamic_pointer_cast<RVSHIDEventKeyboardDescriptor>(d))
                keys.push_back(key);
    }
    Registrar registrar;
    {
        std::lock_guard lock(m_mutex);
        m_routers = std::move(routers);
        m_registered = keys;
        registrar = m_registrar;
    }
    // The registrar is called even with an empty list, so it also hears when this process no
    // longer claims any key.
    if (registrar)
        registrar(keys);
}

std::vector<std::shared_ptr<RVSHIDEventKeyboardDescriptor>> RVSHIDEventRouterManager::registeredKeyboardDescriptors() const
{
    std::lock_guard lock(m_mutex);
    return m_registered;
}

void RVSHIDEventRouterManager::setEventHandler(EventHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

void RVSHIDEventRouterManager::setRegistrar(Registrar registrar)
{
    std::lock_guard lock(m_mutex);
    m_registrar = std::move(registrar);
}

bool RVSHIDEventRouterManager::deliver(const std::shared_ptr<const hw::HIDEvent>& event)
{
    if (!event)
        return false;
    EventHandler handler;
    bool ours = false;
    {
        std::lock_guard lock(m_mutex);
        // The focus manager's mutex is taken while this one is held, so code holding that one must
        // not call in here.
        bool front = RVSEventFocusManager::sharedInstance()->isForeground(getpid());
        for (const auto& router : m_routers) {
            if (!router->matches(*event))
                continue;
            if (router->destination() == RVSHIDEventRouterDestinationSystemApplication ||
                (router->destination() == RVSHIDEventRouterDestinationFrontApplication && front))
                ours = true;
        }
        handler = m_handler;
    }
    // An event for the shell alone is not ours, and neither is one that arrives before a handler
    // is set.
    if (!ours || !handler)
        return false;
    // The block has its own copy of the handler, so replacing the handler does not affect an event
    // already queued.
    core::DispatchQueue::main()->async([handler, event] { handler(event); });
    return true;
}
