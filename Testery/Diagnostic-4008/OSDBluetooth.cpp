/*
 * Runs a Bluetooth discovery scan over an event-driven stack as one blocking sequence. scan()
 * attaches a session, switches the radio on if needed, starts discovery, waits for the stop
 * report, restores the power, tears down and calls the completion. Its stack calls go through
 * m_btQueue, the queue also given to the stack at attach; the static handlers record events under
 * m_mutex and wake the waiting scan through m_signals. So a scan must run on a queue other than
 * m_btQueue, and m_btQueue is entered before m_mutex is taken, not while it is held.
 */
#include <Testery/Diagnostic-4008/OSDBluetooth.h>

#include <Core/Semaphore.h>
#include <Testery/Common/OSDError.h>
#include <Vexbase/DiagnosticLogHandle.h>
#include <algorithm>
#include <array>
#include <cerrno>

using radios::BluetoothStack;
using Event = OSDBluetoothSignals::Event;

namespace {

// Running out of this time is not an error in itself; the stack calls that follow in setup decide.
constexpr double kSessionEventWait = 5.0;
constexpr double kUnknownPowerWait = 5.0;
// Six reads have five waits between them, so a state that stays unknown costs up to 5 x 5.0 = 25
// s.
constexpr int kPowerReadAttempts = 6;
constexpr double kPowerOffAfterLastDeadline = 5.0;
constexpr size_t kTextBuffer = 256;

core::Log btLog()
{
    return DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests);
}

const char* onOff(bool on)
{
    return on ? "ON" : "OFF";
}

// Returns false so that a failing step can report and leave in one statement. scan() can call this
// several times on one error; the tests expect the first code to stay, for example 2108 when the
// start call fails, although 2109 is reported after it.
bool fail(core::ErrorPtr* error, int64_t code, const char* description)
{
    OSDError::setError(error, OSDBluetooth::kErrorDomain, code, "%@", description);
    return false;
}

// Turns the pointer given back by the stack into the scanner, and holds it for as long as the
// handler runs. Handlers return at once on an empty one. The cast relies on userData() having
// stored an OSDBluetooth pointer.
std::shared_ptr<OSDBluetooth> userObject(const radios::BTUserData& user)
{
    if (!user) {
        btLog().log("User info was unexpectedly nil!");
        return nullptr;
    }
    return std::static_pointer_cast<OSDBluetooth>(user);
}

std::mutex& sharedMutex()
{
    static std::mutex m;
    return m;
}
// Read and changed only with sharedMutex() held.
std::shared_ptr<OSDBluetooth>& sharedSlot()
{
    static std::shared_ptr<OSDBluetooth> instance;
    return instance;
}

}

OSDBluetooth::OSDBluetooth() : m_btQueue(core::DispatchQueue::create("com.tamber.Diagnostics.DABluetooth")) {}

// Creates the scanner on first use. The returned pointer keeps it alive even if the slot is reset
// meanwhile.
std::shared_ptr<OSDBluetooth> OSDBluetooth::sharedInstance()
{
    std::lock_guard lock(sharedMutex());
    if (!sharedSlot())
        sharedSlot() = std::make_shared<OSDBluetooth>();
    return sharedSlot();
}

void OSDBluetooth::resetSharedInstanceForTesting()
{
    std::lock_guard lock(sharedMutex());
    sharedSlot().reset();
}

// Weak, so callbacks registered with the stack do not keep the scanner alive. The cast to
// OSDBluetooth before the type is dropped to void must match the cast in userObject().
std::weak_ptr<void> OSDBluetooth::userData()
{
    return std::shared_ptr<void>(std::static_pointer_cast<OSDBluetooth>(shared_from_this()));
}

radios::BTSessionHandle OSDBluetooth::session() const
{
    std::lock_guard lock(m_mutex);
    return m_session;
}

radios::BTLocalDeviceHandle OSDBluetooth::localDevice() const
{
    std::lock_guard lock(m_mutex);
    return m_localDevice;
}

// Returns a copy made under the lock, so a device found later does not change the caller's list.
std::optional<OSDBluetooth::Devices> OSDBluetooth::devices() const
{
    std::lock_guard lock(m_mutex);
    return m_devices;
}

void OSDBluetooth::setDevices(std::optional<Devices> devices)
{
    std::lock_guard lock(m_mutex);
    m_devices = std::move(devices);
}

