#include <Vexbase/VBHardwareButtonEventMonitor.h>

#include <Vexbase/VBHardwareButtonSource.h>

std::shared_ptr<VBHardwareButtonEventMonitor> VBHardwareButtonEventMonitor::create()
{
    return std::make_shared<VBHardwareButtonEventMonitor>();
}

VBHardwareButtonEventMonitor::VBHardwareButtonEventMonitor()
    : m_queue(core::DispatchQueue::create("com.tamber.Vexbase.buttonmonitor"))
{
}

void VBHardwareButtonEventMonitor::startWithPriority(int priority, std::function<void()> completion)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_running) {
            m_priority = priority;
            m_running = true;
        }
    }
    VBHardwareButtonSource::shared()->add(shared_from_this());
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
    }
    VBHardwareButtonSource::shared()->remove(this);
    // Actions already queued run before the completion, so none runs after it.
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

VBHardwareButtonEventMonitor::Take VBHardwareButtonEventMonitor::take(uint64_t event)
{
    Take take;
    std::vector<Action> actions;
    {
        std::lock_guard lock(m_mutex);
        if (!m_running)
            return take;
        for (const auto& t : m_targets) {
            if (!(t.events & event) || t.target.expired())
                continue;
            take.wanted = true;
            if (!t.propagate)
                take.passesOn = false;
            actions.push_back(t.action);
        }
    }
    for (auto& action : actions) {
        m_queue->async([action, event, weak = weak_from_this()] {
            auto self = weak.lock();
            if (self && self->isRunning() && action)
                action(event);
        });
    }
    return take;
}
