/*
 * Translates the buttons' own event codes into single bits and hands each one to the targets whose
 * masks select it. A started monitor is a listener on the shared buttons: `handle` decides on the
 * calling thread whether the event stops here, and only queues the actions. Each queued action
 * checks the run number again before it runs, which is how a stop cancels work already queued. One
 * mutex guards the targets, the running state and the listener token, and it is not held while an
 * action runs.
 */
#include <Vexbase/VBHardwareButtonEventMonitor.h>

#include <Hardware/HardwareButtons.h>

uint64_t VBHardwareButtonEventMonitor::buttonEvents(uint32_t button)
{
    switch (button) {
    case hw::kButtonRingerSwitch:
        return kRingerToRinging | kRingerToSilent;
    case hw::kButtonCrown:
        return kRotackDown | kRotackUp;
    case hw::kButtonSide:
        return kSideDown | kSideUp;
    default:
        return 0;
    }
}

// Picks one bit of the button's pair by shifting the pair against itself, which works because the
// two bits are adjacent. For Side, 0x3000 & 0x1800 leaves 0x1000 for down, and 0x3000 & 0x6000
// leaves 0x2000 for up. An unknown button has pair 0, so both give 0.
uint64_t VBHardwareButtonEventMonitor::eventBit(uint32_t button, uint32_t event)
{
    if (button == hw::kButtonRingerSwitch) {
        if (event == hw::kButtonEventSwitchOn)
            return kRingerToRinging;
        if (event == hw::kButtonEventSwitchOff)
            return kRingerToSilent;
        return 0;
    }
    uint64_t pair = buttonEvents(button);
    if (event == hw::kButtonEventDown)
        return pair & (pair >> 1);   // the lower bit of the pair
    if (event == hw::kButtonEventUp)
        return pair & (pair << 1);   // the upper bit
    return 0;
}

std::shared_ptr<VBHardwareButtonEventMonitor> VBHardwareButtonEventMonitor::create()
{
    return std::make_shared<VBHardwareButtonEventMonitor>();
}

VBHardwareButtonEventMonitor::VBHardwareButtonEventMonitor()
    : m_queue(core::DispatchQueue::create("com.tamber.Vexbase.buttonmonitor"))
{
}

VBHardwareButtonEventMonitor::~VBHardwareButtonEventMonitor()
{
    // A monitor dropped without a stop still leaves the buttons' listeners.
    if (m_buttons)
        m_buttons->removeListener(m_listenerToken);
}

// The monitor must be owned by a shared_ptr, as `create` makes it: otherwise the weak reference is
// empty and the listener ignores every event. A second start keeps the first priority.
void VBHardwareButtonEventMonitor::startWithPriority(int priority, std::function<void()> completion)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_running) {
            m_priority = priority;
            m_running = true;
            ++m_run;
            m_buttons = hw::HardwareButtons::shared();
            // The buttons call listeners outside their own lock, so taking ours in `handle` cannot deadlock.
            m_listenerToken = m_buttons->addListener(kEventSystemTier + priority, [weak = weak_from_this()](const hw::HardwareButtonEvent& e) {
                // Held weakly so that the listener does not keep a dropped monitor alive; once it
                // is gone, the event passes on.
                auto self = weak.lock();
                return self && self->handle(e);
            });
        }
    }
    if (completion)
        m_queue->async(std::move(completion));
}

void VBHardwareButtonEventMonitor::addTarget(std::weak_ptr<void> target, Action action, uint64_t events, bool propagate)
{
    std::lock_guard lock(m_mutex);
    m_targets.push_back({std::move(target), std::move(action), events, propagate});
}

void VBHardwareButtonEventMonitor::stopWithCompletion(std::function<void()> completion)
{
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
        m_targets.clear();
        if (m_buttons)
            m_buttons->removeListener(m_listenerToken);
        // With the pointer gone, a second stop or the destructor does not remove the listener
        // again.
        m_buttons.reset();
        m_listenerToken = 0;
    }
    // Actions already queued run before the completion and find the monitor stopped, so none runs after it.
    if (completion)
        m_queue->async(std::move(completion));
}

int VBHardwareButtonEventMonitor::priority() const
{
    std::lock_guard lock(m_mutex);
    return m_priority;
}

bool VBHardwareButtonEventMonitor::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

// The number matters after a restart: an action queued in run 1 finds the monitor running again,
// but in run 2, and is skipped.
bool VBHardwareButtonEventMonitor::isCurrent(uint64_t run) const
{
    std::lock_guard lock(m_mutex);
    return m_running && m_run == run;
}

bool VBHardwareButtonEventMonitor::handle(const hw::HardwareButtonEvent& event)
{
    const uint64_t bit = eventBit(event.button, event.event);
    const uint64_t button = buttonEvents(event.button);
    bool kept = false;
    uint64_t run = 0;
    std::vector<Action> actions;
    {
        std::lock_guard lock(m_mutex);
        if (!m_running)
            return false;
        run = m_run;
        for (const auto& t : m_targets) {
            if (t.target.expired())
                continue;
            // An event without a bit is matched by its button instead. A long press of Side has
            // pair 0x3000, so a target for 0x1000 alone keeps it, unless that target propagates.
            if (bit ? (t.events & bit) != 0 : (t.events & button) != 0 && !t.propagate) {
                if (!t.propagate)
                    kept = true;
                if (bit)
                    actions.push_back(t.action);
            }
        }
    }
    for (auto& action : actions) {
        m_queue->async([action, bit, run, weak = weak_from_this()] {
            auto self = weak.lock();
            if (self && self->isCurrent(run) && action)
                action(bit);
        });
    }
    return kept;
}
