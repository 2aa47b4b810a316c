/*
 * Plays a Bluetooth radio from a script: a BluetoothBehaviour, which can be read from the profile,
 * decides which calls succeed, what they report and when. A client attaches a session, receives
 * its handle with the attached event, and asks it for the local device, which handles power, and
 * for discovery agents, which scan. Calls check their handle and change state under m_mutex and
 * return a code at once; events follow as blocks on the session's queue, where callbacks run
 * without that mutex and may call back in. Detaching a session invalidates its local device and
 * agents.
 */
#include <Hardware/ProfileNode.h>
#include <Hardware/SharedInstance.h>
#include <Radios/BluetoothStack.h>
#include <algorithm>
#include <cstring>

namespace radios {

// The session owns its local device, while the device and the agents point back weakly, so no
// cycle keeps a session alive. userData is weak too: it is locked when an event is delivered, and
// the callback gets null once the client's object is gone.
struct BTSessionImpl {
    std::string name;
    BTSessionCallbacks callbacks;
    std::weak_ptr<void> userData;
    std::shared_ptr<core::DispatchQueue> queue;
    bool attached = true;
    BTLocalDeviceHandle local;
};

struct BTLocalDeviceImpl {
    std::weak_ptr<BTSessionImpl> session;
    std::optional<BTLocalDeviceCallbacks> callbacks;
    std::weak_ptr<void> userData;
};

// valid is cleared for good by discoveryAgentDestroy, while scan changes from run to run.
struct BTDiscoveryAgentImpl {
    std::weak_ptr<BTSessionImpl> session;
    BTDiscoveryCallbacks callbacks;
    std::weak_ptr<void> userData;
    bool valid = true;
    uint64_t scan = 0;   // the scan running on it, 0 for none
};

struct BTDeviceImpl {
    BluetoothBehaviour::Device device;
};

namespace {
hw::SharedInstance<BluetoothStack>& instance()
{
    static hw::SharedInstance<BluetoothStack> shared;
    return shared;
}

double seconds(const hw::ProfileNode& node)
{
    double s = node.number();
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(s >= 0 && s <= 3600))
        node.fail("expected 0 to 3600 seconds");
    return s;
}

template <typename E>
E choice(const hw::ProfileNode& node, std::initializer_list<std::pair<const char*, E>> options)
{
    std::string text = node.string();
    std::string expected;
    for (const auto& [name, value] : options) {
        if (text == name)
            return value;
        // Collected during the search so that a miss can list the choices, as in: expected one of
        // "on", "off".
        expected += (expected.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    }
    // No return follows, so fail has to leave the function by itself.
    node.fail("expected one of " + expected);
}

BluetoothBehaviour readBehaviour(const hw::ProfileNode& section)
{
    using B = BluetoothBehaviour;
    section.allowOnly({"power", "unknownPowerReads", "failingPowerReads", "powerChange", "powerChangeDelay",
                       "powerChangeEvents", "attach", "attachEventDelay", "localDevice", "localDeviceCallbacks",
                       "discoveryAgent", "scan", "devices"});
    // A key left out of the section keeps the default that BluetoothBehaviour gives it.
    B b;
    if (auto power = section.optionalMember("power"))
        b.powerOn = choice<bool>(*power, {{"on", true}, {"off", false}});
    if (auto n = section.optionalMember("unknownPowerReads"))
        b.unknownPowerReads = static_cast<int>(n->integer(0, 100));
    if (auto n = section.optionalMember("failingPowerReads"))
        b.failingPowerReads = static_cast<int>(n->integer(0, 100));
    if (auto change = section.optionalMember("powerChange"))
        b.powerChange = choice<B::PowerChange>(
            *change, {{"signals", B::PowerChange::Signals}, {"fails", B::PowerChange::Fails},
                      {"silent", B::PowerChange::Silent}});
    if (auto delay = section.optionalMember("powerChangeDelay"))
        b.powerChangeDelay = seconds(*delay);
    if (auto n = section.optionalMember("powerChangeEvents"))
        b.powerChangeEvents = static_cast<int>(n->integer(0, 10));
    if (auto attach = section.optionalMember("attach"))
        b.attach = choice<B::Attach>(
            *attach, {{"ok", B::Attach::Ok}, {"fails", B::Attach::Fails}, {"silent", B::Attach::Silent}});
    if (auto delay = section.optionalMember("attachEventDelay"))
        b.attachEventDelay = seconds(*delay);
    if (auto flag = section.optionalMember("localDevice"))
        b.localDevice = flag->boolean();
    if (auto flag = section.optionalMember("localDeviceCallbacks"))
        b.localDeviceCallbacks = flag->boolean();
    if (auto flag = section.optionalMember("discoveryAgent"))
        b.discoveryAgent = flag->boolean();
    if (auto scan = section.optionalMember("scan")) {
        scan->allowOnly({"start", "stopsAfter", "stopCommand"});
        if (auto start = scan->optionalMember("start"))
            b.scanStart = choice<B::ScanStart>(
                *start, {{"ok", B::ScanStart::Ok}, {"fails", B::ScanStart::Fails},
                         {"unreported", B::ScanStart::Unreported}});
        // null has a meaning of its own here: the scan does not end by itself. Leaving the key out
        // keeps the default instead.
        if (auto stops = scan->optionalMember("stopsAfter"))
            b.scanStopsAfter = stops->value().isNull() ? std::nullopt : std::optional<double>(seconds(*stops));
        if (auto stop = scan->optionalMember("stopCommand"))
            b.stopCommandHonoured = choice<bool>(*stop, {{"honoured", true}, {"ignored", false}});
    }
    if (auto devices = section.optionalMember("devices"))
        devices->forEachElement([&](const hw::ProfileNode& node) {
            node.allowOnly({"address", "name", "defaultName", "type", "class", "foundAfter"});
            B::Device d;
            d.address = node.member("address").string();
            // null counts as no name, so deviceGetName fails for this device; an empty text would
            // count as a name.
            if (auto name = node.optionalMember("name"); name && !name->value().isNull())
                d.name = name->string();
            if (auto name = node.optionalMember("defaultName"); name && !name->value().isNull())
                d.defaultName = name->string();
            // The range is that of uint32_t, so the cast loses nothing.
            if (auto type = node.optionalMember("type"))
                d.type = static_cast<uint32_t>(type->integer(0, UINT32_MAX));
            if (auto cls = node.optionalMember("class"))
                d.deviceClass = static_cast<uint32_t>(cls->integer(0, UINT32_MAX));
            if (auto after = node.optionalMember("foundAfter"))
                d.foundAfter = seconds(*after);
            b.devices.push_back(std::move(d));
        });
    return b;
}
}

std::shared_ptr<BluetoothStack> BluetoothStack::shared()
{
    return instance().get();
}

void BluetoothStack::setShared(std::shared_ptr<BluetoothStack> stack)
{
    instance().set(std::move(stack));
}

std::shared_ptr<BluetoothStack> BluetoothStack::create(BluetoothBehaviour behaviour)
{
    return std::make_shared<BluetoothStack>(std::move(behaviour));
}

// m_power is worked out from the member, since the parameter has been moved from by then;
// m_behaviour must therefore be declared before m_power in the class.
BluetoothStack::BluetoothStack(BluetoothBehaviour behaviour)
    : m_behaviour(std::move(behaviour)), m_power(m_behaviour.powerOn ? kBTModulePowerOn : kBTModulePowerOff)
{
}

std::shared_ptr<BluetoothStack> BluetoothStack::fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error)
{
    // A watch without the section has no radio: attaching fails.
    auto make = [] {
        BluetoothBehaviour none;
        none.attach = BluetoothBehaviour::Attach::Fails;
        return create(none);
    };
    return load(profile, "bluetooth", error, make, [&](auto& stack, const hw::ProfileNode& section) {
        // Replaces the stack that make built, so a section without "attach" gets the default and
        // not the failing attach of a watch without a radio.
        stack = create(readBehaviour(section));
    });
}

