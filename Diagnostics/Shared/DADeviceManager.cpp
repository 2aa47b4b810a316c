/*
 * Keeps one process-wide manager and, within it, a device list whose default device is built on
 * first request. One mutex guards the shared pointer and its factory, another the list.
 */
#include <Diagnostics/Shared/DADeviceManager.h>

#include <Diagnostics/Shared/CWDevice.h>

namespace {

std::mutex s_sharedMutex;
std::shared_ptr<DADeviceManager> s_shared;
DADeviceManager::DeviceFactory s_factory;

}

std::shared_ptr<DADeviceManager> DADeviceManager::sharedInstance()
{
    std::lock_guard lock(s_sharedMutex);
    if (!s_shared)
        s_shared = std::make_shared<DADeviceManager>(s_factory);
    return s_shared;
}

void DADeviceManager::resetSharedInstanceForTesting(DeviceFactory factory)
{
    std::lock_guard lock(s_sharedMutex);
    s_shared.reset();
    s_factory = std::move(factory);
}

std::vector<std::shared_ptr<DADevice>> DADeviceManager::devices()
{
    std::lock_guard lock(m_mutex);
    if (!m_didAddInitalDevices) {
        // Built under the lock, so concurrent first callers share one device; devices added
        // earlier stay ahead of it.
        m_mutableDevices.push_back(m_factory ? m_factory() : CWDevice::create());
        m_didAddInitalDevices = true;
    }
    return m_mutableDevices;
}

void DADeviceManager::addDevice(std::shared_ptr<DADevice> device)
{
    if (!device)
        return;
    std::lock_guard lock(m_mutex);
    m_mutableDevices.push_back(std::move(device));
}
