// Diagnostics/Shared/Engine/testing/DADeviceFakes.h
#pragma once
// Fakes of what a device stands on, for tests: a scripted service session, an extension host whose tests the
// test completes by hand, components, a button monitor, the gesture assertion, a recording screen and a
// blocking alert service answered by the test.
#include <Core/Condition.h>
#include <Core/Semaphore.h>
#include <Diagnostics/Shared/Components/DABlockingAlert.h>
#include <Diagnostics/Shared/Engine/DADevice.h>
#include <Diagnostics/Shared/Engine/DADeviceContext.h>
#include <TST/TSTSession.h>
#include <TST/TSTTestResult.h>
#include <Vexkit/VKError.h>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace testing_fakes {

constexpr double kSafetySeconds = 20;   // real time; only a guard against a hang

// Waits (real time, bounded) until `pred` holds, checking whenever `c` is notified.
template <typename Pred>
bool waitUntil(const std::shared_ptr<core::Condition>& c, Pred pred)
{
    // The predicate runs with this mutex held, so it reads the guarded fields directly and not
    // through helpers such as count(), which lock the mutex themselves. A false result means the
    // time ran out first.
    std::unique_lock lock(c->mutex());
    return c->waitForRealSeconds(lock, kSafetySeconds, pred);
}

// Polls (bounded, real time) for a state nothing announces.
inline bool eventually(const std::function<bool()>& pred)
{
    // Nobody else knows this condition, so nothing notifies it; it serves only as a timed pause.
    auto c = core::Condition::create();
    // 2000 rounds of 0.01 s make about 20 s, in line with kSafetySeconds.
    for (int i = 0; i < 2000; ++i) {
        if (pred())
            return true;
        std::unique_lock lock(c->mutex());
        c->waitForRealSeconds(lock, 0.01, [] { return false; });
    }
    // One last look, so that a change during the final pause still counts.
    return pred();
}

// A session whose host is the test: it records what the device asks of it.
class FakeSession : public TSTSession {
public:
    explicit FakeSession(std::string serial) : TSTSession(std::move(serial)) {}

    // The base class gets the delegate before the call is recorded, so a test that has seen
    // "setDelegate" knows the base call is over.
    void setDelegate(std::weak_ptr<TSTSessionDelegate> delegate) override
    {
        TSTSession::setDelegate(delegate);
        note("setDelegate");
    }
    // These three only leave a record. Nothing calls the delegate back, so any reply from the
    // service has to come from the test.
    void start() override { note("start"); }
    void idle() override { note("idle"); }
    void end() override { note("end"); }
    void sendTestResult(const std::shared_ptr<TSTTestResult>& result) override
    {
        {
            // The result and its call go in under one lock, so a thread that sees one also sees
            // the other.
            std::lock_guard lock(condition->mutex());
            results.push_back(result);
            calls.push_back("sendTestResult");
        }
        condition->notifyAll();
    }
    // Answers on the caller's thread before returning, with no lock held, so the completion may
    // call the session again. The asset map is read without the mutex; a test fills it before the
    // device can ask.
    void requestAsset(const std::string& name, AssetHandler completion) override
    {
        note("requestAsset " + name);
        auto it = assets.find(name);
        if (it != assets.end())
            completion(it->second, nullptr);
        else
            completion(std::nullopt, core::Error::create(TSTErrorDomain, -1, "no such asset"));
    }

    std::vector<std::string> callsSnapshot()
    {
        std::lock_guard lock(condition->mutex());
        return calls;
    }
    // Matches the whole text: an asset request for "a" is counted with "requestAsset a", not with
    // "requestAsset".
    size_t count(const std::string& call)
    {
        std::lock_guard lock(condition->mutex());
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
    }
    bool waitForResults(size_t n)
    {
        return waitUntil(condition, [&] { return results.size() >= n; });
    }
    // Gives null when there is no such result yet, so call waitForResults(i + 1) first.
    std::shared_ptr<TSTTestResult> result(size_t i)
    {
        std::lock_guard lock(condition->mutex());
        return i < results.size() ? results[i] : nullptr;
    }

