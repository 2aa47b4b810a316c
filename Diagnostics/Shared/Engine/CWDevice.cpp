/*
 * Copies the progress of a diagnostics session into a state record and sends it to a daemon. A
 * session callback first runs the base class, then changeState() edits the record under the state
 * lock and hands a snapshot to send(), which stamps and transmits it on a serial queue. In the
 * other direction, the connection's handler unpacks a daemon call and passes it to
 * receiveMessage(), which ends or idles the device or returns the record.
 */
#include <Diagnostics/Shared/Engine/CWDevice.h>

#include <Core/Clock.h>
#include <Diagnostics/Shared/Engine/DALog.h>
#include <Diagnostics/Shared/Engine/DAWMSMessages.h>
#include <cmath>

namespace {

core::Log daemonLinkLog() { return DALogHandle(DALogCategoryDaemonLink); }

// A state error code for the daemon from the host's session-end code.
int64_t stateErrorForEndCode(int64_t code)
{
    if (code == -1000)
        return 0;
    if (code == -1001)
        return 1;
    // Other codes share this value: -1005, for example, gives 4. The value 2 is used separately,
    // by the Wi-Fi pause.
    return 4;
}

}

std::shared_ptr<CWDevice> CWDevice::create(DADeviceContext context, ipc::PeerRequirement daemonRequirement)
{
    auto device = std::make_shared<CWDevice>(std::move(context), std::move(daemonRequirement));
    // Runs after construction because init() calls self(), which needs a shared_ptr that already
    // owns the device.
    device->init();
    return device;
}

CWDevice::CWDevice(DADeviceContext context, ipc::PeerRequirement daemonRequirement)
    : DADevice(std::move(context)), m_daemonRequirement(std::move(daemonRequirement)),
      m_sendQueue(core::DispatchQueue::create("com.tamber.Checkwell.deviceState")), m_state(DADeviceState::create())
{
}

CWDevice::~CWDevice()
{
    // The connection's reader keeps it alive until it is closed.
    if (m_connection)
        m_connection->invalidate();
}

void CWDevice::init()
{
    DADevice::init();
    m_connection = ipc::Connection::create(DAWMSServiceName, m_daemonRequirement);
    // The device owns the connection and the connection owns the handler; a strong pointer would
    // keep the device from being destroyed and the connection from being closed.
    std::weak_ptr<CWDevice> weak = std::static_pointer_cast<CWDevice>(self());
    m_connection->setExportedHandler([weak](const std::string& op, const core::Array& args, ipc::Connection::Reply reply) {
        auto device = weak.lock();
        if (!device)
            return;
        if (op != DAWMSMessageReceivingOperation || args.size() < 1 || !args[0].ifString()) {
            daemonLinkLog().error("Unexpected call from the daemon: %@", op);
            return;
        }
        // Trailing arguments are optional: a call with just the name "endDevice" is read as null
        // data and no response expected.
        const core::Value data = args.size() > 1 ? args[1] : core::Value::null();
        const bool expects = args.size() > 2 && args[2].boolValue();
        MessageReply answer;
        // Without a reply channel `answer` stays empty, which receiveMessage() tests before it
        // answers.
        if (reply)
            answer = [reply](const std::string& name, const core::Value& replyData) {
                reply(core::Array{name, replyData});
            };
        device->receiveMessage(*args[0].ifString(), data, expects, answer);
    });
    // Comes after the handler is set, so that an early call from the daemon finds it.
    m_connection->resume();
}

uint64_t CWDevice::monotonicTicks()
{
    double seconds = core::Clock::current()->monotonic();
    // Converts seconds to nanoseconds, so 1.5 becomes 1500000000. Negative readings give 0, since
    // the unsigned cast would wrap them to a huge value.
    return seconds <= 0 ? 0 : static_cast<uint64_t>(std::llround(seconds * 1e9));
}

std::shared_ptr<DADeviceState> CWDevice::state() const
{
    std::lock_guard lock(m_stateMutex);
    return m_state->copy();
}