bool OSDBluetooth::started() const
{
    std::lock_guard lock(m_mutex);
    return m_started;
}

bool OSDBluetooth::stopped() const
{
    std::lock_guard lock(m_mutex);
    return m_stopped;
}

// Returns at once; the completion is called later on the given queue, which the scan blocks until
// it ends. The session, flags and device list belong to the scanner object, so scans on one object
// must not overlap.
void OSDBluetooth::performScanOnQueue(std::shared_ptr<core::DispatchQueue> queue, double timeout, double gracePeriod,
                                      Completion completion)
{
    // Written as a negation so that NaN selects the default too, like 0 or a negative time.
    if (!(timeout > 0))
        timeout = 8.0;
    if (!(gracePeriod > 0))
        gracePeriod = 2.0;
    auto self = std::static_pointer_cast<OSDBluetooth>(shared_from_this());
    queue->async([self, timeout, gracePeriod, completion = std::move(completion)] {
        self->scan(timeout, gracePeriod, completion);
    });
}

// A failed step is recorded and the sequence goes on. There is no early return, so restoring the
// power, the teardown and the completion are reached after a failure as well.
void OSDBluetooth::scan(double timeout, double gracePeriod, const Completion& completion)
{
    {
        // Fetched anew for each scan, because setup fetches the stack only when none is set.
        std::lock_guard lock(m_mutex);
        m_stack = BluetoothStack::shared();
    }
    core::ErrorPtr error;
    _setupBluetoothSessionAndDevice(&error);
    {
        std::lock_guard lock(m_mutex);
        // An empty list rather than no value, since discoveryEvent() adds only to a list that
        // exists. The flags are cleared before the start, so an earlier scan's reports do not
        // count for this one.
        m_devices = Devices{};
        m_started = false;
        m_stopped = false;
    }
    auto local = localDevice();
    bool initiallyOn = false;
    // Used for the log only. _setBluetoothPower() reads the state again and decides from that, so
    // a failed read here does no more than log the radio as OFF.
    _bluetoothPower(local, &initiallyOn);
    btLog().log("Initial Bluetooth power state is %@", onOff(initiallyOn));

    btLog().log("Attempting to power on Bluetooth... (if necessary)");
    bool switchedOn = false;
    if (!_setBluetoothPower(local, true, timeout, &switchedOn))
        fail(&error, 2107, "Error unable to set the bluetooth power state to ON");

    // Counted from after the power change, so switching the radio on does not shorten the scan.
    core::Deadline lastDeadline = core::Deadline::after(timeout);
    btLog().log("Attempting to do a Bluetooth scan...");
    // Taken before the start call, so a stop report that arrives before the wait begins still ends
    // it. The other marks precede their calls for the same reason.
    uint64_t mark = m_signals.mark(Event::ScanStopped);
    int32_t result = radios::kBTErrorMissingHandle;
    m_btQueue->sync([&] {
        std::lock_guard lock(m_mutex);
        result = m_stack->discoveryAgentStartScan(m_agent, 0, -1);
    });
    // A refused start brings no stop report, so the wait is left out.
    if (result != radios::kBTSuccess)
        fail(&error, 2108, "Error trying to start a Bluetooth scan");
    else
        m_signals.waitAfter(Event::ScanStopped, mark, lastDeadline);
    btLog().log("Scan complete. Started: %d Stopped: %d", started(), stopped());
    bool clean = started() && stopped();

    // The scan outlasted its time. If the stop report arrives within the grace period, the scan
    // still counts as clean and keeps its devices; otherwise it ends with 2109.
    if (started() && !stopped()) {
        btLog().log("Sending a stop scan command...");
        mark = m_signals.mark(Event::ScanStopped);
        m_btQueue->sync([&] {
            std::lock_guard lock(m_mutex);
            m_stack->discoveryAgentStopScan(m_agent);
        });
        lastDeadline = core::Deadline::after(gracePeriod);
        btLog().log("Adding grace period delay of %.02f sec for stop notification...", gracePeriod);
        m_signals.waitAfter(Event::ScanStopped, mark, lastDeadline);
        btLog().log("Overtime-scan complete. Started: %d Stopped: %d", started(), stopped());
        clean = started() && stopped();
    }

    // Only a radio this scan switched on goes back off; the wait for its report ends at most 5 s after the
    // scan's last deadline.
    if (switchedOn) {
        btLog().log("Attempting to power off Bluetooth...");
        // For a 10-s scan that stopped after 3 s, 7 s remain and the limit is 12 s. This comes
        // before the teardown, which removes the callbacks that report the power change.
        double limit = std::max(0.0, lastDeadline.remaining() + kPowerOffAfterLastDeadline);
        _setBluetoothPower(local, false, limit);
    }
    // Also reached when a stop report came but no start report did: the wait above then ends
    // normally, and this check gives 2108.
    if (!started())
        fail(&error, 2108, "Error trying to start a Bluetooth scan");
    if (!stopped())
        fail(&error, 2109, "Error trying to stop a Bluetooth scan");

    // Done before the completion, so its receiver finds the session already released.
    _teardownBluetoothSessionAndDevice();
    // The devices of a scan without both reports are withheld, even if some were found.
    if (!clean)
        setDevices(std::nullopt);
    completion(devices(), error);
    // With no list set, a device reported after the scan is dropped.
    setDevices(std::nullopt);
}

