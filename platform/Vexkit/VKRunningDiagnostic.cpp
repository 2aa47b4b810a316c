/*
 * Runs one test in a child process and turns what happens to it into one call of the completion.
 * launch spawns the child and starts a reader thread, which posts the messages, the closing of the
 * channel and the exit, in that order, to the host's queue. The handlers there share their state
 * without a lock, so they rely on running one at a time. At the exit, ended prefers a stored
 * result with a status code and otherwise picks an error from the recorded flags. Once m_completed
 * is set, later messages, ticks and the exit are ignored.
 */
#include <Vexkit/VKRunningDiagnostic.h>

#include <Core/Clock.h>
#include <Core/WatchFileOpener.h>
#include <Vexbase/DiagnosticLogHandle.h>
#include <algorithm>

namespace {

// Limits are checked only on these ticks, so one can be noticed about a second after it has
// passed.
constexpr double kWatchdogInterval = 1.0;
// Heard nothing for this long: the watchdog asks the extension for a heartbeat (its reader answers at once).
constexpr double kHeartbeatInterval = 1.0;
constexpr size_t kMaxAssetNameLength = 1024;

double monotonicNow() { return core::Clock::current()->monotonic(); }

core::ErrorPtr makeError(int code, const std::string& text) { return core::Error::create(VKErrorDomain, code, text); }

const core::Log& hostLog()
{
    static const core::Log log = DiagnosticLogHandleForCategory(DiagnosticLogCategoryLifecycle);
    return log;
}

}

VKRunningDiagnostic::VKRunningDiagnostic(int64_t identifier, VKHost::Completion completion, VKHost::Limits limits,
                                         std::weak_ptr<VKHost> host)
    : m_identifier(identifier), m_completion(std::move(completion)), m_limits(limits), m_host(std::move(host))
{
    if (auto h = m_host.lock())
        m_queue = h->vk_queue();
}

VKRunningDiagnostic::~VKRunningDiagnostic()
{
    // The kill and the shutdown come before the joins because they unblock the threads' waits and
    // reads; joining first could hang for as long as the child lives.
    if (m_process)
        m_process->kill();
    if (m_channel)
        m_channel->shutdown();
    m_reaper.reset();   // joins the reaper (where there is one), which ends the reading side
    m_reader.reset();
}

// False means the child could not be spawned. The completion is not called in that case, so the
// return value and error are the only report.
bool VKRunningDiagnostic::launch(const std::string& executable, const std::map<std::string, std::string>& environment,
                                 const core::Dictionary& inputs, core::ErrorPtr* error)
{
    core::FileDescriptor hostEnd;
    core::ErrorPtr spawnError;
    auto process = VKChildProcess::spawn(executable, environment, hostEnd, &spawnError);
    if (!process) {
        if (error)
            *error = makeError(VKErrorLaunchFailed, spawnError ? spawnError->localizedDescription() : "cannot start");
        return false;
    }
    m_process = std::move(process);
    m_channel = std::make_shared<VKChannel>(std::move(hostEnd));
    m_startTime = m_lastMessage = monotonicNow();
    // A failed send shows up as the process ending before it took its inputs.
    m_channel->send("begin", core::Dictionary{{"inputs", inputs}});

    // The host counts it running before anything of the test reaches the queue.
    m_queue->async([self = shared_from_this()] {
        if (auto host = self->m_host.lock())
            host->vk_diagnosticStarted(self);
        else
            self->abandon();
    });
    // The thread gets its own channel, child and queue but only a weak reference to the
    // diagnostic; a strong one would put off the destructor until the thread had finished.
    std::weak_ptr<VKRunningDiagnostic> weak = weak_from_this();
    auto channel = m_channel;
    auto child = m_process;
    auto queue = m_queue;
    // The reader also watches for the process's end (where the system tells it through a descriptor; else a
    // reaper thread waits for it): once the process and what it left are gone, it reads what was sent and
    // then the end of the channel, however long a helper elsewhere keeps the socket open.
    int ended = child->exitDescriptor();
    m_reader = core::Thread::create("com.tamber.Vexkit.reader." + std::to_string(m_identifier), [=] {
        bool reaped = ended < 0;
        for (;;) {
            core::Dictionary message;
            std::string type;
            core::ErrorPtr readError;
            auto status = channel->receive(message, type, &readError, reaped ? -1 : ended);
            // The exit descriptor fired. Later reads get -1 in its place, so that it cannot
            // interrupt them again before the messages already sent have been read.
            if (status == VKChannel::Status::Interrupted) {
                child->wait();
                channel->shutdownReading();
                reaped = true;
                continue;
            }
            if (status != VKChannel::Status::Message) {
                if (status == VKChannel::Status::Failed) {
                    std::string text = readError ? readError->localizedDescription() : "bad bytes";
                    queue->async([weak, text] {
                        if (auto self = weak.lock())
                            self->killFor(KillReason::Protocol, "sent " + text);
                    });
                }
                break;
            }
            queue->async([weak, type, message] {
                if (auto self = weak.lock())
                    self->handle(type, message);
            });
        }
        // Posted after the last message and before the exit, so a result sent just before the
        // child died is handled before ended chooses the outcome.
        queue->async([weak] {
            if (auto self = weak.lock())
                self->channelClosed();
        });
        // If the channel closed while the child lives, this blocks until it exits by itself or the
        // watchdog kills it after closeGracePeriod.
        VKChildProcess::Exit exit = child->wait();
        queue->async([weak, exit] {
            if (auto self = weak.lock())
                self->ended(exit);
        });
    });
    if (ended < 0) {
        m_reaper = core::Thread::create("com.tamber.Vexkit.reaper." + std::to_string(m_identifier), [channel, child] {
            child->wait();
            channel->shutdownReading();
        });
    }
    armWatchdog();
    return true;
}