void CWDevice::changeState(const std::function<void(DADeviceState&)>& change)
{
    std::shared_ptr<DADeviceState> snapshot;
    {
        std::lock_guard lock(m_stateMutex);
        // The callback runs with the lock held and the mutex is not recursive, so it must not call
        // state(), changeState() or syncState(). Data from elsewhere is fetched before the call.
        change(*m_state);
        snapshot = m_state->copy();
    }
    send(std::move(snapshot));
}

void CWDevice::syncState()
{
    // An empty change still copies and queues the record, which resends the current state.
    changeState([](DADeviceState&) {});
}

void CWDevice::send(std::shared_ptr<DADeviceState> snapshot)
{
    // Queued sends do not keep the device alive; those still waiting when it is gone are dropped.
    std::weak_ptr<CWDevice> weak = std::static_pointer_cast<CWDevice>(self());
    m_sendQueue->async([weak, snapshot] {
        auto device = weak.lock();
        if (!device)
            return;
        {
            // Stamped at the moment of its send; the device's own record carries the same time.
            std::lock_guard lock(device->m_stateMutex);
            const uint64_t now = monotonicTicks();
            snapshot->setTimestamp(now);
            device->m_state->setTimestamp(now);
        }
        daemonLinkLog().log("Syncing Device State: %@", snapshot);
        device->m_connection->call(DAWMSMessageSendingOperation,
                                   core::Array{DAWMSMessageDeviceState, snapshot->archive(), false},
                                   [](std::optional<core::Array> reply, core::ErrorPtr) {
                                       // Success needs a reply whose first element is true. A
                                       // missing, empty or false reply is logged and the record is
                                       // not sent again.
                                       bool success = reply && !reply->empty() && (*reply)[0].boolValue();
                                       if (!success)
                                           daemonLinkLog().error("Failed to sync device state");
                                   });
    });
}

void CWDevice::appendError(DADeviceState& state, int64_t code)
{
    // An unset list starts out empty, and further errors pile up until a resume or a new start
    // clears them.
    auto errors = state.errors().value_or(DADeviceState::Errors());
    errors.push_back(core::Error::create(DADeviceStateErrorDomain, code));
    state.setErrors(std::move(errors));
}

// ---- Life cycle

void CWDevice::willStart()
{
    DADevice::willStart();
    changeState([](DADeviceState& state) {
        // Replaces the whole record, so the suite name, errors and history of an earlier run do
        // not leak into this one.
        state = *DADeviceState::create();
        state.setPhase(DADevicePhaseEnrolling);
    });
    std::lock_guard lock(m_stateMutex);
    // Forgets the last progress, so the first report of the new run is sent even if it equals the
    // final one of the run before.
    m_oldProgress.reset();
}

void CWDevice::end()
{
    // The base class only queues the ending, so the inactive phase can be sent before the session
    // has closed; sessionDidEndWithError() sets it again.
    DADevice::end();
    changeState([](DADeviceState& state) { state.setPhase(DADevicePhaseInactive); });
}

// End and idle requests share the acknowledgement at the bottom, which confirms receipt and not
// completion, because end() finishes on another queue. The other two branches answer for
// themselves and return.
void CWDevice::receiveMessage(const std::string& name, const core::Value&, bool expectsResponse, MessageReply reply)
{
    if (name == DAWMSMessageEndDevice) {
        end();
    } else if (name == DAWMSMessageIdleDevice) {
        idle();
    } else if (name == DAWMSMessageRequestDeviceState) {
        std::shared_ptr<DADeviceState> snapshot;
        {
            std::lock_guard lock(m_stateMutex);
            // Stamped here because this copy travels in the reply and does not pass through
            // send().
            m_state->setTimestamp(monotonicTicks());
            snapshot = m_state->copy();
        }
        // Answered whenever the daemon gave a way to answer, asked or not.
        if (reply)
            reply(DAWMSMessageMessageReceived, snapshot->archive());
        return;
    } else {
        if (expectsResponse && reply)
            reply(DAWMSMessageUnknownMessage, core::Value::null());
        return;
    }
    if (expectsResponse && reply)
        reply(DAWMSMessageMessageReceived, core::Value::null());
}

// ---- Session events