// Builds the session, the local device and the discovery agent in that order, each from the ones
// before, and returns at the first failing call. It undoes nothing: callers run the teardown
// whatever the result, and that copes with a partial setup.
bool OSDBluetooth::_setupBluetoothSessionAndDevice(core::ErrorPtr* error)
{
    if (session())
        return true;
    std::shared_ptr<BluetoothStack> stack;
    {
        std::lock_guard lock(m_mutex);
        if (!m_stack)
            m_stack = BluetoothStack::shared();
        stack = m_stack;
    }
    auto user = userData();
    uint64_t mark = m_signals.mark(Event::Session);
    int32_t result = radios::kBTSuccess;
    m_btQueue->sync([&] {
        {
            std::lock_guard lock(m_mutex);
            // Set before the attach call, because sessionEvent() detaches a session that arrives
            // while this is false. The lock is released again before the stack is called.
            m_wantsSession = true;
        }
        result = stack->sessionAttach(program_invocation_short_name, {&OSDBluetooth::sessionEvent}, user, m_btQueue);
    });
    // Waits before looking at the result, so a failed attach can also take the full 5 s. If no
    // attach is reported, m_session stays empty and the request for the default device fails with
    // 2102.
    m_signals.waitAfter(Event::Session, mark, core::Deadline::after(kSessionEventWait));
    if (result != radios::kBTSuccess)
        return fail(error, 2101, "Error attaching to BTSession.");

    m_btQueue->sync([&] {
        std::lock_guard lock(m_mutex);
        result = stack->localDeviceGetDefault(m_session, &m_localDevice);
    });
    if (result != radios::kBTSuccess)
        return fail(error, 2102, "Error getting default bluetooth device");

    m_btQueue->sync([&] {
        std::lock_guard lock(m_mutex);
        result = stack->localDeviceAddCallbacks(m_localDevice, {&OSDBluetooth::localDeviceStatus, {}, {}}, user);
    });
    if (result != radios::kBTSuccess)
        return fail(error, 2103, "Error adding bluetooth device callbacks");

    m_btQueue->sync([&] {
        std::lock_guard lock(m_mutex);
        result = stack->discoveryAgentCreate(
            m_session, {&OSDBluetooth::discoveryStatus, &OSDBluetooth::discoveryEvent}, user, &m_agent);
    });
    if (result != radios::kBTSuccess)
        return fail(error, 2104, "Error creating bluetooth discovery agent");

    // Reached when the stack calls succeeded; the handles are still checked, since the session is
    // filled by an event and may have been dropped by a detach.
    bool held = true;
    if (!session())
        held = fail(error, 2105, "Error creating a Bluetooth session");
    if (!localDevice())
        held = fail(error, 2106, "Error creating a Bluetooth local device object");
    return held;
}

// Releases whatever part of the setup exists, so it can follow a failed or partial one. The agent
// and the callbacks go first, while the session they depend on is still attached.
void OSDBluetooth::_teardownBluetoothSessionAndDevice()
{
    m_btQueue->sync([&] {
        std::lock_guard lock(m_mutex);
        // Cleared even without a session: an attach that is reported from now on is detached by
        // sessionEvent().
        m_wantsSession = false;
        if (!m_stack)
            return;
        if (m_agent) {
            m_stack->discoveryAgentDestroy(m_agent);
            m_agent.reset();
        }
        if (m_localDevice)
            m_stack->localDeviceRemoveCallbacks(m_localDevice);
        m_localDevice.reset();
        if (m_session) {
            m_stack->sessionDetach(m_session);
            m_session.reset();
        }
    });
}

