#include <Diagnostics/Shared/Engine/DADeviceManager.h>

#include <Diagnostics/Shared/Engine/CWDevice.h>

namespace {

// The shared manager lives to the end of the process, as the queues and workers its devices use do. Destroyed
// among the static destructors, after the worker pool has stopped, its devices would close their daemon links
// by queueing work that nothing runs any more, and those queues and blocks would never be freed.
struct Shared {
    std::mutex mutex;
    std::shared_ptr<DADeviceManager> manager;
    DADeviceManager::DeviceFactory factory;
};

Shared& shared()
{
    static auto* s = new Shared;
    return *s;
}

}

std::shared_ptr<DADeviceManager> DADeviceManager::sharedInstance()
{
    auto& s = shared();
    std::lock_guard lock(s.mutex);
    if (!s.manager)
        s.manager = std::make_shared<DADeviceManager>(s.factory);
    return s.manager;
}

void DADeviceManager::resetSharedInstanceForTesting(DeviceFactory factory)
{
    auto& s = shared();
    std::lock_guard lock(s.mutex);
    s.manager.reset();
    s.factory = std::move(factory);
}

std::vector<std::shared_ptr<DADevice>> DADeviceManager::devices()
{
    std::lock_guard lock(m_mutex);
    if (!m_didAddInitalDevices) {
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