    // Its mutex guards `calls` and `results`, and it is notified after each change to them.
    std::shared_ptr<core::Condition> condition = core::Condition::create();
    std::vector<std::string> calls;
    std::vector<std::shared_ptr<TSTTestResult>> results;
    std::map<std::string, core::Data> assets;

private:
    // The lock is released before the notification, so a woken thread does not at once block on
    // the mutex.
    void note(std::string call)
    {
        {
            std::lock_guard lock(condition->mutex());
            calls.push_back(std::move(call));
        }
        condition->notifyAll();
    }
};

// Installs a session factory for the life of the object; `sessions` holds every session made.
class FakeSessionFactory {
public:
    FakeSessionFactory()
    {
        // The lambda holds a plain `this`, so this object must stay alive for as long as the
        // factory is installed.
        TSTSession::setFactory([this](const std::string& serial) {
            auto s = std::make_shared<FakeSession>(serial);
            {
                std::lock_guard lock(condition->mutex());
                sessions.push_back(s);
            }
            condition->notifyAll();
            return s;
        });
    }
    // Takes the lambda out before the members it uses are destroyed.
    ~FakeSessionFactory() { TSTSession::setFactory(nullptr); }

    // The n-th session, once the device has started it.
    std::shared_ptr<FakeSession> waitForStartedSession(size_t n = 0)
    {
        // There are two waits because a session is made before it is started. The first uses the
        // factory's condition, the second the session's own, and each has its own time limit. Null
        // means that one of them ran out.
        if (!waitUntil(condition, [&] { return sessions.size() > n; }))
            return nullptr;
        auto s = sessions[n];
        if (!waitUntil(s->condition, [&] { return std::count(s->calls.begin(), s->calls.end(), "start") > 0; }))
            return nullptr;
        return s;
    }
    size_t count()
    {
        std::lock_guard lock(condition->mutex());
        return sessions.size();
    }

    std::shared_ptr<core::Condition> condition = core::Condition::create();
    std::vector<std::shared_ptr<FakeSession>> sessions;
};

// An extension host whose begun tests wait until the test completes them.
class FakeHost : public DADiagnosticsHost {
public:
    // One call of beginDiagnostic, kept in order of arrival; its position is the index that
    // complete() takes.
    struct Begun {
        core::Value identifier;
        core::Dictionary parameters;
        Completion completion;
    };

    void setAssetResponder(std::weak_ptr<VKAssetResponder> r) override { responder = r; }
    std::vector<Entry> availableDiagnostics() override { return entries; }
    // An identifier missing from the map gives nullopt, which is also how DAVexkitHost answers for
    // an extension it does not find.
    std::optional<bool> isHeadless(const core::Value& identifier) override
    {
        auto it = headless.find(identifier.integerValue());
        return it == headless.end() ? std::nullopt : std::optional<bool>(it->second);
    }
    // Only stores the request and wakes the waiters. The completion stays uncalled until
    // complete(), or a cancel with `completeOnCancel` set.
    void beginDiagnostic(const core::Value& identifier, const core::Dictionary& parameters,
                         std::weak_ptr<ui::ViewController>, Completion completion) override
    {
        {
            std::lock_guard lock(condition->mutex());
            begun.push_back({identifier, parameters, std::move(completion)});
        }
        condition->notifyAll();
    }
    // As the real host does when `completeOnCancel` is set: every begun test completes with the cancel.
    void cancelAllDiagnostics() override
    {
        // The completions are copied out and called after the lock is released, because one of
        // them may come back into this host, for instance to begin another test, which would need
        // the mutex and could move the elements of `begun`.
        std::vector<Completion> cancelled;
        {
            std::lock_guard lock(condition->mutex());
            // Counted whether or not the cancel completes anything.
            ++cancels;
            if (completeOnCancel)
                for (auto& b : begun)
                    cancelled.push_back(b.completion);
        }
        condition->notifyAll();
        for (auto& c : cancelled)
            c(nullptr, core::Error::create(VKErrorDomain, VKErrorCancelled));
    }