void VKRunningDiagnostic::handle(const std::string& type, const core::Dictionary& message)
{
    if (m_completed)
        return;
    m_lastMessage = monotonicNow();
    if (type == "heartbeat")
        return;
    if (type == "ended") {
        // Torn down with its result: nothing the process does from now on changes the outcome.
        if (m_result && m_result->statusCode())
            complete(m_result, nullptr);
        return;
    }
    if (type == "started") {
        m_acknowledged = true;
        return;
    }
    if (type == "invalidInputs") {
        m_invalidInputs = true;
        return;
    }
    if (type == "finished") {
        const core::Value* encoded = message.find("result");
        auto result = encoded ? VKResult::decode(*encoded) : nullptr;
        if (!result) {
            killFor(KillReason::Protocol, "sent a result of the wrong shape");
            return;
        }
        // The first well-formed result is kept and later ones are dropped. Nothing completes yet:
        // that waits for "ended" or for the process to exit.
        if (!m_result)
            m_result = checkedResult(result);
        return;
    }
    if (type == "getAsset") {
        const core::Value* id = message.find("id");
        const core::Value* name = message.find("name");
        if (!id || !id->isInteger() || !name || !name->isString() || name->ifString()->size() > kMaxAssetNameLength) {
            killFor(KillReason::Protocol, "sent a bad asset request");
            return;
        }
        auto host = m_host.lock();
        auto channel = m_channel;
        int64_t requestID = *id->ifInteger();
        // Holds the channel and not the diagnostic, so a late answer does not keep the diagnostic
        // alive. A missing asset is still answered, with null, because the other side keeps the
        // request pending until a reply comes.
        auto answer = [channel, requestID](std::optional<core::Data> data) {
            channel->send("asset", core::Dictionary{{"id", requestID},
                                                    {"data", data ? core::Value(*data) : core::Value::null()}});
        };
        if (host)
            host->vk_forwardAsset(*name->ifString(), answer);
        else
            answer(std::nullopt);
        return;
    }
    if (type == "setBrightness") {
        const core::Value* brightness = message.find("brightness");
        const core::Value* animate = message.find("animate");
        if (!brightness || !(brightness->isReal() || brightness->isInteger()) || !animate || !animate->isBoolean()) {
            killFor(KillReason::Protocol, "sent a bad brightness request");
            return;
        }
        double b = std::clamp(brightness->doubleValue(), 0.0, 1.0);
        // Comparisons with NaN are false, so it passes through the clamp, and a plain b < 0.0
        // would miss it too; hence the negated test.
        if (!(b >= 0.0))
            b = 0.0;   // NaN
        if (auto host = m_host.lock())
            host->vk_forwardBrightness(b, *animate->ifBoolean());
        return;
    }
    killFor(KillReason::Protocol, "sent an unknown message");
}

std::shared_ptr<VKResult> VKRunningDiagnostic::checkedResult(const std::shared_ptr<VKResult>& result) const
{
    // Result files come from another process: keep regular files truly beneath the watch root only (opened
    // with no link followed on the way), so that a test cannot make the app hand on any file it can read.
    std::vector<std::string> kept;
    // A refused path is logged and left out while the rest of the result stands: of two files with
    // one refused, the app gets one.
    for (const auto& path : result->files()) {
        core::ErrorPtr error;
        if (core::WatchFileOpener::openHostForReading(path, &error).valid())
            kept.push_back(path);
        else
            hostLog().error("Test %lld named a result file that is not a file of the watch: %@ (%@)",
                            static_cast<long long>(m_identifier), path, error);
    }
    result->setFiles(std::move(kept));
    return result;
}

void VKRunningDiagnostic::channelClosed()
{
    if (!m_closeTime)
        m_closeTime = monotonicNow();
}