// Reads the power state, waiting for a power report between reads while the state is unknown. On
// an error or a state that stays unknown, *isEnabled is not written, so callers must give it a
// starting value; those here use false.
int32_t OSDBluetooth::_bluetoothPower(const radios::BTLocalDeviceHandle& device, bool* isEnabled)
{
    std::shared_ptr<BluetoothStack> stack;
    {
        std::lock_guard lock(m_mutex);
        stack = m_stack ? m_stack : BluetoothStack::shared();
    }
    for (int attempt = 1; attempt <= kPowerReadAttempts; ++attempt) {
        uint32_t state = 0;
        int32_t result = radios::kBTSuccess;
        // Taken before the read, so a change reported between the read and the wait is not missed.
        uint64_t mark = m_signals.mark(Event::Power);
        m_btQueue->sync([&] { result = stack->localDeviceGetModulePower(device, radios::kBTModuleRadio, &state); });
        if (result != radios::kBTSuccess) {
            btLog().log("Error while trying to get the BT module power.");
            return result;
        }
        if (state == radios::kBTModulePowerUnknown) {
            btLog().log("Read BT module powerstate: %x. Starting runloop", state);
            // No wait after the last read, as no further read would use the report.
            if (attempt < kPowerReadAttempts)
                m_signals.waitAfter(Event::Power, mark, core::Deadline::after(kUnknownPowerWait));
            continue;
        }
        bool on = state == radios::kBTModulePowerOn;
        btLog().log("Read BT module power: %@. Powerstate: %x", onOff(on), state);
        if (isEnabled)
            *isEnabled = on;
        else
            btLog().log("Callback pointer passed to isEnabled was NULL");
        return radios::kBTSuccess;
    }
    // Still unknown after six reads, which counts as success: the caller's false stands and the
    // radio is treated as off.
    return radios::kBTSuccess;
}

// Switches the radio only if it is not already in the wanted state. *changed becomes true only
// after an accepted request, which is how scan() knows whether it has a radio to switch back off.
bool OSDBluetooth::_setBluetoothPower(const radios::BTLocalDeviceHandle& device, bool enabled, double timeout,
                                      bool* changed)
{
    if (changed)
        *changed = false;
    bool on = false;
    if (_bluetoothPower(device, &on) != radios::kBTSuccess) {
        btLog().error("Error while trying to get the BT module power.");
        return false;
    }
    // An unknown state counts as off here: asking for off then does nothing, while asking for on
    // sends a request.
    if (on == enabled) {
        btLog().log("BT module was already in the correct power state; doing nothing.");
        return true;
    }
    std::shared_ptr<BluetoothStack> stack;
    {
        std::lock_guard lock(m_mutex);
        stack = m_stack ? m_stack : BluetoothStack::shared();
    }
    uint64_t mark = m_signals.mark(Event::Power);
    int32_t result = radios::kBTSuccess;
    m_btQueue->sync([&] {
        result = stack->localDeviceSetModulePower(device, radios::kBTModuleRadio,
                                                  enabled ? radios::kBTModulePowerOn : radios::kBTModulePowerOff);
    });
    // Waits only for an accepted request. The result of the call decides success, so a report that
    // does not come within the timeout is no failure.
    if (result == radios::kBTSuccess)
        m_signals.waitAfter(Event::Power, mark, core::Deadline::after(timeout));
    if (result != radios::kBTSuccess) {
        btLog().error("Could not set BT module power: %@", onOff(enabled));
        return false;
    }
    btLog().log("Set BT module power: %@", onOff(enabled));
    if (changed)
        *changed = true;
    return true;
}