    size_t begunCount()
    {
        std::lock_guard lock(condition->mutex());
        return begun.size();
    }
    int cancelCount()
    {
        std::lock_guard lock(condition->mutex());
        return cancels;
    }
    // Waits for nothing: at() throws if no test has begun at index i, so check begunCount() first.
    // The entry stays in the list, which keeps later indices steady and keeps whatever the
    // completion holds alive.
    void complete(size_t i, std::shared_ptr<VKResult> result, core::ErrorPtr error)
    {
        Completion c;
        {
            std::lock_guard lock(condition->mutex());
            c = begun.at(i).completion;
        }
        c(std::move(result), std::move(error));
    }

    std::shared_ptr<core::Condition> condition = core::Condition::create();
    std::vector<Entry> entries;
    std::map<int64_t, bool> headless;
    std::vector<Begun> begun;
    int cancels = 0;
    // When false, a cancel is counted but the begun tests stay open, so a test can complete them
    // late or not at all.
    bool completeOnCancel = false;
    std::weak_ptr<VKAssetResponder> responder;
};

class FakeComponents : public DAProfileSource {
public:
    // The filter is recorded for the test to inspect but does not narrow the answer: the full
    // `profile` comes back whatever was asked.
    core::Array profileWithFilter(const core::Dictionary& filter) override
    {
        std::lock_guard lock(mutex);
        filters.push_back(filter);
        return profile;
    }
    std::optional<std::string> serialNumber() override { return serial; }
    std::optional<std::string> marketingName() override { return std::string("Orrin Watch"); }

    std::mutex mutex;
    std::optional<std::string> serial = std::string("FH7Q2LLPJ9");
    core::Array profile{core::Dictionary{{"type", "System"}}};
    std::vector<core::Dictionary> filters;
};

class FakeButtonMonitor : public DAButtonEventMonitor {
public:
    // Starting completes at once, on the caller's thread and outside the lock, so the completion
    // may add targets straight away.
    void startWithPriority(int p, std::function<void()> completion) override
    {
        {
            std::lock_guard lock(mutex);
            priority = p;
            running = true;
            ++starts;
        }
        if (completion)
            completion();
    }
    // `propagate` is kept for inspection only; press() does not look at it.
    void addTarget(std::function<void(uint64_t)> action, uint64_t events, bool propagate) override
    {
        std::lock_guard lock(mutex);
        targets.push_back({std::move(action), events, propagate});
    }
    void stopWithCompletion(std::function<void()> completion) override
    {
        {
            std::lock_guard lock(mutex);
            running = false;
            // Stopping forgets the targets, so a later press() reaches nobody until they are added
            // again, even after another start.
            targets.clear();
            ++stops;
        }
        if (completion)
            completion();
    }
    // Delivers an event as the support library would: to every target that selects it.
    void press(uint64_t event)
    {
        // Works on a copy so that an action may add targets or stop the monitor without upsetting
        // the loop. A target removed by an earlier action in the same press still gets the event.
        std::vector<Target> now;
        {
            std::lock_guard lock(mutex);
            now = targets;
        }
        // `events` is a bit mask: a target with mask 6 gets events 2 and 4 but not 1.
        for (auto& t : now)
            if (t.events & event)
                t.action(event);
    }

    struct Target {
        std::function<void(uint64_t)> action;
        uint64_t events;
        bool propagate;
    };
    std::mutex mutex;
    std::vector<Target> targets;
    int priority = 0;
    bool running = false;
    int starts = 0;
    int stops = 0;
};

