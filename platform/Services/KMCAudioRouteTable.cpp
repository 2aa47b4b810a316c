/*
 * Holds the simulated watch's audio routes and plays out what happens when one is picked. A table
 * is built from the profile or from given routes; pick() then schedules an answer on the main
 * queue, which ends in setPicked() or a failure change. Changes reach the listeners through
 * tell(). One mutex guards the routes, the pick, the request record and the listener list, and it
 * is not recursive, so each change releases it before calling tell().
 */
#include <Core/DispatchQueue.h>
#include <Hardware/ProfileNode.h>
#include <Hardware/SharedInstance.h>
#include <Services/KMCAudioRouteTable.h>
#include <algorithm>

namespace {
hw::SharedInstance<KMCAudioRouteTable>& instance()
{
    static hw::SharedInstance<KMCAudioRouteTable> shared;
    return shared;
}

std::shared_ptr<KMCVirtualAudioRoute> speaker()
{
    return std::make_shared<KMCVirtualAudioRoute>("speaker", std::string("Watch"), true, std::string("Speaker"),
                                                  std::nullopt);
}

std::optional<std::string> optionalText(const hw::ProfileNode& node, std::string_view key)
{
    if (auto member = node.optionalMember(key))
        return member->string();
    return std::nullopt;
}
}

std::shared_ptr<KMCAudioRouteTable> KMCAudioRouteTable::shared()
{
    return instance().get();
}

void KMCAudioRouteTable::setShared(std::shared_ptr<KMCAudioRouteTable> table)
{
    instance().set(std::move(table));
}

// The members are filled without the lock because no one else can hold the new table yet.
std::shared_ptr<KMCAudioRouteTable> KMCAudioRouteTable::withRoutes(
    std::vector<std::shared_ptr<KMCVirtualAudioRoute>> routes, std::shared_ptr<KMCVirtualAudioRoute> picked)
{
    auto table = std::make_shared<KMCAudioRouteTable>();
    table->m_routes = std::move(routes);
    table->m_picked = std::move(picked);
    return table;
}

std::shared_ptr<KMCAudioRouteTable> KMCAudioRouteTable::fromProfile(const core::DeviceProfile& profile,
                                                                    core::ErrorPtr* error)
{
    std::vector<std::shared_ptr<KMCVirtualAudioRoute>> routes;
    std::shared_ptr<KMCVirtualAudioRoute> picked;
    // Tells a missing list from an empty one: without "routes" the table gets the speaker, already
    // picked, while "routes": [] gives a table with no routes and none picked.
    bool described = false;
    auto failure = hw::readProfileSection(profile, "audio", [&](const hw::ProfileNode& section) {
        auto list = section.optionalMember("routes");
        if (!list)
            return;
        described = true;
        size_t index = 0;
        list->forEachElement([&](const hw::ProfileNode& node) {
            // "portType" belongs to the audio session, which reads the same list.
            node.allowOnly({"name", "speaker", "systemRoute", "bluetoothDevice", "picked", "pick", "pickDelay",
                            "portType"});
            bool isSpeaker = node.has("speaker") && node.member("speaker").boolean();
            // Identifiers follow the position in the list, so the first entry is "route-0" and the
            // second "route-1"; reordering the profile changes them.
            auto route = std::make_shared<KMCVirtualAudioRoute>("route-" + std::to_string(index++),
                                                                optionalText(node, "name"), isSpeaker,
                                                                optionalText(node, "systemRoute"),
                                                                optionalText(node, "bluetoothDevice"));
            KMCRoutePickOutcome outcome = KMCRoutePickOutcome::Connect;
            if (auto pick = node.optionalMember("pick")) {
                std::string text = pick->string();
                if (text == "fail")
                    outcome = KMCRoutePickOutcome::Fail;
                else if (text == "silent")
                    outcome = KMCRoutePickOutcome::Silent;
                else if (text != "connect")
                    pick->fail("expected \"connect\", \"fail\" or \"silent\"");
            }
            double delay = 1.0;
            if (auto node2 = node.optionalMember("pickDelay")) {
                delay = node2->number();
                // The negated comparison also refuses a NaN.
                if (!(delay >= 0) || delay > 3600)
                    node2->fail("expected a delay of 0 to 3600 seconds");
            }
            route->setPickBehaviour(outcome, delay);
            if (node.has("picked") && node.member("picked").boolean()) {
                // A second entry with "picked": true is an error; having none is allowed and
                // leaves no route picked.
                if (picked)
                    node.fail("only one route may be picked");
                picked = route;
            }
            routes.push_back(route);
        });
    });
    if (failure) {
        if (error)
            *error = failure;
        // Entries read before the bad one are already in the list. If the third of three is
        // malformed, the first two are dropped here and the table falls back to the speaker alone.
        routes.clear();
        picked.reset();
        described = false;
    }
    if (!described) {
        routes = {speaker()};
        picked = routes.front();
    }
    return withRoutes(std::move(routes), std::move(picked));
}