// Only asks the child to stop. A result it still sends is preferred to the cancellation, and a
// second call does nothing, so it cannot extend the grace period.
void VKRunningDiagnostic::cancel()
{
    if (m_completed || m_cancelTime)
        return;
    m_cancelTime = monotonicNow();
    m_channel->send("cancel");
}

void VKRunningDiagnostic::armWatchdog()
{
    std::weak_ptr<VKRunningDiagnostic> weak = weak_from_this();
    m_queue->after(kWatchdogInterval, [weak] {
        if (auto self = weak.lock())
            self->watchdog();
    });
}

void VKRunningDiagnostic::watchdog()
{
    if (m_completed)
        return;
    // The first matching branch wins. After the channel closes, silence is no longer counted, as
    // nothing more can arrive. With the last message at 10.0, a tick at 11.0 sends a heartbeat; an
    // answer restarts the count, while with a responseTimeout of 5 continued silence leads to a
    // kill at the first tick from 15.0 on.
    double now = monotonicNow();
    if (m_closeTime && now - *m_closeTime >= m_limits.closeGracePeriod)
        killFor(KillReason::NotResponding, "lived on after closing its connection");
    else if (m_cancelTime && now - *m_cancelTime >= m_limits.cancelGracePeriod)
        killFor(KillReason::Cancelled, "did not end after being cancelled");
    else if (!m_closeTime && now - m_lastMessage >= m_limits.responseTimeout)
        killFor(KillReason::NotResponding, "stopped answering");
    else if (now - m_startTime >= m_limits.timeLimit)
        killFor(KillReason::NotResponding, "ran past its time limit");
    else if (!m_closeTime && now - m_lastMessage >= kHeartbeatInterval)
        m_channel->send("heartbeat");
    armWatchdog();
}

void VKRunningDiagnostic::killFor(KillReason reason, const std::string& why)
{
    // A repeated kill, such as from the next tick, leaves the first reason in place. The outcome
    // is not reported here but by ended, once the process has exited.
    if (m_killReason == KillReason::None) {
        m_killReason = reason;
        m_killText = why;
        hostLog().error("Test %lld %@; ending it.", static_cast<long long>(m_identifier), why);
    }
    m_process->kill();
}

void VKRunningDiagnostic::ended(VKChildProcess::Exit exit)
{
    if (m_completed)
        return;
    // Outranks every kill reason and a cancellation: a test that reported its status and then hung
    // is killed, yet completes with its result.
    if (m_result && m_result->statusCode()) {
        complete(m_result, nullptr);
        return;
    }
    std::string how = "Test " + std::to_string(m_identifier) + " " + exit.description();
    // The order decides which error is told. A test killed for outstaying its cancellation has
    // KillReason::Cancelled, matches neither kill branch and is caught by m_cancelTime. One that
    // sent "started" and exited without a status code falls through to VKErrorNoResult.
    if (m_invalidInputs)
        complete(nullptr, makeError(VKErrorInvalidInputs, "the test refused its inputs"));
    else if (m_killReason == KillReason::Protocol)
        complete(nullptr, makeError(VKErrorProtocol, "the test " + m_killText));
    else if (m_killReason == KillReason::NotResponding)
        complete(nullptr, makeError(VKErrorNotResponding, "the test " + m_killText));
    else if (m_cancelTime)
        complete(nullptr, makeError(VKErrorCancelled, "the test was cancelled"));
    else if (!m_acknowledged)
        complete(nullptr, makeError(VKErrorLaunchFailed, how + " before it took its inputs"));
    else
        complete(nullptr, makeError(VKErrorNoResult, how + " without a result"));
}

void VKRunningDiagnostic::complete(std::shared_ptr<VKResult> result, core::ErrorPtr error)
{
    if (m_completed)
        return;
    // Set before calling out, so that a host or completion that calls back in cannot complete the
    // test twice.
    m_completed = true;
    auto completion = std::move(m_completion);
    m_completion = nullptr;
    // Keeps the object alive through the calls below, even if the host drops its reference.
    auto self = shared_from_this();
    if (auto host = m_host.lock())
        host->vk_diagnosticEnded(self);
    if (error)
        hostLog().error("Test %lld ended with %@", static_cast<long long>(m_identifier), error);
    if (completion)
        completion(std::move(result), std::move(error));
}

// Used when the host has gone before the block queued by launch runs, so there is no host to tell
// of the end. The child is waited for first, and has exited by the time the completion runs.
void VKRunningDiagnostic::abandon()
{
    if (m_completed)
        return;
    m_completed = true;
    if (m_process) {
        m_process->kill();
        m_process->wait();
    }
    auto completion = std::move(m_completion);
    m_completion = nullptr;
    if (completion)
        completion(nullptr, makeError(VKErrorCancelled, "the host went away"));
}