// The gesture assertion: counts how many are alive.
struct GestureAssertions {
    // Counts itself in when made and out when destroyed. It shares ownership of the counter, so it
    // may outlive the GestureAssertions it came from.
    struct Assertion : core::Object {
        explicit Assertion(std::shared_ptr<std::atomic<int>> alive) : m_alive(std::move(alive)) { ++*m_alive; }
        ~Assertion() override { --*m_alive; }
        std::shared_ptr<std::atomic<int>> m_alive;
    };
    std::shared_ptr<std::atomic<int>> alive = std::make_shared<std::atomic<int>>(0);
    // Only ever rises, while `alive` falls again: two assertions taken and released leave `taken`
    // at 2 and `alive` at 0.
    std::shared_ptr<std::atomic<int>> taken = std::make_shared<std::atomic<int>>(0);
    std::function<std::shared_ptr<core::Object>(const std::string&)> factory()
    {
        // The counters are captured, not `this`, so the returned function stays valid after this
        // object is gone.
        auto a = alive;
        auto t = taken;
        return [a, t](const std::string&) {
            ++*t;
            return std::make_shared<Assertion>(a);
        };
    }
};

// A screen that records every delegate call; it answers the launch question as told.
class RecordingDelegate : public DADeviceDelegate {
public:
    // Yes and No respond inside the delegate call; Hold puts the response in `held`, for the test
    // to call when it likes.
    enum class Answer { Yes, No, Hold };
    Answer answer = Answer::Yes;

    void deviceDidEnroll(const Device&) override { note("enroll"); }
    void deviceDidIdle(const Device&) override { note("idle"); }
    void deviceDidArchive(const Device&) override { note("archive"); }
    void deviceDidUpdateProgress(const Device&, const core::Value& p) override { note("progress " + p.description()); }
    void deviceDidUpdateHistory(const Device&) override { note("history"); }
    void deviceDidShowDeviceIdentifier(const Device&) override { note("showIdentifier"); }
    void deviceDidHideDeviceIdentifier(const Device&) override { note("hideIdentifier"); }
    void deviceDidSetDeviceIdentifier(const Device&, const std::string& id) override { note("setIdentifier " + id); }
    void deviceShouldStartFullScreenTestSuiteWithName(const Device&, const std::optional<std::string>& suite,
                                                      std::function<void(bool)> response) override
    {
        // A missing name is recorded as "shouldStart (none)", which is the exact text to pass to
        // waitFor.
        note("shouldStart " + suite.value_or("(none)"));
        if (answer == Answer::Hold) {
            std::lock_guard lock(condition->mutex());
            held.push_back(std::move(response));
            return;
        }
        // Called without the lock, since the response may lead to further delegate calls, and each
        // of those records an event.
        response(answer == Answer::Yes);
    }
    void deviceDidStartTestSuiteWithName(const Device&, const std::string& n, const std::string&) override
    {
        note("startSuite " + n);
    }
    void deviceDidCompleteTestSuiteWithName(const Device&, const std::string& n, const std::string&) override
    {
        note("completeSuite " + n);
    }
    void deviceDidCancelTestSuite(const Device&) override { note("cancelSuite"); }
    void deviceDidShowNetworkRequired(const Device&) override { note("showNetwork"); }
    void deviceDidHideNetworkRequired(const Device&) override { note("hideNetwork"); }
    void deviceDidShowWiFiRequiredForTestSuiteWithName(const Device&, const std::optional<std::string>& s) override
    {
        note("showWiFi " + s.value_or("(none)"));
    }
    void deviceDidHideWiFiRequired(const Device&) override { note("hideWiFi"); }
    void deviceDidEncounterError(const Device&, int64_t e) override { note("error " + std::to_string(e)); }

    std::vector<std::string> events()
    {
        std::lock_guard lock(condition->mutex());
        return m_events;
    }
    void clear()
    {
        std::lock_guard lock(condition->mutex());
        m_events.clear();
    }
    // An event recorded earlier satisfies this at once. To wait for a repeat, call clear() before
    // the action that causes it.
    bool waitFor(const std::string& event)
    {
        return waitUntil(condition, [&] { return std::find(m_events.begin(), m_events.end(), event) != m_events.end(); });
    }

    std::shared_ptr<core::Condition> condition = core::Condition::create();
    std::vector<std::function<void(bool)>> held;

private:
    void note(std::string e)
    {
        {
            std::lock_guard lock(condition->mutex());
            m_events.push_back(std::move(e));
        }
        condition->notifyAll();
    }
    std::vector<std::string> m_events;
};

