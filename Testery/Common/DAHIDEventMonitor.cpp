/*
 * Connects one HID system client to a delegate and keeps the services on which properties can be
 * set. A start creates the client, sets its matching, looks up the needed services and only then
 * schedules it on a new queue; a failure on the way undoes what that start had done. Events arrive
 * through the static callback, which finds the monitor in its refcon and asks for the delegate
 * anew for each event. Property writes and the teardown in stopMonitoring run on the same queue,
 * so they do not overlap.
 */
#include <Testery/Common/DAHIDEventMonitor.h>

#include <Vexbase/DiagnosticLogHandle.h>
#include <vector>

namespace {

const core::Log& testLog()
{
    static const core::Log log = DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests);
    return log;
}

bool validIndex(int64_t event)
{
    return event >= 0 && static_cast<uint64_t>(event) < DAHIDEventMonitor::kEntryCount;
}

// A missing or non-numeric property is no match. The comparison in double is exact for the small
// page and usage numbers of the table.
bool equalsInteger(const std::optional<core::Value>& value, int64_t expected)
{
    return value && value->isNumber() && value->doubleValue() == static_cast<double>(expected);
}

}

std::shared_ptr<DAHIDEventMonitor> DAHIDEventMonitor::sharedInstance()
{
    // Made once, from any thread, and kept past static destruction: HID queues may still deliver at exit.
    static auto* monitor = new std::shared_ptr<DAHIDEventMonitor>(std::make_shared<DAHIDEventMonitor>());
    return *monitor;
}

// The position in this list is the event number that callers pass, so the order must stay that of
// the Entry enum.
DAHIDEventMonitor::DAHIDEventMonitor()
    : m_table{{
          {0xFF00, 0x03, true, {}},
          {0xFF00, 0x09, true, {}},
          {0x0D, 0x04, false, {}},
          {0xFF0B, 0x01, false, {}},
          {0xFF00, 0x0A, true, {}},
          {0x20, 0x31, true, {}},
          {0xFF00, 0x04, true, {}},
      }}
{
}

// Takes no lock: the three values read here are not written after construction, unlike
// serviceClient.
core::Array DAHIDEventMonitor::HIDEvents() const
{
    core::MutableArray table;
    for (const auto& entry : m_table)
        table.append(core::Dictionary{{"usagePage", entry.usagePage},
                                      {"usage", entry.usage},
                                      {"needServiceClient", entry.needServiceClient}});
    return table.build();
}

std::shared_ptr<DAHIDEventMonitorDelegate> DAHIDEventMonitor::delegate() const
{
    std::lock_guard lock(m_mutex);
    // The caller gets a strong reference, so the delegate cannot be destroyed while it handles an
    // event.
    return m_delegate.lock();
}

