/*
 * Runs a diagnostics session for one device and carries out the tests the host asks for. start()
 * opens the session on a background queue, after which the host's requests arrive through the
 * session callbacks. A test passes from sessionStartTest() through a gate, and a screen's answer
 * unless it is headless, to runLaunchAction() and the extension host; completeLaunch() then sends
 * its result back. end() stops tests before it closes the session, and sessionDidEndWithError()
 * clears the flags so that start() works again. Separate mutexes guard the device fields, the
 * launches still waiting and the tests running.
 */
#include <Diagnostics/Shared/Engine/DADevice.h>

#include <Core/Clock.h>
#include <Core/DispatchQueue.h>
#include <Core/Format.h>
#include <Diagnostics/Shared/Engine/DALog.h>
#include <Diagnostics/Shared/Engine/DAUserInterruptAlertFactory.h>
#include <Diagnostics/Shared/Engine/DAValueUtilities.h>
#include <Diagnostics/Shared/Engine/DAVocabulary.h>
#include <TST/TSTTestAttributes.h>
#include <TST/TSTTestResult.h>
#include <Vexkit/VKError.h>

// One test the host started, from its gate to its result. `stage` moves forward once: a gate fired, a
// screen's answer and a cancel each take the step they expect, so only one of them wins.
struct DADevice::Launch {
    // A headless test goes from GatePending straight to Launched; one with a screen passes through
    // AwaitingScreen. Dropped is final for a launch that was refused.
    enum Stage : int { GatePending, AwaitingScreen, Launched, Dropped };

    std::shared_ptr<TSTSession> session;
    core::Value testId;
    core::Dictionary parameters;
    std::shared_ptr<TSTTestResult> result;
    // Taken from the monotonic clock when the request arrives, so the reported duration includes
    // any wait for the screen.
    double startTime = 0;
    bool headless = false;
    std::atomic<int> stage{GatePending};
    // Kept apart from `stage` so that a launch sends one result even if its completion is called
    // twice.
    std::atomic<bool> completed{false};

    // Atomic: when a cancel and an answer expect the same stage, one gets true and the other gets
    // false and must do nothing.
    bool advance(int from, int to) { return stage.compare_exchange_strong(from, to); }
};

namespace {

core::Log lifecycleLog() { return DALogHandle(DALogCategoryLifecycle); }

// How long an ending session waits for its cancelled tests to report; the extension host ends a child that
// ignores a cancel well within this.
constexpr double kCancelledTestsGraceSeconds = 10;

// Translates an extension host error into the status sent to the test host: -1006 becomes -914,
// while an unlisted code such as -1004 becomes -901.
int64_t statusForLaunchError(int64_t code)
{
    switch (code) {
    case -1007: return -917;
    case -1006: return -914;
    case -1005: return -913;
    case -1003: return -900;
    case -1000: return -915;
    default: return -901;
    }
}

}

bool DADevice::opensSkipAlert(uint64_t event)
{
    // Matches exact single-bit values, so a combined event such as 0x6 (0x2 and 0x4 together)
    // opens no alert.
    switch (event) {
    case 0x2: case 0x4: case 0x8: case 0x20: case 0x80: case 0x200: case 0x800: case 0x2000: case 0x8000:
    case 0x20000: case 0x80000: case 0x200000: return true;
    default: return false;
    }
}

std::shared_ptr<DADevice> DADevice::create(DADeviceContext context)
{
    auto device = std::make_shared<DADevice>(std::move(context));
    device->init();
    return device;
}

// The host is built from m_context, not from the moved-from parameter, so m_context must be
// declared before m_diagnosticsHost. Without a factory the host is null, and its users check for
// that.
DADevice::DADevice(DADeviceContext context)
    : m_context(std::move(context)),
      m_diagnosticsHost(m_context.makeDiagnosticsHost ? m_context.makeDiagnosticsHost() : nullptr),
      m_runningChanged(core::Condition::create())
{
}