// Blocking alerts answered by the test.
class FakeAlertService : public DABlockingAlertService {
public:
    // Waiting and answering are meant for different threads: the code under test blocks in
    // waitForResponse while the test calls answer(). The condition is the service's own, so one
    // mutex guards the alert list and all responses.
    class Alert : public DABlockingAlert {
    public:
        Alert(core::Dictionary options, std::shared_ptr<core::Condition> c) : options(std::move(options)), m_c(std::move(c)) {}
        Response waitForResponse() override
        {
            std::unique_lock lock(m_c->mutex());
            m_c->waitForRealSeconds(lock, kSafetySeconds, [&] { return response.has_value(); });
            // With no answer in time the caller gets Other and goes on, so a forgotten answer does
            // not hang the test run.
            return response.value_or(Response::Other);
        }
        void dismiss() override { answer(Response::Dismissed); }
        void answer(Response r)
        {
            {
                std::lock_guard lock(m_c->mutex());
                // The first answer wins: a dismiss() after the test's answer changes nothing, and
                // an answer after a dismissal is ignored too.
                if (!response)
                    response = r;
            }
            m_c->notifyAll();
        }
        // Const from construction on, so a test can read it without the lock.
        const core::Dictionary options;
        std::optional<Response> response;

    private:
        std::shared_ptr<core::Condition> m_c;
    };

    std::shared_ptr<DABlockingAlert> createAlert(const core::Dictionary& options) override
    {
        // A refused alert is not added to `alerts`, so neither count() nor waitForAlerts() notices
        // it.
        if (failCreation)
            return nullptr;
        auto a = std::make_shared<Alert>(options, condition);
        {
            std::lock_guard lock(condition->mutex());
            alerts.push_back(a);
        }
        condition->notifyAll();
        return a;
    }
    bool waitForAlerts(size_t n)
    {
        return waitUntil(condition, [&] { return alerts.size() >= n; });
    }
    std::shared_ptr<Alert> alert(size_t i)
    {
        std::lock_guard lock(condition->mutex());
        return i < alerts.size() ? alerts[i] : nullptr;
    }
    size_t count()
    {
        std::lock_guard lock(condition->mutex());
        return alerts.size();
    }

    bool failCreation = false;
    std::shared_ptr<core::Condition> condition = core::Condition::create();
    std::vector<std::shared_ptr<Alert>> alerts;
};

// Everything a device needs, faked, with its context.
struct DeviceFixture {
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    std::shared_ptr<FakeComponents> components = std::make_shared<FakeComponents>();
    std::shared_ptr<FakeButtonMonitor> monitor = std::make_shared<FakeButtonMonitor>();
    GestureAssertions gestures;
    std::shared_ptr<core::NotificationCenter> center = core::NotificationCenter::create();
    std::shared_ptr<RecordingDelegate> screen = std::make_shared<RecordingDelegate>();

    // A begun test's completion holds its device, as the real host's does until the test ends; tests that
    // leave a test running drop those completions here.
    ~DeviceFixture()
    {
        // Letting go of `host` would not be enough: the lambdas made by context() share it, so the
        // list has to be emptied by hand.
        std::lock_guard lock(host->condition->mutex());
        host->begun.clear();
    }

    // Every context shares the fixture's fakes, and both make functions return the same object
    // each time, so a test can script and inspect them through the fixture. The lambdas own what
    // they return and may outlive it. The screen is not part of the context.
    DADeviceContext context()
    {
        DADeviceContext c;
        auto h = host;
        c.makeDiagnosticsHost = [h] { return h; };
        c.components = components;
        auto m = monitor;
        c.makeButtonEventMonitor = [m] { return m; };
        c.disableSystemGestures = gestures.factory();
        c.notificationCenter = center;
        return c;
    }
};

// Builds a finished result in one call; with the status alone, its data and files are empty.
inline std::shared_ptr<VKResult> vkResult(int64_t status, core::Dictionary data = {}, std::vector<std::string> files = {})
{
    auto r = VKResult::create();
    r->setStatusCode(status);
    r->setData(std::move(data));
    r->setFiles(std::move(files));
    return r;
}

}
