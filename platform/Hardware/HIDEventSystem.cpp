/*
 * Keeps the list of HID services and the clients that watch them, and passes events from one to
 * the other. An event dispatched for a service is first stored there as its current event, then
 * posted to the clients that are scheduled and match the service. One mutex guards the services,
 * the client list and the accept flag; matching and posting work on copies taken under it. Clients
 * are held weakly while each client holds the system, so the two do not keep each other alive.
 */
#include <Hardware/CrownWearer.h>
#include <Hardware/HIDEventSystem.h>
#include <Hardware/HIDEventSystemClient.h>
#include <Hardware/ProfileNode.h>
#include <Hardware/SharedInstance.h>

#include <algorithm>

namespace hw {

namespace {

SharedInstance<HIDEventSystem>& instance()
{
    static SharedInstance<HIDEventSystem> shared;
    return shared;
}

std::shared_ptr<HIDService> readService(const ProfileNode& node)
{
    node.allowOnly({"registryID", "properties", "refusedProperties", "events"});
    uint64_t id = 0;
    // An ID in the profile must be at least 1. Without one, 0 goes to HIDService::create, and the
    // code below asks the service for its ID instead of using this variable.
    if (auto rid = node.optionalMember("registryID"))
        id = static_cast<uint64_t>(rid->integer(1));
    core::Dictionary properties;
    if (auto props = node.optionalMember("properties")) {
        core::Value plain = props->plainValue();
        if (!plain.isDictionary())
            props->fail(std::string("expected an object, found ") + core::kindName(plain.kind()));
        properties = *plain.ifDictionary();
    }
    auto service = HIDService::create(properties, id);
    if (auto refused = node.optionalMember("refusedProperties"))
        refused->forEachElement([&](const ProfileNode& key) { service->refuseProperty(key.string()); });
    if (auto events = node.optionalMember("events")) {
        events->forEachElement([&](const ProfileNode& event) {
            event.allowOnly({"type", "values"});
            // The type is held to 16 bits because a field selector has only its upper 16 bits for
            // it; no selector could match a larger type.
            auto type = static_cast<uint32_t>(event.member("type").integer(0, 0xFFFF));
            std::vector<double> values;
            event.member("values").forEachElement([&](const ProfileNode& v) { values.push_back(v.number()); });
            // No timestamp is given, so the event carries the clock's time at loading. It goes
            // straight to the service, so no client is told.
            service->setCurrentEvent(HIDEvent::create(type, std::move(values), service->registryID()));
        });
    }
    return service;
}

}

std::shared_ptr<HIDEventSystem> HIDEventSystem::shared()
{
    auto system = instance().get();
    // This runs on every call, after the instance has been fetched, so install() has to cope with
    // being called repeatedly.
    CrownWearer::install();
    return system;
}

void HIDEventSystem::setShared(std::shared_ptr<HIDEventSystem> system)
{
    instance().set(std::move(system));
}

std::shared_ptr<HIDEventSystem> HIDEventSystem::create()
{
    return std::make_shared<HIDEventSystem>();
}

std::shared_ptr<HIDEventSystem> HIDEventSystem::fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error)
{
    auto make = [] { return create(); };
    return load(profile, "hid", error, make, [&](auto& system, const ProfileNode& section) {
        section.allowOnly({"acceptsClients", "services"});
        if (auto accepts = section.optionalMember("acceptsClients"))
            system->setAcceptsClients(accepts->boolean());
        if (auto services = section.optionalMember("services")) {
            services->forEachElement([&](const ProfileNode& node) {
                auto service = readService(node);
                // addService accepts a second service with the same ID, and service() would keep
                // finding the first, so duplicates are refused here.
                if (system->service(service->registryID()))
                    node.member("registryID").fail("registry ID given twice");
                system->addService(service);
            });
        }
    });
}

void HIDEventSystem::addService(const std::shared_ptr<HIDService>& service)
{
    if (!service)
        return;
    std::lock_guard lock(m_mutex);
    m_services.push_back(service);
}

void HIDEventSystem::removeService(uint64_t registryID)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_services, [&](const auto& s) { return s->registryID() == registryID; });
}

std::vector<std::shared_ptr<HIDService>> HIDEventSystem::services() const
{
    std::lock_guard lock(m_mutex);
    return m_services;
}

std::shared_ptr<HIDService> HIDEventSystem::service(uint64_t registryID) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& s : m_services)
        if (s->registryID() == registryID)
            return s;
    return {};
}

std::vector<std::shared_ptr<HIDService>> HIDEventSystem::servicesMatching(
    const std::vector<core::Dictionary>& matching) const
{
    std::vector<std::shared_ptr<HIDService>> out;
    // With the services in the outer loop, an entry appears once even when several dictionaries
    // match it, and the result keeps the order of the service list.
    for (const auto& s : services())
        if (std::any_of(matching.begin(), matching.end(), [&](const core::Dictionary& m) { return s->matches(m); }))
            out.push_back(s);
    return out;
}

bool HIDEventSystem::acceptsClients() const
{
    std::lock_guard lock(m_mutex);
    return m_acceptsClients;
}

void HIDEventSystem::setAcceptsClients(bool accepts)
{
    std::lock_guard lock(m_mutex);
    m_acceptsClients = accepts;
}

void HIDEventSystem::addClient(const std::shared_ptr<HIDEventSystemClient>& client)
{
    std::lock_guard lock(m_mutex);
    // Dropping expired entries here keeps the list from growing as clients come and go.
    std::erase_if(m_clients, [](const auto& weak) { return weak.expired(); });
    m_clients.push_back(client);
}

std::vector<std::shared_ptr<HIDEventSystemClient>> HIDEventSystem::liveClients() const
{
    std::vector<std::shared_ptr<HIDEventSystemClient>> clients;
    std::lock_guard lock(m_mutex);
    for (const auto& weak : m_clients)
        if (auto client = weak.lock())
            clients.push_back(client);
    return clients;
}

bool HIDEventSystem::isWatched(uint64_t registryID) const
{
    auto watched = service(registryID);
    if (!watched)
        return false;
    auto clients = liveClients();
    return std::any_of(clients.begin(), clients.end(),
                       [&](const auto& client) { return client->isScheduled() && client->wants(*watched); });
}

size_t HIDEventSystem::dispatchEventFrom(const core::Dictionary& matching, std::shared_ptr<const HIDEvent> event)
{
    auto matched = servicesMatching({matching});
    return matched.empty() ? 0 : dispatchEvent(matched.front()->registryID(), std::move(event));
}

size_t HIDEventSystem::dispatchEvent(uint64_t senderID, std::shared_ptr<const HIDEvent> event)
{
    auto sender = service(senderID);
    if (!sender || !event)
        return 0;
    // Events are immutable, so a different sender ID is corrected in a copy that keeps the type,
    // values and time.
    if (event->senderID() != senderID)
        event = event->withSender(senderID);
    sender->setCurrentEvent(event);
    // The system's mutex is free again after this snapshot, so wants and post can take each
    // client's own mutex without both being held together.
    auto clients = liveClients();
    size_t queued = 0;
    for (const auto& client : clients) {
        if (client->isScheduled() && client->wants(*sender)) {
            client->post(sender, event);
            ++queued;
        }
    }
    // Counts scheduled, matching clients, including one that has no callback registered.
    return queued;
}

}