void DAHIDEventMonitor::setDelegate(std::weak_ptr<DAHIDEventMonitorDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

bool DAHIDEventMonitor::currentlyMonitoring() const
{
    std::lock_guard lock(m_mutex);
    return m_currentlyMonitoring;
}

std::shared_ptr<hw::HIDService> DAHIDEventMonitor::serviceClientForHIDEvent(uint64_t event) const
{
    std::lock_guard lock(m_mutex);
    return event < kEntryCount ? m_table[event].serviceClient : nullptr;
}

std::shared_ptr<core::DispatchQueue> DAHIDEventMonitor::eventQueue() const
{
    std::lock_guard lock(m_mutex);
    return m_queue;
}

bool DAHIDEventMonitor::startMonitoringWithHIDEvents(const std::set<int64_t>& events)
{
    if (currentlyMonitoring())
        return false;
    m_client = hw::HIDEventSystemClient::create(hw::HIDClientType::Monitor);
    if (!m_client) {
        testLog().error("[ERROR] - Could not open HID system.");
        return false;
    }
    if (!systemClientSetupWithHIDEvents(events)) {
        testLog().error("[ERROR] - Could not set up system client.");
        // The client exists but is not scheduled yet; without this it would outlive the failed
        // start.
        cleanUpSystemClient();
        return false;
    }
    std::vector<int64_t> lookedUp;
    bool found = true;
    for (int64_t event : events) {
        // The index needs no check here: the set-up above refuses the whole set when one index is
        // outside 0 to 6.
        const auto& entry = m_table[static_cast<size_t>(event)];
        // An entry whose service is already recorded is skipped and stays out of `lookedUp`, so a
        // later failure does not drop it.
        if (!entry.needServiceClient || serviceClientForHIDEvent(static_cast<uint64_t>(event)))
            continue;
        // After the first failure no more lookups are made, but the message is still logged for
        // each remaining entry that needs a service. With {0, 1, 6} and no service for 1, it
        // appears twice, for 1 and for 6.
        if (found) {
            found = findServiceClientForHIDEvent(event);
            if (found)
                lookedUp.push_back(event);
        }
        if (!found)
            testLog().error("[ERROR] - Could not find plugin.");
    }
    if (!found) {
        cleanUpSystemClient();
        std::lock_guard lock(m_mutex);
        for (int64_t event : lookedUp)
            m_table[static_cast<size_t>(event)].serviceClient.reset();
        return false;
    }
    auto queue = core::DispatchQueue::create(kQueueLabel);
    {
        // The queue is published before the client is scheduled on it, so a delegate can already
        // find it through eventQueue() at the first event.
        std::lock_guard lock(m_mutex);
        m_queue = queue;
    }
    m_client->scheduleWithDispatchQueue(queue);
    // `this` is both target and refcon; cleanUpSystemClient must unregister with the same pair.
    m_client->registerEventCallback(_HIDEventFilterCallback, this, this);
    std::lock_guard lock(m_mutex);
    // Set last, so the flag is true only after a start that went through.
    m_currentlyMonitoring = true;
    return true;
}

bool DAHIDEventMonitor::systemClientSetupWithHIDEvents(const std::set<int64_t>& events)
{
    if (!m_client || events.empty())
        return false;
    std::vector<core::Dictionary> matching;
    // The matching is built in full before it is applied: for {0, 7} entry 0 is added, 7 is
    // refused, and the client is left without any matching.
    for (int64_t event : events) {
        if (!validIndex(event)) {
            testLog().error("[ERROR] - Invalid HID Event");
            return false;
        }
        const auto& entry = m_table[static_cast<size_t>(event)];
        matching.push_back(core::Dictionary{{"PrimaryUsagePage", entry.usagePage}, {"PrimaryUsage", entry.usage}});
    }
    m_client->setMatchingMultiple(matching);
    return true;
}

bool DAHIDEventMonitor::findServiceClientForHIDEvent(int64_t event)
{
    if (!m_client || !validIndex(event))
        return false;
    auto services = m_client->copyServices();
    std::shared_ptr<hw::HIDService> found;
    if (services) {
        const auto& entry = m_table[static_cast<size_t>(event)];
        // The last matching service of the list wins.
        for (const auto& service : *services)
            if (equalsInteger(service->property("PrimaryUsagePage"), entry.usagePage) &&
                equalsInteger(service->property("PrimaryUsage"), entry.usage))
                found = service;
    }
    if (!found) {
        testLog().error("[ERROR] - Service client could not be found.");
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_table[static_cast<size_t>(event)].serviceClient = found;
    return true;
}

// Must not be called on the monitor's own queue, since sync would wait for itself. The answer is
// true only when the client accepted the value.
bool DAHIDEventMonitor::serviceClientSetPropertyValue(const core::Value& value, const std::string& key, uint64_t event)
{
    auto queue = eventQueue();
    // The queue outlasts a stop, so a call made after stopping gets past this test and fails below
    // for want of a recorded service.
    if (!queue || event >= kEntryCount)
        return false;
    bool accepted = false;
    queue->sync([&] {
        auto service = serviceClientForHIDEvent(event);
        if (!service) {
            testLog().error("[ERROR] - Service client does not exist.");
            return;
        }
        auto client = m_client;
        accepted = client && client->setServiceProperty(service, key, value);
    });
    return accepted;
}

void DAHIDEventMonitor::stopMonitoring()
{
    {
        std::lock_guard lock(m_mutex);
        m_currentlyMonitoring = false;
    }
    // Running the teardown on the queue lets callbacks already there finish first. No queue means
    // that no start ever got as far as scheduling, so there is no client to take down.
    if (auto queue = eventQueue())
        queue->sync([this] { cleanUpSystemClient(); });
    // After the teardown, so a property write queued before it still finds its service.
    dropServiceClients();
}

void DAHIDEventMonitor::cleanUpSystemClient()
{
    if (!m_client)
        return;
    // A client from a failed start was never scheduled.
    if (m_client->isScheduled())
        m_client->unscheduleFromDispatchQueue();
    m_client->unregisterEventCallback(this, this);
    m_client.reset();
}

void DAHIDEventMonitor::dropServiceClients()
{
    std::lock_guard lock(m_mutex);
    for (auto& entry : m_table)
        entry.serviceClient.reset();
}

bool DAHIDEventMonitor::_HIDEventFilterCallback(void*, void* refcon, const std::shared_ptr<hw::HIDService>&,
                                                const std::shared_ptr<const hw::HIDEvent>& event)
{
    if (!refcon)
        return false;
    // delegate() has released the mutex by the time the handler runs, so the handler may call
    // setDelegate without a deadlock.
    if (auto delegate = static_cast<DAHIDEventMonitor*>(refcon)->delegate())
        delegate->handleHIDEvent(event);
    return false;
}