DADevice::~DADevice() = default;

void DADevice::init()
{
    if (m_diagnosticsHost)
        m_diagnosticsHost->setAssetResponder(std::static_pointer_cast<VKAssetResponder>(self()));
}

// Works only once a shared_ptr owns the device, which is why create() calls init() after
// construction.
std::shared_ptr<DADevice> DADevice::self()
{
    return std::static_pointer_cast<DADevice>(shared_from_this());
}

std::optional<std::string> DADevice::serialNumber() const
{
    return m_context.components ? m_context.components->serialNumber() : std::nullopt;
}

std::optional<std::string> DADevice::marketingName() const
{
    return m_context.components ? m_context.components->marketingName() : std::nullopt;
}

std::string DADevice::description() const
{
    return core::format("%@, %@", marketingName().value_or("(null)"), serialNumber().value_or("(null)"));
}

std::vector<std::shared_ptr<const DAHistoryEntry>> DADevice::history() const
{
    std::lock_guard lock(m_mutex);
    return m_mutableHistory;
}

std::shared_ptr<TSTSession> DADevice::session() const
{
    std::lock_guard lock(m_mutex);
    return m_session;
}

std::shared_ptr<DASessionSettings> DADevice::sessionSettings() const
{
    std::lock_guard lock(m_mutex);
    return m_sessionSettings;
}

std::shared_ptr<DAButtonEventMonitor> DADevice::buttonEventMonitor() const
{
    std::lock_guard lock(m_mutex);
    return m_buttonEventMonitor;
}

std::shared_ptr<core::Object> DADevice::disableSystemGesturesAssertion() const
{
    std::lock_guard lock(m_mutex);
    return m_disableSystemGesturesAssertion;
}

std::optional<std::string> DADevice::currentTestSuiteName() const
{
    std::lock_guard lock(m_mutex);
    return m_currentTestSuiteName;
}

bool DADevice::hasPendingTestLaunch() const
{
    std::lock_guard lock(m_launchMutex);
    // Counts an unfired gate and launches waiting for a screen, but not tests already running.
    return m_testLaunchBlock || !m_awaitingScreen.empty();
}

std::shared_ptr<DADeviceDelegate> DADevice::delegate() const
{
    std::lock_guard lock(m_mutex);
    // Null once the delegate is gone. Callers take this strong pointer first and call the delegate
    // after the lock is released.
    return m_delegate.lock();
}

