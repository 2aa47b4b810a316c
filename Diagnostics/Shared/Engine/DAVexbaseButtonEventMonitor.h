// Diagnostics/Shared/Engine/DAVexbaseButtonEventMonitor.h
#pragma once
#include <Diagnostics/Shared/Engine/DAButtonEventMonitor.h>
#include <Vexbase/VBHardwareButtonEventMonitor.h>
#include <memory>

// The device's button monitor on the watch: the support library's hardware-button monitor. The targets it
// adds live as long as this object.
class DAVexbaseButtonEventMonitor final : public DAButtonEventMonitor {
public:
    DAVexbaseButtonEventMonitor() : m_monitor(VBHardwareButtonEventMonitor::create()) {}

    void startWithPriority(int priority, std::function<void()> completion) override
    {
        m_monitor->startWithPriority(priority, std::move(completion));
    }
    void addTarget(std::function<void(uint64_t)> action, uint64_t events, bool propagate) override
    {
        m_monitor->addTarget(m_targetToken, std::move(action), events, propagate);
    }
    void stopWithCompletion(std::function<void()> completion) override
    {
        m_monitor->stopWithCompletion(std::move(completion));
    }

private:
    std::shared_ptr<VBHardwareButtonEventMonitor> m_monitor;
    std::shared_ptr<int> m_targetToken = std::make_shared<int>(0);
};
