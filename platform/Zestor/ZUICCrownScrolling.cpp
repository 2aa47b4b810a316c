/*
 * Carries crown events from the HID client to the scroll view in front. The client's callback runs
 * on its own queue, reads the steps and passes them to the main queue, where scrollBySteps finds
 * the target, moves it and restarts a stop timer. When that timer fires, crownStopped tells the
 * scroll view the turn is over. A single installed instance is shared by the process, and s_mutex
 * guards the pointer to it.
 */
#include <Zestor/ZUICCrownScrolling.h>

#include <Core/DispatchQueue.h>
#include <Core/Timer.h>
#include <UI/Application.h>
#include <UI/Window.h>
#include <cmath>
#include <mutex>

namespace {

constexpr uint32_t kCrownUsagePage = 0xFF0B;
constexpr uint32_t kCrownUsage = 0x01;

std::mutex s_mutex;
std::shared_ptr<ZUICCrownScrolling> s_installed;

std::shared_ptr<ui::ScrollView> crownScrollingFirstResponder()
{
    auto window = ui::Application::shared()->keyWindow();
    if (!window)
        return nullptr;
    auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(window->firstResponder());
    if (!scroll || scroll->crownInputScrollDirection() == ui::CrownScrollDirection::None)
        return nullptr;
    return scroll;
}

}

void ZUICCrownScrolling::ensureInstalled()
{
    std::lock_guard lock(s_mutex);
    if (s_installed)
        return;
    // Stored in s_installed only once fully set up, so after a failed client creation the next
    // call tries again.
    auto scrolling = std::make_shared<ZUICCrownScrolling>();
    scrolling->m_client = hw::HIDEventSystemClient::create();
    if (!scrolling->m_client)
        return;   // the HID event service refuses clients: the crown scrolls nothing
    scrolling->m_client->setMatching(core::Dictionary{{"PrimaryUsagePage", static_cast<int64_t>(kCrownUsagePage)},
                                                      {"PrimaryUsage", static_cast<int64_t>(kCrownUsage)}});
    // The instance owns the client and the client holds the callback; a strong capture would keep
    // both alive for good.
    std::weak_ptr<ZUICCrownScrolling> weak = scrolling;
    scrolling->m_client->registerEventCallback(
        [weak](void*, void*, const std::shared_ptr<hw::HIDService>&, const std::shared_ptr<const hw::HIDEvent>& event) {
            if (event->type() != hw::kHIDEventTypeScroll)
                return false;
            const double steps = event->floatValue(hw::hidEventField(hw::kHIDEventTypeScroll, 1));
            core::DispatchQueue::main()->async([weak, steps] {
                if (auto self = weak.lock())
                    self->scrollBySteps(steps);
            });
            return false;
        },
        nullptr, nullptr);
    scrolling->m_client->scheduleWithDispatchQueue(core::DispatchQueue::create("com.tamber.zestor.crownscrolling"));
    s_installed = scrolling;
}

void ZUICCrownScrolling::resetForTesting()
{
    // Swapped out under the lock but unscheduled after it is released, so the teardown never runs
    // with s_mutex held.
    std::shared_ptr<ZUICCrownScrolling> old;
    {
        std::lock_guard lock(s_mutex);
        old.swap(s_installed);
    }
    if (old && old->m_client)
        old->m_client->unscheduleFromDispatchQueue();
}

void ZUICCrownScrolling::scrollBySteps(double steps)
{
    // A zero step returns before the timer is touched, so it doesn't prolong a turn.
    if (!std::isfinite(steps) || steps == 0)
        return;
    auto scroll = crownScrollingFirstResponder();
    if (!scroll)
        return;
    // A turn that moves to another scroll view ends the first one's.
    if (auto previous = m_scrolling.lock(); previous && previous != scroll)
        previous->crownDidStop();
    m_scrolling = scroll;
    scroll->crownScroll(steps * kPointsPerStep);
    // Each step replaces the pending timer, so the 0.25 seconds count from the last step.
    if (m_stopTimer)
        m_stopTimer->invalidate();
    // The timer gets a weak reference taken from s_installed; for an instance that isn't the
    // installed one it stays empty and the timer does nothing.
    std::weak_ptr<ZUICCrownScrolling> weak;
    {
        std::lock_guard lock(s_mutex);
        if (s_installed.get() == this)
            weak = s_installed;
    }
    m_stopTimer = core::Timer::scheduled(kStopDelay, false, [weak](core::Timer&) {
        if (auto self = weak.lock())
            self->crownStopped();
    });
}

void ZUICCrownScrolling::crownStopped()
{
    m_stopTimer.reset();
    if (auto scroll = m_scrolling.lock())
        scroll->crownDidStop();
    m_scrolling.reset();
}