// The three overloads expect the caller to hold m_mutex. Validity follows the chain of handles: a
// local device needs an attached session, an agent that and its own valid flag, so clearing
// attached invalidates them all at once.
bool BluetoothStack::isValidLocked(const BTSessionHandle& session) const
{
    return session && session->attached;
}

bool BluetoothStack::isValidLocked(const BTLocalDeviceHandle& device) const
{
    return device && isValidLocked(device->session.lock());
}

bool BluetoothStack::isValidLocked(const BTDiscoveryAgentHandle& agent) const
{
    return agent && agent->valid && isValidLocked(agent->session.lock());
}

// Hands the block to the session's queue and remembers that queue for settleDeliveries. Callers
// already hold m_mutex, so the list of queues has a mutex of its own, taken second; taking the two
// in the opposite order elsewhere could deadlock.
void BluetoothStack::deliver(const BTSessionHandle& session, double delay, std::function<void()> block)
{
    {
        std::lock_guard lock(m_queuesMutex);
        bool known = false;
        // An expired entry locks to null and cannot match, as sessionAttach refuses a null queue.
        // Expired entries are dropped when a new queue is added, which keeps the list from growing
        // with short-lived queues.
        for (const auto& weak : m_queues)
            known |= weak.lock() == session->queue;
        if (!known) {
            std::erase_if(m_queues, [](const auto& weak) { return weak.expired(); });
            m_queues.push_back(session->queue);
        }
    }
    if (delay > 0)
        session->queue->after(delay, std::move(block));
    else
        session->queue->async(std::move(block));
}

