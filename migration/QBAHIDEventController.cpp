/*
 * Diverts key events by swapping the process's router list for the single router built in the
 * constructor, and puts the old list back on stop. The saved list links the two calls, so each
 * stop belongs to the start before it.
 */
#include <migration/QBAHIDEventController.h>

#include <Core/ProcessShared.h>
#include <Services/RVSEventFocusManager.h>
#include <Services/RVSHIDEventRouterManager.h>
#include <Zestor/ZUICApplication.h>
#include <mutex>
#include <unistd.h>

namespace {
core::ProcessShared<QBAHIDEventController> s_shared;
}

std::shared_ptr<QBAHIDEventController> QBAHIDEventController::sharedController()
{
    return s_shared.get();
}

void QBAHIDEventController::resetSharedController()
{
    s_shared.reset();
}

QBAHIDEventController::QBAHIDEventController()
{
    m_eventRouter = RVSHIDEventRouter::routerWithDestination(1);
    // This router stands alone while receiving, so it must carry the default routers' keys as
    // well.
    for (const auto& router : RVSHIDEventRouter::defaultEventRouters())
        m_eventRouter->addHIDEventDescriptors(router->hidEventDescriptors());
    m_eventRouter->addHIDEventDescriptors({RVSHIDEventKeyboardDescriptor::descriptorWithPage(0x0C, 0x95),
                                           RVSHIDEventKeyboardDescriptor::descriptorWithPage(0x01, 0x83)});
}

void QBAHIDEventController::startReceivingEvents(bool foreground)
{
    auto focus = RVSEventFocusManager::sharedInstance();
    focus->setSystemAppControlsFocusOnMainDisplay(false);
    if (foreground) {
        // Without an application object the identifier is empty, but the process id is still
        // passed.
        auto app = ZUICApplication::sharedApplication();
        focus->setForegroundApplicationOnMainDisplay(app ? app->bundleIdentifier() : "", getpid());
    }
    auto manager = RVSHIDEventRouterManager::sharedInstance();
    // Read before the replacement below, or the original routers would be lost.
    m_savedEventRouters = manager->eventRouters();
    manager->setEventRouters({m_eventRouter});
}

void QBAHIDEventController::stopReceivingEvents()
{
    RVSHIDEventRouterManager::sharedInstance()->setEventRouters(m_savedEventRouters);
    m_savedEventRouters.clear();
}
