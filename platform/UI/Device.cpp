/*
 * Presents the watch's battery as one shared device object that announces changes. The hardware
 * observer calls batteryDidChange(), which compares the readings with the last ones under the
 * mutex and then posts what differs from the main queue. Level and state are read from the
 * hardware on each request, but the two getters answer -1 or unknown until monitoring is switched
 * on.
 */
#include <Core/DispatchQueue.h>
#include <Core/NotificationCenter.h>
#include <Hardware/Battery.h>
#include <UI/Device.h>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {
std::shared_ptr<Device>& storage()
{
    static std::shared_ptr<Device> device;
    return device;
}
std::mutex& storageMutex()
{
    static std::mutex mutex;
    return mutex;
}

// An unplugged watch at level 1 is still Unplugged; Full needs the charger too.
int64_t stateFor(float level, bool charger)
{
    if (!charger)
        return DeviceBatteryStateUnplugged;
    return level >= 1 ? DeviceBatteryStateFull : DeviceBatteryStateCharging;
}

float clampLevel(float level)
{
    // NaN needs its own test, as std::clamp would pass it through unchanged.
    if (std::isnan(level))
        return 0;
    return std::clamp(level, 0.0f, 1.0f);
}

// The watch's charge as a fraction; full when the watch does not tell it.
float watchLevel()
{
    auto percent = hw::Battery::percent();
    return percent ? clampLevel(static_cast<float>(*percent / 100.0)) : 1.0f;
}
}

std::shared_ptr<Device> Device::current()
{
    std::lock_guard lock(storageMutex());
    auto& d = storage();
    if (!d) {
        d = std::make_shared<Device>();
        // A strong pointer here would let the observer keep the device alive, and the destructor
        // that removes the observer would not run.
        std::weak_ptr<Device> weak = d;
        d->m_observer = hw::Battery::addObserver([weak] {
            if (auto device = weak.lock())
                device->batteryDidChange();
        });
    }
    return d;
}

void Device::resetCurrentForTesting()
{
    std::lock_guard lock(storageMutex());
    storage().reset();
}

Device::Device()
{
    // Starting from the present values keeps the first callback from reporting a change that did
    // not happen.
    m_lastLevel = watchLevel();
    m_lastState = stateFor(m_lastLevel, hw::Battery::isExternalPowerConnected());
}

Device::~Device()
{
    // current() registers the observer, so a device made directly has none to remove.
    if (m_observer)
        hw::Battery::removeObserver(m_observer);
}

bool Device::isBatteryMonitoringEnabled() const
{
    std::lock_guard lock(m_mutex);
    return m_monitoring;
}

void Device::setBatteryMonitoringEnabled(bool enabled)
{
    std::lock_guard lock(m_mutex);
    m_monitoring = enabled;
}

float Device::batteryLevel() const
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_monitoring)
            return -1;
    }
    return watchLevel();
}

int64_t Device::batteryState() const
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_monitoring)
            return DeviceBatteryStateUnknown;
    }
    return stateFor(watchLevel(), hw::Battery::isExternalPowerConnected());
}

void Device::setBattery(float level, bool chargerConnected)
{
    hw::Battery::set(static_cast<double>(clampLevel(level)) * 100.0, chargerConnected);
}

void Device::batteryDidChange()
{
    float level = watchLevel();
    int64_t state = stateFor(level, hw::Battery::isExternalPowerConnected());
    bool levelChanged = false;
    bool stateChanged = false;
    bool monitoring = false;
    {
        std::lock_guard lock(m_mutex);
        levelChanged = level != m_lastLevel;
        stateChanged = state != m_lastState;
        // Stored even while monitoring is off, so switching it on later does not announce a change
        // that had already passed.
        m_lastLevel = level;
        m_lastState = state;
        monitoring = m_monitoring;
    }
    if (!monitoring || (!levelChanged && !stateChanged))
        return;
    // The queued task owns the device until its posts are done, so the device cannot go away in
    // between.
    auto self = std::static_pointer_cast<Device>(shared_from_this());
    core::DispatchQueue::main()->async([self, levelChanged, stateChanged] {
        auto center = core::NotificationCenter::defaultCenter();
        if (levelChanged)
            center->post(DeviceBatteryLevelDidChangeNotification, self);
        if (stateChanged)
            center->post(DeviceBatteryStateDidChangeNotification, self);
    });
}

std::string Device::description() const
{
    float level = watchLevel();
    // Rounds rather than truncates, so a float just under 42 still prints 42. The text shows the
    // charge whether or not monitoring is on.
    return "<Device battery " + std::to_string(static_cast<int>(std::lround(level * 100))) + "%" +
           (hw::Battery::isExternalPowerConnected() ? " charger" : "") + ">";
}

}