int32_t BluetoothStack::sessionAttach(const std::string& name, BTSessionCallbacks callbacks,
                                      std::weak_ptr<void> userData, std::shared_ptr<core::DispatchQueue> queue)
{
    // The new handle reaches the client through the attached event and not through this call, so a
    // callback for it is required.
    if (!queue || !callbacks.sessionEvent)
        return kBTErrorBadArgument;
    std::lock_guard lock(m_mutex);
    if (m_behaviour.attach == BluetoothBehaviour::Attach::Fails)
        return kBTErrorFailed;
    auto session = std::make_shared<BTSessionImpl>();
    session->name = name;
    session->callbacks = std::move(callbacks);
    session->userData = std::move(userData);
    session->queue = std::move(queue);
    m_sessions.push_back(session);
    // With Silent the session is kept and success returned, but no event comes and the client is
    // left without a handle. The block holds the session strongly until it has run.
    if (m_behaviour.attach == BluetoothBehaviour::Attach::Ok)
        deliver(session, m_behaviour.attachEventDelay, [session] {
            session->callbacks.sessionEvent(session, BT_SESSION_ATTACHED, 0, session->userData.lock());
        });
    return kBTSuccess;
}

// Waits until blocks already waiting on the known queues have run, by putting an empty block
// behind them on each. Blocks whose delay has not passed yet are not waited for.
void BluetoothStack::settleDeliveries()
{
    std::vector<std::shared_ptr<core::DispatchQueue>> queues;
    {
        std::lock_guard lock(m_queuesMutex);
        for (const auto& weak : m_queues)
            if (auto queue = weak.lock())
                queues.push_back(queue);
    }
    // The mutex is released by now, because a block being waited for may call the stack and need
    // the same mutex in deliver.
    for (const auto& queue : queues)
        queue->sync([] {});
}

int32_t BluetoothStack::sessionDetach(const BTSessionHandle& session)
{
    std::lock_guard lock(m_mutex);
    if (!isValidLocked(session))
        return kBTErrorMissingHandle;
    // Erasing drops the stack's own reference; the copy in the block keeps the session alive for
    // the detached event, which deliver passes on without asking whether the session is still
    // attached. A second detach finds attached false and returns kBTErrorMissingHandle.
    session->attached = false;
    std::erase(m_sessions, session);
    deliver(session, 0, [session] {
        session->callbacks.sessionEvent(session, BT_SESSION_DETACHED, 0, session->userData.lock());
    });
    return kBTSuccess;
}

int32_t BluetoothStack::localDeviceGetDefault(const BTSessionHandle& session, BTLocalDeviceHandle* device)
{
    if (!device)
        return kBTErrorBadArgument;
    std::lock_guard lock(m_mutex);
    if (!isValidLocked(session))
        return kBTErrorMissingHandle;
    if (!m_behaviour.localDevice)
        return kBTErrorFailed;
    // Made on the first request and reused, so later requests on this session return the same
    // device with the callbacks already registered on it.
    if (!session->local) {
        session->local = std::make_shared<BTLocalDeviceImpl>();
        session->local->session = session;
    }
    *device = session->local;
    return kBTSuccess;
}

