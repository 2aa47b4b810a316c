#include <Core/DispatchQueue.h>
#include <Core/NotificationCenter.h>
#include <Hardware/DeviceAnswers.h>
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

int64_t stateFor(float level, bool charger)
{
    if (!charger)
        return DeviceBatteryStateUnplugged;
    return level >= 1 ? DeviceBatteryStateFull : DeviceBatteryStateCharging;
}

float clampLevel(float level)
{
    if (std::isnan(level))
        return 0;
    return std::clamp(level, 0.0f, 1.0f);
}
}

std::shared_ptr<Device> Device::current()
{
    std::lock_guard lock(storageMutex());
    auto& d = storage();
    if (!d)
        d = std::make_shared<Device>();
    return d;
}

void Device::resetCurrentForTesting()
{
    std::lock_guard lock(storageMutex());
    storage().reset();
}

void Device::loadIfNeeded() const
{
    if (m_loaded)
        return;
    m_loaded = true;
    int64_t percent = hw::QDGetSInt64Answer("BatteryCurrentCapacity", 100);
    m_level = clampLevel(static_cast<float>(percent) / 100.0f);
    m_charger = hw::QDGetBoolAnswer("ExternalPowerSourceConnected", false);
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
    std::lock_guard lock(m_mutex);
    if (!m_monitoring)
        return -1;
    loadIfNeeded();
    return m_level;
}

int64_t Device::batteryState() const
{
    std::lock_guard lock(m_mutex);
    if (!m_monitoring)
        return DeviceBatteryStateUnknown;
    loadIfNeeded();
    return stateFor(m_level, m_charger);
}

void Device::setBattery(float level, bool chargerConnected)
{
    bool levelChanged = false;
    bool stateChanged = false;
    bool monitoring = false;
    {
        std::lock_guard lock(m_mutex);
        loadIfNeeded();
        level = clampLevel(level);
        levelChanged = level != m_level;
        stateChanged = stateFor(level, chargerConnected) != stateFor(m_level, m_charger);
        m_level = level;
        m_charger = chargerConnected;
        monitoring = m_monitoring;
    }
    if (!monitoring || (!levelChanged && !stateChanged))
        return;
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
    std::lock_guard lock(m_mutex);
    loadIfNeeded();
    return "<Device battery " + std::to_string(static_cast<int>(std::lround(m_level * 100))) + "%" +
           (m_charger ? " charger" : "") + ">";
}

}
