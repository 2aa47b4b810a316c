/*
 * Plays a script one step at a time on a single queue: startRun resets the state, arm sets a timer
 * or waits for a trigger, fire sends the step off, and finishStep records the outcome and arms the
 * next, until next ends the run. Notifications come in on the same queue and either start a run or
 * feed onEvent and onTexts, which schedule a waiting step. Timers that drive the script carry the
 * number of their run and do nothing once m_run has moved on. The outcomes and the playing flag
 * are also read from outside the queue, so they sit under m_mutex.
 */
#include <sim/watchd/WearerPlayer.h>

#include <Core/Clock.h>
#include <Core/Log.h>
#include <System/SystemChannel.h>
#include <algorithm>

namespace watchd {

namespace {

const core::Log& playerLog()
{
    static const core::Log log(core::Log::kDefaultCategory, "com.tamber.wearer");
    return log;
}

// Replaces "$name" strings by the event's values; answers the first name the event lacks.
core::Value resolve(const core::Value& value, const core::Dictionary& info, std::string* missing)
{
    if (value.isString() && value.ifString()->size() > 1 && (*value.ifString())[0] == '$') {
        auto key = value.ifString()->substr(1);
        auto found = info.get(key);
        if (!found || !found->isNumber()) {
            // The unresolved value is handed back as it is; the caller tells failure by missing
            // being non-empty, so missing must start out empty.
            if (missing->empty())
                *missing = key;
            return value;
        }
        return found->isInteger() ? core::Value(found->integerValue()) : core::Value(found->doubleValue());
    }
    if (value.isArray()) {
        core::MutableArray out;
        for (const auto& v : *value.ifArray())
            out.append(resolve(v, info, missing));
        return out.build();
    }
    if (value.isDictionary()) {
        core::MutableDictionary out;
        for (const auto& [k, v] : *value.ifDictionary())
            out.set(k, resolve(v, info, missing));
        return out.build();
    }
    return value;
}

double numberField(const core::Dictionary& fields, const char* key, double fallback)
{
    auto v = fields.find(key);
    return v && v->isNumber() ? v->doubleValue() : fallback;
}

}

std::shared_ptr<WearerPlayer> WearerPlayer::create(std::shared_ptr<sys::SystemChannel> channel)
{
    // Two steps, because weak_from_this() is still empty inside the constructor: observe needs an
    // object that make_shared has finished.
    auto player = std::make_shared<WearerPlayer>(std::move(channel));
    player->observe();
    return player;
}

WearerPlayer::WearerPlayer(std::shared_ptr<sys::SystemChannel> channel)
    : m_channel(std::move(channel)), m_dispatch(sys::WearerDispatch::create(m_channel)),
      m_center(sys::DistributedNotificationCenter::create(m_channel)),
      m_queue(core::DispatchQueue::create("com.tamber.watchd.wearer"))
{
}

void WearerPlayer::observe()
{
    // The player owns the observers, so a strong pointer in their callbacks could keep it alive
    // for good.
    std::weak_ptr<WearerPlayer> weak = weak_from_this();
    m_observers.push_back(m_center->addObserver(
        sys::WearerDispatch::kTestStartedNotification, std::nullopt, m_queue, [weak](const sys::DistributedNotification& n) {
            auto self = weak.lock();
            if (!self || !self->m_onTestStart)
                return;
            std::optional<int64_t> id;
            if (auto v = n.userInfo.get("identifier"); v && v->isInteger())
                id = v->integerValue();
            auto it = id ? self->m_scripts.find(id) : self->m_scripts.end();
            if (it == self->m_scripts.end())
                it = self->m_scripts.find(std::nullopt);
            if (it == self->m_scripts.end() || it->second.empty()) {
                playerLog().info("No wearer script for the test that started (pid %@)", static_cast<int64_t>(n.pid));
                return;
            }
            // The k-th start of a test plays the k-th script given for it, the last one from then on.
            size_t start = self->m_starts[it->first]++;
            // Scripts A, none, C give starts 0, 1, 2, 3 the indexes 0, 1, 2, 2. The counter
            // belongs to the key found, so tests that fall back to the general scripts share one
            // count.
            const auto& script = it->second[std::min(start, it->second.size() - 1)];
            if (!script) {
                playerLog().info("No wearer for start %@ of the test (pid %@)", static_cast<int64_t>(start + 1),
                                 static_cast<int64_t>(n.pid));
                return;
            }
            self->startRun(*script);
        }));
    m_observers.push_back(m_center->addObserver(
        sys::WearerDispatch::kTestAutomationNotification, std::nullopt, m_queue, [weak](const sys::DistributedNotification& n) {
            auto self = weak.lock();
            if (!self)
                return;
            auto kind = n.userInfo.get("kind");
            auto name = n.userInfo.get("name");
            auto info = n.userInfo.get("info");
            std::string event = kind && kind->isString() && *kind->ifString() == "configuration"
                                    ? std::string("configuration")
                                    : (name && name->isString() ? *name->ifString() : std::string());
            if (!event.empty())
                self->onEvent(event, info && info->isDictionary() ? *info->ifDictionary() : core::Dictionary());
        }));
    m_observers.push_back(m_center->addObserver(
        sys::WearerDispatch::kScreenStateNotification, std::nullopt, m_queue, [weak](const sys::DistributedNotification& n) {
            auto self = weak.lock();
            if (!self)
                return;
            std::set<std::string> texts;
            if (auto list = n.userInfo.get("texts"); list && list->isArray())
                for (const auto& t : *list->ifArray())
                    if (t.isString())
                        texts.insert(*t.ifString());
            self->onTexts(n.pid, texts);
        }));
}

void WearerPlayer::setScript(std::optional<int64_t> identifier, std::optional<WearerScript> script)
{
    auto self = shared_from_this();
    m_queue->sync([&] { m_scripts[identifier].push_back(std::move(script)); });
}

void WearerPlayer::playOnTestStart()
{
    m_queue->sync([&] { m_onTestStart = true; });
}

void WearerPlayer::play(const WearerScript& script)
{
    auto self = shared_from_this();
    m_queue->async([self, script] { self->startRun(script); });
}

void WearerPlayer::stop()
{
    auto self = shared_from_this();
    m_queue->sync([&] {
        // The new run number makes script timers already set find themselves stale. Outcomes so
        // far stay readable until the next run clears them.
        ++m_run;
        m_script.reset();
        std::lock_guard lock(m_mutex);
        m_playing = false;
    });
}

std::vector<WearerPlayer::Outcome> WearerPlayer::outcomes() const
{
    std::lock_guard lock(m_mutex);
    return m_outcomes;
}

bool WearerPlayer::isPlaying() const
{
    std::lock_guard lock(m_mutex);
    return m_playing;
}

double WearerPlayer::now() const
{
    return core::Clock::current()->monotonic();
}

void WearerPlayer::startRun(const WearerScript& script)
{
    uint64_t run = ++m_run;
    m_script = script;
    m_index = 0;
    m_testStart = m_previousStart = now();
    // Events from before the run must not trigger its steps. m_texts is kept, since a text already
    // on screen may.
    m_events.clear();
    m_waiting = false;
    {
        std::lock_guard lock(m_mutex);
        m_outcomes.clear();
        m_playing = true;
    }
    playerLog().info("The wearer starts: %@ steps", static_cast<int64_t>(script.steps.size()));
    // Counted from the run's start. With a time-out of 3, a step due at 5.5 is recorded as skipped
    // at 3; its own timer then finds no script and does nothing. The m_script test below covers a
    // run that ended earlier.
    if (script.timeout) {
        auto self = shared_from_this();
        m_queue->after(*script.timeout, [self, run] {
            if (self->m_run != run || !self->m_script)
                return;
            playerLog().info("The wearer's script timed out");
            for (; self->m_index < self->m_script->steps.size(); ++self->m_index) {
                const auto& s = self->m_script->steps[self->m_index];
                std::lock_guard lock(self->m_mutex);
                self->m_outcomes.push_back({s.number, s.step.action, "skipped: the script's time-out passed"});
            }
            self->next(run);
        });
    }
    arm(run);
}

void WearerPlayer::arm(uint64_t run)
{
    if (run != m_run || !m_script)
        return;
    if (m_index >= m_script->steps.size())
        return next(run);
    const auto& step = m_script->steps[m_index];
    auto self = shared_from_this();
    if (!step.on) {
        double base = step.fromStart ? m_testStart : m_previousStart;
        // A moment already past gives a delay of 0: a step 1 second from the start, reached at 4,
        // has 0 + 1 - 4 = -3 and fires at once.
        double delay = std::max(0.0, base + step.after - now());
        m_queue->after(delay, [self, run] { self->fire(run, std::nullopt); });
        return;
    }
    // After a `wait` the previous step ends in the future: the trigger is looked for from then on.
    if (double ahead = m_previousStart - now(); ahead > 0) {
        // m_waiting stays false until then, so events and texts that come meanwhile are stored but
        // fire nothing. The index test drops this block if the script's time-out has moved past
        // the step.
        size_t index = m_index;
        m_queue->after(ahead, [self, run, index] {
            if (self->m_index == index)
                self->arm(run);
        });
        return;
    }
    m_waiting = true;
    // Events count from the previous step's start, or from the end of a wait; older ones are
    // passed over.
    m_waitSince = m_previousStart;
    if (step.on->timeout) {
        size_t index = m_index;
        m_queue->after(*step.on->timeout, [self, run, index] {
            // The time-out covers the arrival of the trigger, not the step's own delay: once the
            // trigger has come, m_waiting is false and this does nothing. A step skipped here
            // leaves m_previousStart alone, so the next one still counts from the last step fired.
            if (self->m_run == run && self->m_index == index && self->m_waiting) {
                self->m_waiting = false;
                self->finishStep(run, "skipped: its trigger did not come in time");
            }
        });
    }
    // A trigger that is there already (a visible text, an event since the previous step) fires at once.
    if (step.on->text && textVisible(*step.on->text))
        return onTexts(0, {});
    // The empty name tells onEvent to search what is stored without adding an event, as pid 0 does
    // for onTexts.
    if (step.on->event)
        for (const auto& e : m_events)
            if (e.name == *step.on->event && e.at >= m_waitSince)
                return onEvent(std::string(), {});
}

void WearerPlayer::onEvent(const std::string& name, const core::Dictionary& info)
{
    if (!name.empty())
        m_events.push_back({name, info, now()});
    if (!m_waiting || !m_script || m_index >= m_script->steps.size())
        return;
    const auto& step = m_script->steps[m_index];
    if (!step.on || !step.on->event)
        return;
    for (auto it = m_events.begin(); it != m_events.end(); ++it) {
        if (it->name != *step.on->event || it->at < m_waitSince)
            continue;
        // Copied first, because the erase destroys it together with all the older events, whatever
        // their names.
        core::Dictionary eventInfo = it->info;
        m_events.erase(m_events.begin(), it + 1);   // an event triggers one step
        m_waiting = false;
        uint64_t run = m_run;
        auto self = shared_from_this();
        m_queue->after(step.after, [self, run, eventInfo] { self->fire(run, eventInfo); });
        return;
    }
}

void WearerPlayer::onTexts(pid_t pid, const std::set<std::string>& texts)
{
    // Each post replaces the process's whole set, so a text left out counts as gone from its
    // screen.
    if (pid)
        m_texts[pid] = texts;
    if (!m_waiting || !m_script || m_index >= m_script->steps.size())
        return;
    const auto& step = m_script->steps[m_index];
    if (!step.on || !step.on->text || !textVisible(*step.on->text))
        return;
    // Cleared before the delay, so neither a repeated text nor the trigger's time-out can act on
    // this step again. If the text vanishes during the delay, the step still fires.
    m_waiting = false;
    uint64_t run = m_run;
    auto self = shared_from_this();
    m_queue->after(step.after, [self, run] { self->fire(run, std::nullopt); });
}

bool WearerPlayer::textVisible(const std::string& text) const
{
    for (const auto& [pid, texts] : m_texts)
        if (texts.contains(text))
            return true;
    return false;
}

void WearerPlayer::fire(uint64_t run, std::optional<core::Dictionary> eventInfo)
{
    if (run != m_run || !m_script || m_index >= m_script->steps.size())
        return;
    const auto& step = m_script->steps[m_index];
    // Taken before the values are filled in, so a step skipped for a missing one still moves the
    // time the next step counts from.
    m_previousStart = now();
    core::Dictionary fields = step.step.fields;
    // Only a step started by an event has values to fill in; after a timer or a text, a "$name"
    // string goes out unchanged.
    if (eventInfo) {
        std::string missing;
        auto resolved = resolve(fields, *eventInfo, &missing);
        if (!missing.empty())
            return finishStep(run, "skipped: the event's info has no number \"" + missing + "\"");
        fields = *resolved.ifDictionary();
    }
    // A wait sends nothing and is recorded as played at once; it just moves the base time ahead.
    // Fired at 1.5 with 2 seconds, it gives 3.5, so a step 0.5 after it plays at 4.0.
    if (step.step.action == "wait")
        m_previousStart += numberField(fields, "seconds", 0);
    else
        deliver(step, fields);
    finishStep(run, "played");
}

void WearerPlayer::deliver(const WearerScriptStep& step, const core::Dictionary& fields)
{
    if (step.step.action != "button") {
        m_dispatch->deliver({step.step.action, fields});
        return;
    }
    auto button = fields.get("button")->stringValue();
    auto event = fields.get("event")->stringValue();
    // Offsets in seconds from now. Entries with equal offsets are queued in the order listed: up
    // goes before press and double, but after long.
    std::vector<std::pair<double, std::string>> events;
    if (event == "press") {
        double hold = numberField(fields, "hold", kPressHold);
        events = {{0, "down"}, {hold, "up"}, {hold, "press"}};
    } else if (event == "double") {
        // With the default hold of 0.08 this is down at 0, up at 0.08, down at 0.16, then up and
        // double at 0.24.
        double hold = numberField(fields, "hold", kDoubleGap);
        events = {{0, "down"}, {hold, "up"}, {hold + kDoubleGap, "down"}, {2 * hold + kDoubleGap, "up"},
                  {2 * hold + kDoubleGap, "double"}};
    } else if (event == "long") {
        double hold = numberField(fields, "hold", kLongHold);
        events = {{0, "down"}, {hold, "long"}, {hold, "up"}};
    } else {
        events = {{0, event}};
    }
    // The entry at 0 goes out within this call. The later ones hold the dispatcher and no run
    // number, so stop() or a new run during a hold does not keep back the up.
    auto dispatch = m_dispatch;
    for (const auto& [at, name] : events) {
        sys::WearerStep elementary{"button", core::Dictionary{{"button", button}, {"event", name}}};
        if (at <= 0)
            dispatch->deliver(elementary);
        else
            m_queue->after(at, [dispatch, elementary] { dispatch->deliver(elementary); });
    }
}

void WearerPlayer::finishStep(uint64_t run, const std::string& what)
{
    if (run != m_run || !m_script || m_index >= m_script->steps.size())
        return;
    const auto& step = m_script->steps[m_index];
    Outcome outcome{step.number, step.step.action, what};
    {
        // The lock covers just the push, so onOutcome can call outcomes() without blocking on it.
        std::lock_guard lock(m_mutex);
        m_outcomes.push_back(outcome);
    }
    playerLog().info("Wearer step %@ (%@): %@", static_cast<int64_t>(step.number), step.step.action, what);
    if (onOutcome)
        onOutcome(outcome);
    ++m_index;
    arm(run);
}

void WearerPlayer::next(uint64_t run)
{
    if (run != m_run || !m_script || m_index < m_script->steps.size())
        return;
    m_script.reset();
    std::lock_guard lock(m_mutex);
    m_playing = false;
}

}