int32_t BluetoothStack::localDeviceAddCallbacks(const BTLocalDeviceHandle& device, BTLocalDeviceCallbacks callbacks,
                                                std::weak_ptr<void> userData)
{
    std::lock_guard lock(m_mutex);
    if (!isValidLocked(device))
        return kBTErrorMissingHandle;
    if (!m_behaviour.localDeviceCallbacks)
        return kBTErrorFailed;
    // Replaces an earlier set; a device has one set of callbacks, not a list.
    device->callbacks = std::move(callbacks);
    device->userData = std::move(userData);
    return kBTSuccess;
}

int32_t BluetoothStack::localDeviceRemoveCallbacks(const BTLocalDeviceHandle& device)
{
    std::lock_guard lock(m_mutex);
    if (!isValidLocked(device))
        return kBTErrorMissingHandle;
    // Power events look up the callbacks when they run, so those still queued pass in silence
    // after this.
    device->callbacks.reset();
    return kBTSuccess;
}

int32_t BluetoothStack::localDeviceGetModulePower(const BTLocalDeviceHandle& device, int module, uint32_t* state)
{
    std::lock_guard lock(m_mutex);
    if (!isValidLocked(device))
        return kBTErrorMissingHandle;
    if (!state || module != kBTModuleRadio)
        return kBTErrorBadArgument;
    // Reads with a valid handle and arguments are counted across all sessions. With
    // unknownPowerReads 2 and failingPowerReads 1, reads 0 and 1 succeed with the unknown state,
    // read 2 fails, and from read 3 on the real state is given.
    int read = m_reads++;
    if (read < m_behaviour.unknownPowerReads) {
        *state = kBTModulePowerUnknown;
        return kBTSuccess;
    }
    if (read < m_behaviour.unknownPowerReads + m_behaviour.failingPowerReads)
        return kBTErrorFailed;
    *state = m_power;
    return kBTSuccess;
}

int32_t BluetoothStack::localDeviceSetModulePower(const BTLocalDeviceHandle& device, int module, uint32_t state)
{
    std::lock_guard lock(m_mutex);
    if (!isValidLocked(device))
        return kBTErrorMissingHandle;
    if (module != kBTModuleRadio || (state != kBTModulePowerOn && state != kBTModulePowerOff))
        return kBTErrorBadArgument;
    if (m_behaviour.powerChange == BluetoothBehaviour::PowerChange::Fails)
        return kBTErrorFailed;
    // The new state can be read at once, before an event tells of it. With Silent it is set and
    // recorded all the same but no event follows; with Fails neither happens, as the call has
    // returned above.
    m_power = state;
    m_powerRequests.push_back(state);
    if (m_behaviour.powerChange == BluetoothBehaviour::PowerChange::Signals) {
        auto session = device->session.lock();
        // The events are spaced by the delay: with powerChangeDelay 0.5 and powerChangeEvents 3
        // they come after 0.5, 1.0 and 1.5 seconds. They are sent even when the requested state is
        // the one the radio already had.
        for (int i = 1; i <= m_behaviour.powerChangeEvents; ++i)
            deliver(session, m_behaviour.powerChangeDelay * i, [device] {
                if (device->callbacks && device->callbacks->statusEvent)
                    device->callbacks->statusEvent(device, BT_LOCAL_DEVICE_POWER_STATE_CHANGED, 0,
                                                   device->userData.lock());
            });
    }
    return kBTSuccess;
}

int32_t BluetoothStack::discoveryAgentCreate(const BTSessionHandle& session, BTDiscoveryCallbacks callbacks,
                                             std::weak_ptr<void> userData, BTDiscoveryAgentHandle* agent)
{
    if (!agent)
        return kBTErrorBadArgument;
    std::lock_guard lock(m_mutex);
    if (!isValidLocked(session))
        return kBTErrorMissingHandle;
    if (!m_behaviour.discoveryAgent)
        return kBTErrorFailed;
    auto made = std::make_shared<BTDiscoveryAgentImpl>();
    made->session = session;
    made->callbacks = std::move(callbacks);
    made->userData = std::move(userData);
    // The client owns the agent and the list holds weak references for isScanning, so entries of
    // agents that are gone are cleared out here.
    std::erase_if(m_agents, [](const auto& weak) { return weak.expired(); });
    m_agents.push_back(made);
    *agent = made;
    return kBTSuccess;
}

