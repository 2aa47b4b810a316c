/*
 * Connects a program to the event system: matching decides which services a client sees,
 * scheduling gives it a queue, and registered callbacks receive the events there. The system calls
 * wants and post on the thread that dispatches; post only queues a block, and deliver runs on the
 * queue and looks at the client's state again. The matching, queue and callbacks share one mutex,
 * which is released before callbacks run, so a callback may call back into the client.
 */
#include <Hardware/HIDEventSystemClient.h>

#include <algorithm>

namespace hw {

std::shared_ptr<HIDEventSystemClient> HIDEventSystemClient::create(HIDClientType type)
{
    return create(HIDEventSystem::shared(), type);
}

std::shared_ptr<HIDEventSystemClient> HIDEventSystemClient::create(const std::shared_ptr<HIDEventSystem>& system,
                                                                   HIDClientType type)
{
    if (!system || !system->acceptsClients())
        return {};
    auto client = std::make_shared<HIDEventSystemClient>(system, type);
    system->addClient(client);
    return client;
}

HIDEventSystemClient::HIDEventSystemClient(std::shared_ptr<HIDEventSystem> system, HIDClientType type)
    : m_system(std::move(system)), m_type(type)
{
}

void HIDEventSystemClient::setMatching(const core::Dictionary& matching)
{
    setMatchingMultiple({matching});
}

void HIDEventSystemClient::setMatchingMultiple(const std::vector<core::Dictionary>& matching)
{
    std::lock_guard lock(m_mutex);
    m_matching = matching;
}

bool HIDEventSystemClient::wants(const HIDService& service) const
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_matching.begin(), m_matching.end(),
                       [&](const core::Dictionary& m) { return service.matches(m); });
}

std::optional<std::vector<std::shared_ptr<HIDService>>> HIDEventSystemClient::copyServices() const
{
    std::vector<core::Dictionary> matching;
    {
        // The matching is copied so that this mutex is not held while the system takes its own.
        std::lock_guard lock(m_mutex);
        matching = m_matching;
    }
    auto services = m_system->servicesMatching(matching);
    if (services.empty())
        return std::nullopt;
    return services;
}

bool HIDEventSystemClient::setServiceProperty(const std::shared_ptr<HIDService>& service, const std::string& key,
                                              const core::Value& value) const
{
    // The last check refuses a service that still matches but whose ID the system does not have,
    // for example after removeService.
    if (!service || !wants(*service) || !m_system->service(service->registryID()))
        return false;
    return service->setProperty(key, value);
}

void HIDEventSystemClient::scheduleWithDispatchQueue(std::shared_ptr<core::DispatchQueue> queue)
{
    std::lock_guard lock(m_mutex);
    m_queue = std::move(queue);
}

void HIDEventSystemClient::unscheduleFromDispatchQueue()
{
    std::lock_guard lock(m_mutex);
    m_queue.reset();
}

bool HIDEventSystemClient::isScheduled() const
{
    std::lock_guard lock(m_mutex);
    return m_queue != nullptr;
}

void HIDEventSystemClient::registerEventCallback(EventCallback callback, void* target, void* refcon)
{
    if (!callback)
        return;
    std::lock_guard lock(m_mutex);
    m_callbacks.push_back({std::move(callback), target, refcon});
}

void HIDEventSystemClient::unregisterEventCallback(void* target, void* refcon)
{
    std::lock_guard lock(m_mutex);
    // Both pointers must be equal, and every registration with that pair goes; the std::function
    // objects themselves cannot be compared with each other.
    std::erase_if(m_callbacks, [&](const Registration& r) { return r.target == target && r.refcon == refcon; });
}

void HIDEventSystemClient::post(const std::shared_ptr<HIDService>& sender, const std::shared_ptr<const HIDEvent>& event)
{
    std::shared_ptr<core::DispatchQueue> queue;
    {
        std::lock_guard lock(m_mutex);
        queue = m_queue;
    }
    if (!queue)
        return;
    // The block holds the client and the queue weakly so that waiting events keep neither alive;
    // the sender and event are held strongly so they last until the callback.
    std::weak_ptr<HIDEventSystemClient> weak = shared_from_this();
    std::weak_ptr<core::DispatchQueue> on = queue;
    queue->asyncSettled([weak, on, sender, event] {
        if (auto client = weak.lock())
            client->deliver(on.lock(), sender, event);
    });
}

void HIDEventSystemClient::deliver(const std::shared_ptr<core::DispatchQueue>& queue,
                                   const std::shared_ptr<HIDService>& sender,
                                   const std::shared_ptr<const HIDEvent>& event)
{
    // Checked when the block runs, not when it was queued: once the client is unscheduled (on its own queue)
    // or its callback unregistered, nothing more reaches the callback.
    std::vector<Registration> callbacks;
    {
        std::lock_guard lock(m_mutex);
        // Comparing the queues also drops events queued before a move to another queue: a block
        // from the old queue finds the new one here and stops.
        if (!m_queue || m_queue != queue)
            return;
        // Calling from a copy lets a callback register or unregister without changing the list
        // being walked; the change counts from the next event.
        callbacks = m_callbacks;
    }
    for (const auto& r : callbacks)
        if (r.callback(r.target, r.refcon, sender, event))
            break;   // a filtered event goes no further
}

}