// Blocks the caller until the scan is over. Returns 0, the scan's error code, or 2110 when a list
// was passed and nothing was found; names are appended to the list, which is not cleared first.
int64_t OSDBluetooth::performBluetoothScanWithTimeout(double timeout, std::vector<std::string>* foundDevices)
{
    auto done = core::Semaphore::create(0);
    int64_t status = 0;
    // A queue apart from m_btQueue despite the same label, because the scan blocks it while events
    // arrive on the other. The completion may hold references to locals since this function waits
    // for its signal.
    performScanOnQueue(core::DispatchQueue::create("com.tamber.Diagnostics.DABluetooth"), timeout, 2.0,
                       [&](std::optional<Devices> devices, core::ErrorPtr error) {
                           if (error) {
                               btLog().error("Bluetooth scan error: %@", error);
                               status = error->code();
                           } else {
                               btLog().log("Bluetooth scan completed successfully. Devices: %@",
                                           describeDevices(devices));
                               if (!foundDevices) {
                                   status = 0;
                               } else if (!devices || devices->empty()) {
                                   btLog().log("No Bluetooth devices found; failing.");
                                   status = 2110;
                               } else {
                                   for (const auto& device : *devices)
                                       foundDevices->push_back(device->defaultName());
                                   status = 0;
                               }
                           }
                           done->signal();
                       });
    done->wait();
    return status;
}

// Gives "(null)" without a list, "()" for an empty one and "(a, b)" for two; the text is longer
// than its opening bracket once an entry is in, and a comma then comes first.
std::string OSDBluetooth::describeDevices(const std::optional<Devices>& devices)
{
    if (!devices)
        return "(null)";
    std::string text = "(";
    for (const auto& device : *devices)
        text += (text.size() > 1 ? ", " : "") + device->description();
    return text + ")";
}

// Sets up a session just for this change and releases it afterwards. A setup error is not passed
// on; the result tells only whether the power step succeeded.
bool OSDBluetooth::setBluetoothPowerOn(bool on)
{
    core::ErrorPtr ignored;
    _setupBluetoothSessionAndDevice(&ignored);
    bool set = _setBluetoothPower(localDevice(), on, 5.0);
    _teardownBluetoothSessionAndDevice();
    return set;
}

// Keeps m_session in step with the stack's reports and wakes a waiting setup. Failed attaches and
// detaches signal as well, so the waiter goes on and finds no session; unhandled events return
// before the signal.
void OSDBluetooth::sessionEvent(radios::BTSessionHandle session, int event, int result,
                                const radios::BTUserData& user)
{
    auto self = userObject(user);
    if (!self)
        return;
    if (event == radios::BT_SESSION_ATTACHED) {
        std::lock_guard lock(self->m_mutex);
        self->m_session.reset();
        if (result == 0) {
            btLog().log("Successfully attached to BT.");
            self->m_session = session;
            // An attach reported after its scan gave up on it would stay attached for good: end it now.
            if (!self->m_wantsSession && self->m_stack) {
                self->m_stack->sessionDetach(session);
                self->m_session.reset();
            }
        } else {
            btLog().log("Received a failing BT attach event with error code: %d", result);
        }
    } else if (event == radios::BT_SESSION_DETACHED) {
        std::lock_guard lock(self->m_mutex);
        // A detach reported late must not drop a session attached since.
        if (self->m_session == session)
            self->m_session.reset();
        if (result == 0)
            btLog().log("Successfully detached from BT.");
        else
            btLog().log("Received a failing BT detach event with error code: %d", result);
    } else {
        btLog().log("Received an unhandled BT session event with event code: %d result code: %d", event, result);
        return;
    }
    // Sent after m_session is updated and the lock released, so a woken waiter sees the new value
    // and can take the lock.
    self->m_signals.signal(Event::Session);
}

// Records the start and stop reports. Only the stop signals, since scan() waits for nothing else;
// a missing start shows afterwards in m_started.
void OSDBluetooth::discoveryStatus(const radios::BTDiscoveryAgentHandle& agent, int status, int result,
                                   const radios::BTUserData& user)
{
    (void)agent;
    auto self = userObject(user);
    if (!self)
        return;
    if (status == radios::BT_DISCOVERY_SCAN_STARTED) {
        btLog().log("Received discovery status update: BT_DISCOVERY_SCAN_STARTED.");
        std::lock_guard lock(self->m_mutex);
        self->m_started = true;
    } else if (status == radios::BT_DISCOVERY_SCAN_STOPPED) {
        btLog().log("Received discovery status update: BT_DISCOVERY_SCAN_STOPPED.");
        {
            std::lock_guard lock(self->m_mutex);
            self->m_stopped = true;
        }
        self->m_signals.signal(Event::ScanStopped);
    } else {
        btLog().log("Received an unhandled discovery status update: %d result: %d", status, result);
    }
}

