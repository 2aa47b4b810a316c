// Testery/Common/testing/DAHIDTestWatch.h
#pragma once
#include <Hardware/HIDEventSystem.h>
#include <Testery/Common/DAHIDEventMonitor.h>
#include <Testery/Common/DAHIDEventMonitorDelegate.h>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The HID event service of one test: the watch's sensor services (the accelerometer as 20, the gyroscope as
// 21, the crown as 30 ...), installed as the process's service for the test's life. At the end the shared
// monitor is stopped and the service reset, so that no test leaves a client behind.
class DAHIDTestWatch {
public:
    static constexpr uint64_t kAccelerometer = 20;
    static constexpr uint64_t kGyroscope = 21;
    static constexpr uint64_t kAmbientLight = 22;
    static constexpr uint64_t kCrown = 30;
    static constexpr uint64_t kTouchScreen = 31;

    // Every service the table names, or the given ones.
    DAHIDTestWatch() : DAHIDTestWatch(allServices()) {}
    explicit DAHIDTestWatch(std::vector<std::shared_ptr<hw::HIDService>> services)
    {
        for (const auto& service : services)
            m_system->addService(service);
        hw::HIDEventSystem::setShared(m_system);
    }
    ~DAHIDTestWatch()
    {
        DAHIDEventMonitor::sharedInstance()->stopMonitoring();
        DAHIDEventMonitor::sharedInstance()->setDelegate({});
        hw::HIDEventSystem::setShared({});
    }
    DAHIDTestWatch(const DAHIDTestWatch&) = delete;
    DAHIDTestWatch& operator=(const DAHIDTestWatch&) = delete;

    const std::shared_ptr<hw::HIDEventSystem>& system() const { return m_system; }

    static std::shared_ptr<hw::HIDService> service(int page, int usage, uint64_t id)
    {
        return hw::HIDService::create({{"PrimaryUsagePage", page}, {"PrimaryUsage", usage}}, id);
    }
    static std::vector<std::shared_ptr<hw::HIDService>> allServices()
    {
        return {service(0xFF00, 3, kAccelerometer), service(0xFF00, 9, kGyroscope), service(0xFF00, 4, kAmbientLight),
                service(0xFF0B, 1, kCrown), service(0x0D, 4, kTouchScreen), service(0xFF00, 10, 40),
                service(0x20, 0x31, 41)};
    }

    // Sends an event from a service (as the sensor would).
    void send(uint64_t serviceID, uint32_t type, std::vector<double> values) const
    {
        m_system->dispatchEvent(serviceID, hw::HIDEvent::create(type, std::move(values)));
    }
    void scroll(double steps) const { send(kCrown, hw::kHIDEventTypeScroll, {0.0, steps}); }

private:
    std::shared_ptr<hw::HIDEventSystem> m_system = hw::HIDEventSystem::create();
};

// A delegate that keeps the events it was given.
class DAHIDEventRecorder : public DAHIDEventMonitorDelegate {
public:
    void handleHIDEvent(const std::shared_ptr<const hw::HIDEvent>& event) override
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
    }
    std::vector<std::shared_ptr<const hw::HIDEvent>> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    size_t count() const { return events().size(); }

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<const hw::HIDEvent>> m_events;
};
