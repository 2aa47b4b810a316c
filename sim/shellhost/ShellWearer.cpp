/*
 * Runs a script as a chain of one-shot timers, one step at a time. begin() either schedules a step
 * or polls for its trigger, play() dispatches it, and a played or skipped step leads on to begin()
 * with the next index. m_previousStart carries the time base from step to step, and m_finished
 * breaks the chain. The timers hold weak references, so the object must be owned by a shared_ptr
 * before start().
 */
#include <Core/Clock.h>
#include <Core/Log.h>
#include <System/WearerDispatch.h>
#include <UI/Application.h>
#include <UI/ScreenState.h>
#include <UI/Window.h>
#include <algorithm>
#include <sim/shellhost/ShellWearer.h>

namespace {
double now()
{
    return core::Clock::current()->monotonic();
}

}

std::shared_ptr<ShellWearer> ShellWearer::create(watchd::WearerScript script)
{
    return std::make_shared<ShellWearer>(std::move(script));
}

std::vector<std::string> ShellWearer::visibleTexts()
{
    return ui::ScreenState::visibleTexts();
}

void ShellWearer::start(std::function<void()> finished)
{
    m_finishedHandler = std::move(finished);
    m_scriptStart = m_previousStart = now();
    // The script's time-out runs beside the steps and ends in the same finish() as the last step;
    // whichever comes first wins.
    if (m_script.timeout) {
        std::weak_ptr<ShellWearer> weak = shared_from_this();
        m_scriptTimeout = core::Timer::scheduled(*m_script.timeout, false, [weak](core::Timer&) {
            if (auto s = weak.lock())
                s->finish();
        });
    }
    begin(0);
}

// Ends the script without calling the finished handler; finish() adds that call, and the flag set
// here keeps it from happening twice.
void ShellWearer::stop()
{
    if (m_timer)
        m_timer->invalidate();
    if (m_scriptTimeout)
        m_scriptTimeout->invalidate();
    m_finished = true;
}

void ShellWearer::finish()
{
    if (m_finished)
        return;
    stop();
    if (m_finishedHandler)
        m_finishedHandler();
}

void ShellWearer::begin(size_t index)
{
    if (m_finished)
        return;
    if (index >= m_script.steps.size()) {
        finish();
        return;
    }
    const auto& step = m_script.steps[index];
    if (step.on) {
        waitForTrigger(index, 0);
        return;
    }
    // With a script start of 100, a delay of 5 and the clock at 103, the timer gets 2 seconds. At
    // 107 the result would be -2, so it becomes 0 and the late step plays at once.
    double base = step.fromStart ? m_scriptStart : m_previousStart;
    schedule(index, std::max(0.0, base + step.after - now()));
}

// The time waited is summed from the poll intervals: 10 seconds at 0.1 each is about a hundred
// polls. The text is looked for before the time-out is tested, so a time-out of 0 still gets one
// look.
void ShellWearer::waitForTrigger(size_t index, double waited)
{
    const auto& step = m_script.steps[index];
    const auto& trigger = *step.on;
    if (trigger.text) {
        auto texts = visibleTexts();
        if (std::find(texts.begin(), texts.end(), *trigger.text) != texts.end()) {
            // The delay counts from the moment the text is seen, not from the previous step.
            schedule(index, step.after);
            return;
        }
    }
    if (waited >= trigger.timeout.value_or(kDefaultTriggerTimeout)) {
        m_played.push_back("step " + std::to_string(step.number) + " skipped");
        core::Log(0, "com.tamber.shell").info("wearer: step %d (%@) skipped: its trigger did not come",
                                              static_cast<int64_t>(step.number), step.step.action);
        // The skip stands as this step's start, so the wait does not use up the next step's delay.
        m_previousStart = now();
        begin(index + 1);
        return;
    }
    std::weak_ptr<ShellWearer> weak = shared_from_this();
    m_timer = core::Timer::scheduled(kTriggerPoll, false, [weak, index, waited](core::Timer&) {
        if (auto s = weak.lock())
            s->waitForTrigger(index, waited + kTriggerPoll);
    });
}

void ShellWearer::schedule(size_t index, double delay)
{
    std::weak_ptr<ShellWearer> weak = shared_from_this();
    m_timer = core::Timer::scheduled(delay, false, [weak, index](core::Timer&) {
        if (auto s = weak.lock())
            s->play(index);
    });
}

void ShellWearer::play(size_t index)
{
    if (m_finished)
        return;
    const auto& step = m_script.steps[index];
    m_previousStart = now();
    // A wait is not dispatched but counts as one handler, so it is listed as played. A step that
    // no handler took is marked "not played" and the script goes on.
    size_t handlers = step.step.action == "wait" ? 1 : sys::WearerDispatch::shared()->dispatch(step.step);
    m_played.push_back("step " + std::to_string(step.number) + " (" + step.step.action + ")" +
                       (handlers ? "" : " not played"));
    if (step.step.action == "wait") {
        // Nothing happens for that long; the next step (or the end) counts from its end.
        double seconds = 0;
        if (auto s = step.step.fields.find("seconds"))
            seconds = s->doubleValue();
        // A 5-second wait begun at 10 moves the base to 15, so a following step with a delay of 2
        // plays at 17.
        m_previousStart += seconds;
        std::weak_ptr<ShellWearer> weak = shared_from_this();
        m_timer = core::Timer::scheduled(seconds, false, [weak, index](core::Timer&) {
            if (auto self = weak.lock())
                self->begin(index + 1);
        });
        return;
    }
    begin(index + 1);
}