// Copies a found device's details out of the stack, or returns null if the address, name or
// default name cannot be read. The stack pointer is taken under the lock, but the getters run
// without it.
std::shared_ptr<OSDBluetoothDevice> OSDBluetooth::copyDevice(const radios::BTDeviceHandle& device) const
{
    std::shared_ptr<BluetoothStack> stack;
    {
        std::lock_guard lock(m_mutex);
        stack = m_stack;
    }
    if (!stack)
        return nullptr;
    auto text = [&](auto getter) -> std::optional<std::string> {
        // The buffer starts zero-filled and the text ends at its first zero byte. get() is needed
        // because shared_ptr has no operator for member pointers.
        std::array<char, kTextBuffer> buffer{};
        if ((stack.get()->*getter)(device, buffer.data(), buffer.size()) != radios::kBTSuccess)
            return std::nullopt;
        return std::string(buffer.data());
    };
    auto address = text(&BluetoothStack::deviceGetAddressString);
    auto name = text(&BluetoothStack::deviceGetName);
    auto defaultName = text(&BluetoothStack::deviceGetDefaultName);
    uint32_t type = 0;
    uint32_t deviceClass = 0;
    // Results are not checked: type and class do not decide whether the device is kept, and both
    // start at 0.
    stack->deviceGetDeviceType(device, &type);
    stack->deviceGetDeviceClass(device, &deviceClass);
    if (!address || !name || !defaultName)
        return nullptr;
    return std::make_shared<OSDBluetoothDevice>(*defaultName, *name, *address, type, deviceClass);
}

void OSDBluetooth::discoveryEvent(const radios::BTDiscoveryAgentHandle& agent, int event,
                                  const radios::BTDeviceHandle& device, int flags, const radios::BTUserData& user)
{
    (void)agent;
    auto self = userObject(user);
    if (!self)
        return;
    if (event != radios::BT_DISCOVERY_DEVICE_FOUND) {
        btLog().log("Received an unhandled discovery event: %d flags: %d", event, flags);
        return;
    }
    auto found = self->copyDevice(device);
    if (!found) {
        btLog().log("Discovered a BT device but could not find an associated name");
        return;
    }
    {
        std::lock_guard lock(self->m_mutex);
        // There is no list before the first scan or after a completion, so a device reported then
        // is logged but not kept.
        if (self->m_devices)
            self->m_devices->push_back(found);
    }
    btLog().log("Discovered a BT device: %@", found->description());
}

void OSDBluetooth::localDeviceStatus(const radios::BTLocalDeviceHandle& device, int event, int result,
                                     const radios::BTUserData& user)
{
    (void)device;
    (void)result;
    auto self = userObject(user);
    if (!self)
        return;
    // Indexed by event - 1: event 1 uses the first text and event 8 the last. The order must
    // follow the event codes, and the range test below must match the number of texts.
    static const char* const kChanges[] = {
        "Received a BT_LOCAL_DEVICE_NAME_CHANGED callback: %d",
        "Received a BT_LOCAL_DEVICE_DISCOVERABILITY_CHANGED callback: %d",
        "Received a BT_LOCAL_DEVICE_CONNECTABILITY_CHANGED callback: %d",
        "Received a BT_LOCAL_DEVICE_PAIRING_STATUS_CHANGED callback: %d",
        "Received a BT_LOCAL_DEVICE_CONNECTION_STATUS_CHANGED callback: %d",
        "Received a BT_LOCAL_DEVICE_DISCOVERY_STARTED callback: %d",
        "Received a BT_LOCAL_DEVICE_DISCOVERY_STOPPED callback: %d",
        "Received a BT_LOCAL_DEVICE_ADVERTISING_STATUS_CHANGED callback: %d",
    };
    if (event == radios::BT_LOCAL_DEVICE_POWER_STATE_CHANGED) {
        btLog().log("Received a BT_LOCAL_DEVICE_POWER_STATE_CHANGED callback: %d", event);
        // The one local-device event that wakes a waiter: the power waits in _bluetoothPower() and
        // _setBluetoothPower() end here.
        self->m_signals.signal(Event::Power);
    } else if (event >= 1 && event <= 8) {
        btLog().log(kChanges[event - 1], event);
    } else {
        btLog().error("Received an unhandled local device callback: %d", event);
    }
}