int32_t BluetoothStack::discoveryAgentDestroy(const BTDiscoveryAgentHandle& agent)
{
    std::lock_guard lock(m_mutex);
    // An attached session is not asked for, so an agent can still be destroyed after its session
    // was detached.
    if (!agent || !agent->valid)
        return kBTErrorMissingHandle;
    agent->valid = false;
    // Pending found and stopped events carry the old scan number, which no longer matches, and
    // drop out.
    agent->scan = 0;
    return kBTSuccess;
}

// mode and duration have no effect, as the behaviour decides how a scan goes. Power is checked
// before a running scan, so starting again with the radio off gives kBTErrorNotPowered and not
// kBTErrorBusy.
int32_t BluetoothStack::discoveryAgentStartScan(const BTDiscoveryAgentHandle& agent, int mode, int duration)
{
    (void)mode;
    (void)duration;
    std::lock_guard lock(m_mutex);
    if (!isValidLocked(agent))
        return kBTErrorMissingHandle;
    if (m_behaviour.scanStart == BluetoothBehaviour::ScanStart::Fails)
        return kBTErrorFailed;
    if (m_power != kBTModulePowerOn)
        return kBTErrorNotPowered;
    if (agent->scan != 0)
        return kBTErrorBusy;
    // The number tells one run from the next, and 0 is kept for none. If scan 4 ends and scan 5
    // starts on the same agent, a device event still pending from 4 finds 5 and is dropped, not
    // reported as a find of the new scan.
    const uint64_t scan = m_nextScan++;
    agent->scan = scan;
    auto session = agent->session.lock();
    // Held by the blocks so that the stack and its mutex outlive them. shared_from_this needs a
    // stack owned by a shared_ptr, which create provides.
    auto stack = shared_from_this();
    // With Unreported the scan runs and finds devices, but its start is not announced.
    if (m_behaviour.scanStart == BluetoothBehaviour::ScanStart::Ok)
        deliver(session, 0.05, [agent] {
            if (agent->callbacks.statusEvent)
                agent->callbacks.statusEvent(agent, BT_DISCOVERY_SCAN_STARTED, 0, agent->userData.lock());
        });
    for (const auto& found : m_behaviour.devices) {
        // A copy is made for each scan, so the handle stays usable after setBehaviour has replaced
        // the list. foundAfter counts from the start of the scan; at 0 the device is queued at
        // once, ahead of the started event.
        auto device = std::make_shared<BTDeviceImpl>(BTDeviceImpl{found});
        deliver(session, found.foundAfter, [stack, agent, device, scan] {
            {
                // The lock covers the comparison alone; the callback below runs without it and may
                // itself stop the scan.
                std::lock_guard lock(stack->m_mutex);
                if (agent->scan != scan)
                    return;
            }
            if (agent->callbacks.discoveryEvent)
                agent->callbacks.discoveryEvent(agent, BT_DISCOVERY_DEVICE_FOUND, device, 0, agent->userData.lock());
        });
    }
    // Without a value the scan runs on until it is stopped or its agent destroyed.
    if (m_behaviour.scanStopsAfter)
        deliver(session, *m_behaviour.scanStopsAfter, [stack, agent, scan] { stack->scanEnded(agent, scan); });
    return kBTSuccess;
}

int32_t BluetoothStack::discoveryAgentStopScan(const BTDiscoveryAgentHandle& agent)
{
    std::lock_guard lock(m_mutex);
    if (!isValidLocked(agent))
        return kBTErrorMissingHandle;
    // Stopping is not immediate: the agent stays busy until scanEnded runs 0.1 seconds later, and
    // a start before then gives kBTErrorBusy. An ignored command, or one with no scan running,
    // returns success too but brings no stopped event.
    if (agent->scan != 0 && m_behaviour.stopCommandHonoured) {
        auto stack = shared_from_this();
        deliver(agent->session.lock(), 0.1, [stack, agent, scan = agent->scan] { stack->scanEnded(agent, scan); });
    }
    return kBTSuccess;
}