void DADevice::setDelegate(std::weak_ptr<DADeviceDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

void DADevice::setPresentingViewController(std::weak_ptr<ui::ViewController> controller)
{
    std::lock_guard lock(m_mutex);
    m_presentingViewController = std::move(controller);
}

void DADevice::post(const char* name)
{
    if (m_context.notificationCenter)
        m_context.notificationCenter->post(name, shared_from_this());
}

// ---- Life cycle

void DADevice::start()
{
    if (m_active.exchange(true))
        return;   // a second start while active does not reopen the session
    {
        // The session of an earlier run is over; an `end` from now on waits for the new one.
        std::lock_guard lock(m_mutex);
        m_session.reset();
        m_endRequested = false;
    }
    // Runs before the opening is queued, so a subclass can reset its state ahead of any callback
    // from the new session.
    willStart();
    auto device = self();
    core::DispatchQueue::global()->async([device] { device->openSession(); });
}

void DADevice::openSession()
{
    auto settings = DASessionSettings::create();
    // Observers are attached before the settings are published, so an update cannot slip in
    // unobserved.
    registerSettingsObservers(settings);
    {
        std::lock_guard lock(m_mutex);
        m_sessionSettings = settings;
        // The origins describe values in the previous settings object and would give false matches
        // against the new one.
        m_settingsOrigins.clear();
        // The monitor is made once and reused by later runs.
        if (!m_buttonEventMonitor && m_context.makeButtonEventMonitor)
            m_buttonEventMonitor = m_context.makeButtonEventMonitor();
    }
    auto serial = serialNumber();
    if (!serial || !isValidSerialNumber(core::Value(*serial)))
        return endWithoutSession(TSTErrorEnrollmentRefused, "no valid serial number");
    auto session = TSTSession::sessionWithSerialNumber(*serial);
    if (!session)
        return endWithoutSession(TSTErrorEnrollmentRefused, "no session for this serial number");
    bool endAtOnce = false;
    {
        std::lock_guard lock(m_mutex);
        m_session = session;
        // Publishing the session and taking the flag under one lock closes the gap with end():
        // either end() finds the session, or this code finds its request.
        endAtOnce = std::exchange(m_endRequested, false);
    }
    // Set before start(), so that the first callbacks have a receiver.
    session->setDelegate(std::static_pointer_cast<TSTSessionDelegate>(self()));
    session->start();
    if (endAtOnce) {
        lifecycleLog().log("Ending the session of %@ as asked before it opened.", self());
        session->end();
    }
}

void DADevice::endWithoutSession(int64_t code, const std::string& why)
{
    lifecycleLog().error("Cannot open a session for %@: %@", self(), why);
    // Takes the same route as a session that ended, with a null session, so the flags are cleared,
    // overrides run and the delegate hears of the failure.
    sessionDidEndWithError(nullptr, core::Error::create(TSTErrorDomain, code, why));
}

void DADevice::idle()
{
    if (auto s = session())
        s->idle();
}

void DADevice::end()
{
    // Set at once on the caller's thread, so new tests and suite events are ignored from here on.
    // The rest is queued because waiting for cancelled tests can block for up to ten seconds.
    m_disconnecting = true;
    auto device = self();
    core::DispatchQueue::global()->async([device] {
        device->reset();
        // Must precede the session's end, since cancelled tests still need it to send their
        // results.
        device->stopTestsForEnd(true);
        std::shared_ptr<TSTSession> s;
        bool noSession = false;
        {
            std::lock_guard lock(device->m_mutex);
            if (!device->isActive())
                noSession = true;
            else if (device->m_session)
                s = device->m_session;
            else
                device->m_endRequested = true;   // started, not yet opened: ended as soon as it opens
        }
        if (s)
            s->end();
        else if (noSession)
            device->m_disconnecting = false;   // no session runs, so none will report its end
    });
}

// end() waits because the session can still carry results; sessionDidEndWithError() does not,
// because by then it is over.
void DADevice::stopTestsForEnd(bool waitForResults)
{
    triggerTestLaunchBlock(false);   // refuses the gate and every launch still waiting for the screen
    bool running = false;
    {
        // The lock covers just this look. It is released before the cancel, since a completion
        // arriving on this same thread would need it in completeLaunch().
        std::lock_guard lock(m_runningChanged->mutex());
        running = !m_running.empty();
    }
    if (!running || !m_diagnosticsHost)
        return;
    lifecycleLog().log("Cancelling the tests still running on %@: the session ends.", self());
    m_diagnosticsHost->cancelAllDiagnostics();
    if (!waitForResults)
        return;
    std::unique_lock lock(m_runningChanged->mutex());
    // The wait releases the mutex so that completeLaunch() can remove its entries. When the grace
    // time runs out, this is logged and the ending goes on.
    if (!m_runningChanged->waitUntil(lock, core::Deadline::after(kCancelledTestsGraceSeconds).monotonic(),
                                     [&] { return m_running.empty(); }))
        lifecycleLog().error("%@: cancelled tests did not report before the session ended", self());
}

void DADevice::registerSettingsObservers(const std::shared_ptr<DASessionSettings>& settings)
{
    // The device owns the settings and they own the observers, so a strong pointer here would form
    // a cycle.
    std::weak_ptr<DADevice> weak = self();
    settings->observeValueForSetting(
        DASessionSettingDisplayDeviceIdentifier, DAMakeSessionSettingsObserver([weak](const std::optional<core::Value>& v) {
            auto device = weak.lock();
            if (!device || !v || !(v->isNumber() || v->isString()))
                return;
            if (auto d = device->delegate()) {
                // Numbers and strings are read as a truth value: 1 shows the identifier, 0 hides
                // it. Other kinds were ignored above.
                if (v->boolValue())
                    d->deviceDidShowDeviceIdentifier(device);
                else
                    d->deviceDidHideDeviceIdentifier(device);
            }
        }));
    settings->observeValueForSetting(
        DASessionSettingDeviceIdentifier, DAMakeSessionSettingsObserver([weak](const std::optional<core::Value>& v) {
            auto device = weak.lock();
            if (!device || !v)
                return;
            if (auto d = device->delegate())
                d->deviceDidSetDeviceIdentifier(device, v->stringValue());
        }));
}

// ---- Assets, buttons, gestures

void DADevice::getAsset(const std::string& name, Completion completion)
{
    auto s = session();
    // The caller learns of a failure only through an empty value; the reason goes to the log. A
    // missing session uses the same path and answers before getAsset() returns.
    auto answer = [name, completion](std::optional<core::Data> data, core::ErrorPtr error) {
        if (!data)
            DALogHandle(DALogCategoryAssets).error("Error downloading asset: %@, %@", name,
                                                   error ? core::FormatArg(error) : core::FormatArg(nullptr));
        if (completion)
            completion(std::move(data));
    };
    if (!s)
        return answer(std::nullopt, core::Error::create(TSTErrorDomain, TSTErrorHostUnreachable, "no session"));
    s->requestAsset(name, answer);
}

void DADevice::startInterceptingButtonEvents()
{
    auto monitor = buttonEventMonitor();
    // Marks a new interception. If an alert opened under generation 3 is answered after the next
    // test raised it to 4, its skip no longer matches and cancels nothing.
    m_interceptGeneration.fetch_add(1);
    m_intercepting = true;
    if (!monitor)
        return;
    std::weak_ptr<DADevice> weak = self();
    std::weak_ptr<DAButtonEventMonitor> weakMonitor = monitor;
    // The target is added in the completion, once the monitor has started. The weak pointer keeps
    // the monitor from holding itself through its own callback.
    monitor->startWithPriority(26, [weak, weakMonitor] {
        auto m = weakMonitor.lock();
        if (!m)
            return;
        m->addTarget(
            [weak](uint64_t event) {
                if (auto device = weak.lock())
                    device->handleButtonEvent(event);
            },
            DAButtonEventMonitor::kAllEvents, false);
    });
}

void DADevice::disableSystemGestures()
{
    std::lock_guard lock(m_mutex);
    // A repeated call keeps the assertion already held, so a single enableSystemGestures() is
    // enough to undo it.
    if (m_disableSystemGesturesAssertion || !m_context.disableSystemGestures)
        return;
    m_disableSystemGesturesAssertion = m_context.disableSystemGestures(m_context.bundleIdentifier);
}

void DADevice::enableSystemGestures()
{
    std::shared_ptr<core::Object> assertion;
    {
        std::lock_guard lock(m_mutex);
        assertion = std::move(m_disableSystemGesturesAssertion);
        m_disableSystemGesturesAssertion.reset();
    }
    // Dropping the last reference ends the assertion (outside the lock).
}

void DADevice::handleButtonEvent(uint64_t event)
{
    if (!opensSkipAlert(event))
        return;
    std::weak_ptr<DADevice> weak = self();
    // Read at the press, not when the alert opens, so the skip stays tied to the test that was
    // running then.
    const uint64_t generation = m_interceptGeneration.load();
    core::DispatchQueue::global()->async([weak, generation] {
        auto device = weak.lock();
        if (!device)
            return;
        DAUserInterruptAlertFactory::activateAlertForSuiteName(device->currentTestSuiteName(), [weak, generation] {
            auto d = weak.lock();
            // "SKIP" cancels only the test the alert was shown for.
            if (d && d->m_diagnosticsHost && d->m_intercepting && d->m_interceptGeneration.load() == generation)
                d->m_diagnosticsHost->cancelAllDiagnostics();
        });
    });
}

void DADevice::reset()
{
    // end() and completeLaunch() can get here at the same time; this lock makes one teardown
    // finish before the next begins.
    std::lock_guard lock(m_resetMutex);
    // Cleared first, so a skip chosen while the teardown is under way has no effect.
    m_intercepting = false;
    if (auto monitor = buttonEventMonitor())
        monitor->stopWithCompletion(nullptr);
    enableSystemGestures();
    DAUserInterruptAlertFactory::sharedInstance()->dismissVisibleAlert();
}

void DADevice::addHistoryEntryWithName(const std::optional<std::string>& name, bool canceled)
{
    {
        std::lock_guard lock(m_mutex);
        // The newest entry goes to the front. The name may be missing when a cancel comes before
        // any suite has started.
        m_mutableHistory.insert(m_mutableHistory.begin(), DAHistoryEntry::create(name, canceled));
    }
    // Called after the lock is released, because a delegate that reads history() takes the same
    // mutex.
    if (auto d = delegate())
        d->deviceDidUpdateHistory(self());
}

// ---- Test launch

void DADevice::sessionStartTest(const Session& session, const core::Value& testId, const core::Dictionary& parameters,
                                const std::shared_ptr<TSTTestResult>& testResult)
{
    // While the session is ending the request is dropped without a result.
    if (m_disconnecting)
        return;
    auto launch = std::make_shared<Launch>();
    launch->session = session;
    launch->testId = testId;
    launch->parameters = parameters;
    launch->result = testResult;
    launch->startTime = core::Clock::current()->monotonic();
    // A test the host cannot classify counts as having a screen, and so does any test when there
    // is no host.
    launch->headless = m_diagnosticsHost ? m_diagnosticsHost->isHeadless(testId).value_or(false) : false;

    std::weak_ptr<DADevice> weak = self();
    // The device stores this gate, so the gate holds the device weakly; the launch itself is held
    // strongly to outlive the wait.
    auto gate = std::make_shared<std::function<void(bool)>>([weak, launch](bool go) {
        auto device = weak.lock();
        if (!device)
            return;
        if (!go) {
            if (launch->advance(Launch::GatePending, Launch::Dropped))
                device->completeLaunch(launch, nullptr, core::Error::create(VKErrorDomain, VKErrorRefused));
            return;
        }
        // Skips the question to the delegate. runLaunchAction() makes the step out of GatePending
        // itself.
        if (launch->headless)
            return device->runLaunchAction(launch, true);
        if (!launch->advance(Launch::GatePending, Launch::AwaitingScreen))
            return;
        {
            std::lock_guard lock(device->m_launchMutex);
            // Listing the launch lets a later cancel find it while the delegate's answer is
            // outstanding.
            device->m_awaitingScreen.push_back(launch);
        }
        auto d = device->delegate();
        if (!d) {
            // Nobody can answer for the screen: the launch is refused rather than left waiting.
            device->triggerTestLaunchBlock(false);
            return;
        }
        d->deviceShouldStartFullScreenTestSuiteWithName(device, device->currentTestSuiteName(),
                                                         [weak, launch](bool yes) {
                                                             if (auto again = weak.lock())
                                                                 again->runLaunchAction(launch, yes);
                                                         });
    });
    {
        // The gate is stored and then fired through the common path, so a cancel on another thread
        // may take it first. Whoever moves it out runs it, and the other finds nothing.
        std::lock_guard lock(m_launchMutex);
        m_testLaunchBlock = gate;
    }
    triggerTestLaunchBlock(true);
}

void DADevice::triggerTestLaunchBlock(bool launch)
{
    std::shared_ptr<std::function<void(bool)>> gate;
    std::vector<std::shared_ptr<Launch>> awaiting;
    {
        std::lock_guard lock(m_launchMutex);
        // Taken out under the lock but run outside it, because the gate locks m_launchMutex again
        // and may re-enter this method when there is no delegate.
        gate = std::move(m_testLaunchBlock);
        m_testLaunchBlock.reset();
        // A launch leaves the other waiting tests alone; only a cancel collects them.
        if (!launch)
            awaiting.swap(m_awaitingScreen);
    }
    if (gate) {
        lifecycleLog().log("Test %@ for %@.", launch ? "launching" : "cancelling", self());
        (*gate)(launch);
    }
    // Launches still waiting for the screen's answer are refused too, each once; the answers, when they
    // come, do nothing.
    for (const auto& waiting : awaiting)
        if (waiting->advance(Launch::AwaitingScreen, Launch::Dropped))
            completeLaunch(waiting, nullptr, core::Error::create(VKErrorDomain, VKErrorRefused));
}

void DADevice::runLaunchAction(const std::shared_ptr<Launch>& launch, bool go)
{
    // Names the stage this launch must be in: a headless one comes straight from the gate, the
    // rest from the screen's answer. An answer that arrives after a cancel finds Dropped and stops
    // here.
    const int from = launch->headless ? Launch::GatePending : Launch::AwaitingScreen;
    if (!launch->advance(from, go ? Launch::Launched : Launch::Dropped))
        return;   // cancelled meanwhile
    {
        std::lock_guard lock(m_launchMutex);
        std::erase(m_awaitingScreen, launch);
    }
    if (!go) {
        idle();   // the screen refused: no result is sent for this test
        return;
    }
    if (!launch->headless) {
        // Done before the diagnostic begins, so its first moments are covered too; reset() in
        // completeLaunch() undoes both. Headless tests leave buttons and gestures to the system.
        startInterceptingButtonEvents();
        disableSystemGestures();
    }
    std::weak_ptr<ui::ViewController> presenting;
    {
        std::lock_guard lock(m_mutex);
        presenting = m_presentingViewController;
    }
    auto device = self();
    // Goes through completeLaunch() and not a plain return, so the test host still receives a
    // result and the interception is undone.
    if (!m_diagnosticsHost)
        return completeLaunch(launch, nullptr, core::Error::create(VKErrorDomain, VKErrorUnknownDiagnostic, "no extension host"));
    {
        std::lock_guard lock(m_runningChanged->mutex());
        // Listed before the diagnostic begins. If a quick completion found no entry to erase, the
        // entry added afterwards would stay and make end() wait its full grace time.
        m_running.push_back(launch);
    }
    // The callback holds the device strongly, keeping it alive until the result has been sent.
    m_diagnosticsHost->beginDiagnostic(launch->testId, launch->parameters, presenting,
                                       [device, launch](std::shared_ptr<VKResult> result, core::ErrorPtr error) {
                                           device->completeLaunch(launch, result, error);
                                       });
}

void DADevice::completeLaunch(const std::shared_ptr<Launch>& launch, const std::shared_ptr<VKResult>& result,
                              const core::ErrorPtr& error)
{
    if (launch->completed.exchange(true))
        return;
    reset();
    {
        std::lock_guard lock(m_runningChanged->mutex());
        std::erase(m_running, launch);
    }
    auto& testResult = launch->result;
    // The default, which stays when a result carries no status or when neither a result nor an
    // error came. A result takes precedence over an error if both are given.
    testResult->setStatusCode(core::Value(-901));
    // A start at 100.0 and a completion at 112.5 give 12.5 seconds.
    testResult->setTestDuration(core::Clock::current()->monotonic() - launch->startTime);
    if (result) {
        if (auto status = result->statusCode())
            testResult->setStatusCode(core::Value(*status));
        testResult->setData(result->data());
        core::MutableArray files;
        for (const auto& f : result->files())
            files.append(f);
        testResult->setFiles(files.build());
    } else if (error) {
        testResult->setStatusCode(core::Value(statusForLaunchError(error->code())));
    }
    if (launch->session)
        launch->session->sendTestResult(testResult);
    m_runningChanged->notifyAll();   // after the send: an ending session waits for the result to be out
}

// ---- Session events

void DADevice::sessionCancelTest(const Session&, const core::Value&)
{
    // The test id is not used: waiting launches are refused first, then running diagnostics are
    // cancelled, so nothing waiting can start after the cancel.
    triggerTestLaunchBlock(false);
    if (m_diagnosticsHost)
        m_diagnosticsHost->cancelAllDiagnostics();
}

void DADevice::sessionQueryAvailableTestsWithCompletionHandler(const Session&, AvailableTestsHandler completion)
{
    // Without an extension host the answer is an empty list, not an error.
    std::vector<std::shared_ptr<TSTTestAttributes>> tests;
    if (m_diagnosticsHost)
        for (const auto& entry : m_diagnosticsHost->availableDiagnostics())
            tests.push_back(TSTTestAttributes::attributesWithTestId(entry.identifier, entry.version));
    if (completion)
        completion(std::move(tests));
}

void DADevice::sessionQueryPropertiesFilteredByComponents(const Session&, const core::Array& components,
                                                          PropertiesHandler completion)
{
    core::MutableDictionary filter;
    for (const auto& entry : components) {
        const core::Dictionary* d = entry.ifDictionary();
        const core::Value* type = d ? d->find(DATypeKey) : nullptr;
        // Entries that are not dictionaries or lack a string type are skipped. One without an
        // identifier maps its type to null, so a lone type "als" yields {"als": null}.
        if (!type || !type->ifString())
            continue;
        const core::Value* identifier = d->find(DAIdentifierKey);
        filter.set(*type->ifString(), identifier ? *identifier : core::Value::null());
    }
    core::Array profile = m_context.components ? m_context.components->profileWithFilter(filter.build()) : core::Array();
    if (completion)
        completion(profile);
}

void DADevice::sessionDidEndWithError(const Session&, const core::ErrorPtr& error)
{
    {
        std::lock_guard lock(m_mutex);
        m_endRequested = false;
    }
    // Both flags are cleared before the notification and the delegate call, so a receiver may call
    // start() again from there.
    m_active = false;
    m_disconnecting = false;
    // Nothing keeps running once the session is over.
    stopTestsForEnd(false);
    post(DADeviceDidEndNotification);
    auto d = delegate();
    if (!d)
        return;
    // The codes -1000 and -1001 are reported as 0 and the rest as 3. An ending without an error
    // counts as archived.
    if (error)
        d->deviceDidEncounterError(self(), error->code() == -1000 || error->code() == -1001 ? 0 : 3);
    else
        d->deviceDidArchive(self());
}

void DADevice::sessionDidStart(const Session&)
{
    // A start reported while end() is under way is not announced.
    if (m_disconnecting)
        return;
    post(DADeviceDidStartNotification);
    if (auto d = delegate())
        d->deviceDidEnroll(self());
}

void DADevice::sessionDidPauseSendingResultForTest(const Session&, const core::Value&, const core::ErrorPtr& error)
{
    auto d = delegate();
    if (!d)
        return;
    // A missing error, or one with another code, falls back to the general network message.
    if (error && error->code() == TSTErrorWiFiRequired)
        d->deviceDidShowWiFiRequiredForTestSuiteWithName(self(), currentTestSuiteName());
    else
        d->deviceDidShowNetworkRequired(self());
}

void DADevice::sessionDidResumeSendingResultForTest(const Session&, const core::Value&)
{
    if (auto d = delegate()) {
        // Hides both messages, because the callback does not tell which of them the pause had
        // shown.
        d->deviceDidHideNetworkRequired(self());
        d->deviceDidHideWiFiRequired(self());
    }
}

void DADevice::sessionDidUpdateSettings(const Session&, const core::Dictionary& settings, SettingsHandler completion)
{
    auto current = sessionSettings();
    // Covers an update that arrives before openSession() has published its settings. The observers
    // are attached here as well, so the delegate still hears of it.
    if (!current) {
        current = DASessionSettings::create();
        registerSettingsObservers(current);
        std::lock_guard lock(m_mutex);
        m_sessionSettings = current;
    }
    for (const auto& [key, value] : settings) {
        if (isSameSettingObject(key, value, settings))
            continue;
        current->setObject(value, key);
    }
    // Answers with the full merged settings, not just the keys of this update.
    if (completion)
        completion(current->dictionary(), nullptr);
}

// A container or data value is the very same object when it shares its storage. A scalar has no storage of
// its own: it is the very same object when it is the one the very same settings update carried. So an update
// that hands over the same settings again runs no observer, while a new update with an equal value does.
bool DADevice::isSameSettingObject(const std::string& key, const core::Value& value, const core::Dictionary& update)
{
    // Read before the lock below, since sessionSettings() takes the same mutex.
    auto stored = sessionSettings() ? sessionSettings()->objectForKey(key) : std::nullopt;
    const bool scalar = !(value.isArray() || value.isDictionary() || value.isData());
    std::lock_guard lock(m_mutex);
    bool same = false;
    if (stored && stored->isIdentical(value)) {
        if (!scalar)
            same = true;
        else if (auto it = m_settingsOrigins.find(key); it != m_settingsOrigins.end())
            same = it->second.isIdentical(update);
    }
    // Recorded after the comparison; done earlier, each scalar would match its own update. The
    // method thus changes state and is to be called once per key and update.
    if (scalar)
        m_settingsOrigins[key] = update;
    else
        m_settingsOrigins.erase(key);
    return same;
}

void DADevice::sessionDidStartTestSuite(const Session&, const std::string& name, const std::string& description)
{
    if (m_disconnecting)
        return;
    {
        std::lock_guard lock(m_mutex);
        // Kept after the suite ends, so that sessionDidCancelSuite(), which receives no name, can
        // use it for the history.
        m_currentTestSuiteName = name;
    }
    if (auto d = delegate())
        d->deviceDidStartTestSuiteWithName(self(), name, description);
}

void DADevice::sessionDidCompleteTestSuite(const Session&, const std::string& name, const std::string& description)
{
    if (m_disconnecting)
        return;
    // The delegate hears of the completion first and of the changed history second.
    if (auto d = delegate())
        d->deviceDidCompleteTestSuiteWithName(self(), name, description);
    addHistoryEntryWithName(name, false);
}

void DADevice::sessionDidCancelSuite(const Session&)
{
    if (m_disconnecting)
        return;
    if (auto d = delegate())
        d->deviceDidCancelTestSuite(self());
    addHistoryEntryWithName(currentTestSuiteName(), true);
}

void DADevice::sessionDidUpdateTestSuiteProgress(const Session&, const core::Value& progress)
{
    if (m_disconnecting)
        return;
    if (auto d = delegate())
        d->deviceDidUpdateProgress(self(), progress);
}

void DADevice::sessionDidPauseWithError(const Session&, const core::ErrorPtr& error)
{
    // Just a lost network is shown here; other pauses, and those without an error, pass silently.
    if (!error || error->code() != TSTErrorNetworkUnavailable)
        return;
    if (auto d = delegate())
        d->deviceDidShowNetworkRequired(self());
}

void DADevice::sessionDidResume(const Session&)
{
    if (auto d = delegate())
        d->deviceDidHideNetworkRequired(self());
}