std::vector<std::shared_ptr<KMCVirtualAudioRoute>> KMCAudioRouteTable::routes() const
{
    std::lock_guard lock(m_mutex);
    return m_routes;
}

std::shared_ptr<KMCVirtualAudioRoute> KMCAudioRouteTable::pickedRoute() const
{
    std::lock_guard lock(m_mutex);
    return m_picked;
}

bool KMCAudioRouteTable::isPicked(const KMCVirtualAudioRoute& route) const
{
    std::lock_guard lock(m_mutex);
    // The comparison runs under the lock, so isEqualToRoute must not call back into this table.
    return m_picked && m_picked->isEqualToRoute(route);
}

std::vector<std::string> KMCAudioRouteTable::pickRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_pickRequests;
}

void KMCAudioRouteTable::pick(const std::shared_ptr<KMCVirtualAudioRoute>& route)
{
    if (!route)
        return;
    {
        std::lock_guard lock(m_mutex);
        // Recorded before the outcome is looked at, so silent picks show up in pickRequests() as
        // well.
        m_pickRequests.push_back(route->identifier());
    }
    if (route->pickOutcome() == KMCRoutePickOutcome::Silent)
        return;
    // Outcome and delay are both read now; changing the route's pick behaviour later does not
    // affect this pick.
    auto outcome = route->pickOutcome();
    auto table = shared_from_this();
    // The captured pointer keeps the table alive until the answer. Picks do not cancel each other:
    // picking A with a delay of 3 and at once B with a delay of 1 makes B the picked route after 1
    // second and A after 3.
    core::DispatchQueue::main()->after(route->pickDelay(), [route, outcome, table] {
        if (outcome == KMCRoutePickOutcome::Connect) {
            table->setPicked(route);
        } else {
            // Having a Bluetooth device decides the kind of failure, even if the route also names
            // a system route.
            table->tell(route->bluetoothDevice() ? Change::BluetoothFailed : Change::SystemRouteFailed);
        }
    });
}

void KMCAudioRouteTable::addRoute(const std::shared_ptr<KMCVirtualAudioRoute>& route)
{
    {
        std::lock_guard lock(m_mutex);
        m_routes.push_back(route);
    }
    tell(Change::Routes);
}

// Removing the picked route leaves nothing picked; no other route takes its place. Listeners are
// told even when no route had the identifier.
void KMCAudioRouteTable::removeRoute(const std::string& identifier)
{
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_routes, [&](const auto& r) { return r->identifier() == identifier; });
        if (m_picked && m_picked->identifier() == identifier)
            m_picked.reset();
    }
    tell(Change::Routes);
}

void KMCAudioRouteTable::setPicked(const std::shared_ptr<KMCVirtualAudioRoute>& route)
{
    {
        std::lock_guard lock(m_mutex);
        m_picked = route;
    }
    tell(Change::Routes);
}

std::shared_ptr<void> KMCAudioRouteTable::addListener(Listener listener)
{
    // The table keeps only a weak pointer, so the returned token is what keeps the listener alive.
    // A caller that ignores the result is never called.
    auto holder = std::make_shared<Listener>(std::move(listener));
    std::lock_guard lock(m_mutex);
    m_listeners.push_back(holder);
    return holder;
}

void KMCAudioRouteTable::tell(Change change)
{
    // Listeners are called from this list after the lock is released, since they may ask the table
    // for its routes, which would deadlock under it. The strong pointers keep a listener intact if
    // its token is dropped meanwhile, so it can still get this last call.
    std::vector<std::shared_ptr<Listener>> listeners;
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_listeners, [](const auto& w) { return w.expired(); });
        for (auto& w : m_listeners)
            if (auto l = w.lock())
                listeners.push_back(l);
    }
    for (auto& l : listeners)
        (*l)(change);
}