void CWDevice::sessionQueryPropertiesFilteredByComponents(const Session& session, const core::Array& components,
                                                          PropertiesHandler completion)
{
    // The base class calls the completion itself, so the query is answered before the profiling
    // phase is recorded.
    DADevice::sessionQueryPropertiesFilteredByComponents(session, components, std::move(completion));
    changeState([](DADeviceState& state) { state.setPhase(DADevicePhaseProfiling); });
}

void CWDevice::sessionDidStart(const Session& session)
{
    DADevice::sessionDidStart(session);
    changeState([](DADeviceState& state) { state.setPhase(DADevicePhaseActive); });
}

void CWDevice::sessionDidEndWithError(const Session& session, const core::ErrorPtr& error)
{
    DADevice::sessionDidEndWithError(session, error);
    changeState([this, error](DADeviceState& state) {
        state.setPhase(DADevicePhaseInactive);
        state.setSuiteName(std::nullopt);
        if (error)
            appendError(state, stateErrorForEndCode(error->code()));
    });
}

void CWDevice::sessionDidStartTestSuite(const Session& session, const std::string& name, const std::string& description)
{
    DADevice::sessionDidStartTestSuite(session, name, description);
    changeState([&name](DADeviceState& state) { state.setSuiteName(name); });
}

void CWDevice::sessionDidCompleteTestSuite(const Session& session, const std::string& name,
                                           const std::string& description)
{
    DADevice::sessionDidCompleteTestSuite(session, name, description);
    // Read after the base class has added its entry, and outside changeState(), so the history
    // lock is not taken while the state lock is held.
    auto entries = history();
    changeState([&entries](DADeviceState& state) {
        state.setSuiteName(std::nullopt);
        state.setHistory(entries);
    });
}

void CWDevice::sessionDidCancelSuite(const Session& session)
{
    DADevice::sessionDidCancelSuite(session);
    auto entries = history();
    changeState([&entries](DADeviceState& state) {
        state.setSuiteName(std::nullopt);
        state.setHistory(entries);
    });
}

void CWDevice::sessionDidUpdateTestSuiteProgress(const Session& session, const core::Value& progress)
{
    DADevice::sessionDidUpdateTestSuiteProgress(session, progress);
    {
        std::lock_guard lock(m_stateMutex);
        if (m_oldProgress && *m_oldProgress == progress)
            return;   // numerically the same progress: no change, no send
        m_oldProgress = progress;
    }
    changeState([&progress](DADeviceState& state) { state.setProgress(progress); });
}

void CWDevice::sessionDidPauseSendingResultForTest(const Session& session, const core::Value& testId,
                                                   const core::ErrorPtr& error)
{
    DADevice::sessionDidPauseSendingResultForTest(session, testId, error);
    // Other pauses reach the delegate through the base class but leave the record alone.
    if (!error || error->code() != TSTErrorWiFiRequired)
        return;
    changeState([this](DADeviceState& state) { appendError(state, 2); });
}

void CWDevice::sessionDidResumeSendingResultForTest(const Session& session, const core::Value& testId)
{
    DADevice::sessionDidResumeSendingResultForTest(session, testId);
    // Clears the whole list, not just the Wi-Fi error.
    changeState([](DADeviceState& state) { state.setErrors(DADeviceState::Errors()); });
}

void CWDevice::sessionDidUpdateSettings(const Session& session, const core::Dictionary& settings,
                                        SettingsHandler completion)
{
    DADevice::sessionDidUpdateSettings(session, settings, std::move(completion));
    // Only value kinds the record may carry go into it: one odd setting must not make every later record
    // undecodable for the daemon.
    core::MutableDictionary carried;
    // The filter touches the record alone; the base class has already received the complete
    // settings.
    for (const auto& [key, value] : settings) {
        if (DADeviceState::isAcceptableSettingsValue(value))
            carried.set(key, value);
        else
            daemonLinkLog().error("Setting %@ is not sent to the daemon: a %@ value", key, core::kindName(value.kind()));
    }
    changeState([&carried](DADeviceState& state) { state.setSessionSettings(carried.build()); });
}
