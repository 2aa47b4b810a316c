/*
 * Wraps NotifyService registrations in observer objects. Registering yields a token, which the
 * observer keeps beside a weak reference to the service; `removeObserver` or the observer's
 * destructor cancels it, whichever comes first. A token of zero means there is nothing to cancel.
 */
#include <System/SystemNotificationCenter.h>

#include <System/SharedSlot.h>

namespace sys {

namespace {
SharedSlot<SystemNotificationCenter>& slot()
{
    // Allocated once and not deleted, so it stays usable while other statics are destroyed at
    // exit.
    static SharedSlot<SystemNotificationCenter>& shared = *new SharedSlot<SystemNotificationCenter>(
        [] { return std::make_shared<SystemNotificationCenter>(NotifyService::shared()); });
    return shared;
}
}

std::shared_ptr<SystemNotificationCenter> SystemNotificationCenter::shared()
{
    return slot().get();
}

void SystemNotificationCenter::setShared(std::shared_ptr<SystemNotificationCenter> center)
{
    slot().set(std::move(center));
}

SystemNotificationCenter::SystemNotificationCenter(std::shared_ptr<NotifyService> service)
    : m_service(std::move(service))
{
}

SystemNotificationCenter::Observer::~Observer()
{
    // An observer may outlive the service, and then there is nothing left to cancel.
    if (auto service = m_service.lock(); service && m_token)
        service->cancel(m_token);
}

std::string SystemNotificationCenter::Observer::description() const
{
    return "<system observer " + m_name + (m_token ? ">" : " removed>");
}

std::shared_ptr<SystemNotificationCenter::Observer>
SystemNotificationCenter::addObserver(const std::string& name, std::shared_ptr<core::DispatchQueue> queue,
                                      Handler handler)
{
    auto observer = std::make_shared<Observer>();
    observer->m_service = m_service;
    observer->m_name = name;
    int token = 0;
    // On failure the token is still zero, so destroying the observer cancels nothing.
    if (m_service->registerDispatch(name, &token, std::move(queue), std::move(handler)) != NotifyService::kStatusOK)
        return nullptr;
    observer->m_token = token;
    return observer;
}

void SystemNotificationCenter::removeObserver(const std::shared_ptr<Observer>& observer)
{
    if (!observer || !observer->m_token)
        return;
    m_service->cancel(observer->m_token);
    // Keeps the destructor from cancelling the same token again.
    observer->m_token = 0;
}

uint32_t SystemNotificationCenter::post(const std::string& name)
{
    return m_service->post(name);
}

}
