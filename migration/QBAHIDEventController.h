// migration/QBAHIDEventController.h
#pragma once
#include <Services/RVSHIDEventRouter.h>
#include <memory>
#include <vector>

// Routes the hardware keys to the app: one router for the system-app destination carrying the keys of the
// event server's default routers plus the lock keys (consumer page 0x0C usage 0x95, generic page 0x01 usage
// 0x83). Receiving replaces the process's routers by that one, keeping the old ones to give back.
class QBAHIDEventController {
public:
    static std::shared_ptr<QBAHIDEventController> sharedController();
    static void resetSharedController();   // test seam

    QBAHIDEventController();

    void startReceivingEvents(bool foreground);
    void stopReceivingEvents();
    const std::shared_ptr<RVSHIDEventRouter>& eventRouter() const { return m_eventRouter; }
    const std::vector<std::shared_ptr<RVSHIDEventRouter>>& savedEventRouters() const { return m_savedEventRouters; }

private:
    std::shared_ptr<RVSHIDEventRouter> m_eventRouter;
    std::vector<std::shared_ptr<RVSHIDEventRouter>> m_savedEventRouters;
};