// Reached from both the scan's own time limit and the stop command. Whichever comes first clears
// the number, so the other finds a mismatch and the stopped event is sent once per scan.
void BluetoothStack::scanEnded(const BTDiscoveryAgentHandle& agent, uint64_t scan)
{
    {
        std::lock_guard lock(m_mutex);
        if (agent->scan != scan)
            return;
        // Cleared before the callback so that the client can start the next scan from within it.
        agent->scan = 0;
    }
    if (agent->callbacks.statusEvent)
        agent->callbacks.statusEvent(agent, BT_DISCOVERY_SCAN_STOPPED, 0, agent->userData.lock());
}

// Shared by the text getters. A missing text fails and leaves the buffer as it was, while an empty
// one succeeds and writes just the terminator.
int32_t BluetoothStack::copyText(const std::optional<std::string>& text, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return kBTErrorBadArgument;
    if (!text)
        return kBTErrorFailed;
    // One byte is kept for the terminator, and a longer text is cut without an error: "Budrin"
    // into a buffer of 5 gives "Budr". The check for size 0 above keeps size - 1 from wrapping
    // round.
    size_t n = std::min(text->size(), size - 1);
    std::memcpy(buffer, text->data(), n);
    buffer[n] = '\0';
    return kBTSuccess;
}

// The device getters take no lock and ask for no session: the handle holds its own copy of the
// device, which is not changed after the scan made it. It therefore stays readable after the
// session is detached.
int32_t BluetoothStack::deviceGetAddressString(const BTDeviceHandle& device, char* buffer, size_t size)
{
    return device ? copyText(device->device.address, buffer, size) : kBTErrorMissingHandle;
}

int32_t BluetoothStack::deviceGetName(const BTDeviceHandle& device, char* buffer, size_t size)
{
    return device ? copyText(device->device.name, buffer, size) : kBTErrorMissingHandle;
}

int32_t BluetoothStack::deviceGetDefaultName(const BTDeviceHandle& device, char* buffer, size_t size)
{
    return device ? copyText(device->device.defaultName, buffer, size) : kBTErrorMissingHandle;
}

int32_t BluetoothStack::deviceGetDeviceType(const BTDeviceHandle& device, uint32_t* type)
{
    if (!device)
        return kBTErrorMissingHandle;
    if (!type)
        return kBTErrorBadArgument;
    *type = device->device.type;
    return kBTSuccess;
}

int32_t BluetoothStack::deviceGetDeviceClass(const BTDeviceHandle& device, uint32_t* deviceClass)
{
    if (!device)
        return kBTErrorMissingHandle;
    if (!deviceClass)
        return kBTErrorBadArgument;
    *deviceClass = device->device.deviceClass;
    return kBTSuccess;
}

BluetoothBehaviour BluetoothStack::behaviour() const
{
    std::lock_guard lock(m_mutex);
    return m_behaviour;
}

// Starts the power state and the count of reads afresh. Sessions, agents, a running scan and the
// recorded power requests stay, and events already queued keep the times they were given.
void BluetoothStack::setBehaviour(BluetoothBehaviour behaviour)
{
    std::lock_guard lock(m_mutex);
    m_behaviour = std::move(behaviour);
    m_power = m_behaviour.powerOn ? kBTModulePowerOn : kBTModulePowerOff;
    m_reads = 0;
}

uint32_t BluetoothStack::modulePower() const
{
    std::lock_guard lock(m_mutex);
    return m_power;
}

std::vector<uint32_t> BluetoothStack::powerRequests() const
{
    // Accepted requests in order, repeats and silent ones included; refused ones are not recorded.
    std::lock_guard lock(m_mutex);
    return m_powerRequests;
}

int BluetoothStack::attachedSessions() const
{
    // Includes sessions attached under Silent, which never got their event.
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_sessions.size());
}

bool BluetoothStack::isScanning() const
{
    std::lock_guard lock(m_mutex);
    // An agent that no longer exists locks to null and counts as not scanning.
    return std::any_of(m_agents.begin(), m_agents.end(), [](const auto& weak) {
        auto agent = weak.lock();
        return agent && agent->scan != 0;
    });
}

}
