/*
 * Announces one simulated heart-rate device to a delegate. start() arms a one-shot timer on the
 * run loop, and its firing builds the device and reports it; removeDevice() takes the device away
 * with a delegate call, stop() without one. One mutex guards the delegate, timer, device and
 * started flag. Manager callbacks are made after it is released, so a delegate may call back into
 * the manager.
 */
#include <Sensors/SimulatedHeartRate.h>
#include <Sensors/TamberElementsManager.h>

std::shared_ptr<TamberElementsManager> TamberElementsManager::create()
{
    return std::make_shared<TamberElementsManager>(core::RunLoop::current());
}

TamberElementsManager::TamberElementsManager(std::shared_ptr<core::RunLoop> runLoop) : m_runLoop(std::move(runLoop)) {}

TamberElementsManager::~TamberElementsManager()
{
    if (m_pending)
        m_pending->invalidate();
}

void TamberElementsManager::setDelegate(std::weak_ptr<TamberElementsManagerDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

std::shared_ptr<TamberElementsManagerDelegate> TamberElementsManager::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

void TamberElementsManager::start()
{
    auto sensor = sensors::SimulatedHeartRate::shared();
    std::lock_guard lock(m_mutex);
    if (m_started)
        return;
    // Set before the sensor kind is checked, so a watch without a sensor also counts as started
    // and a second start() does nothing.
    m_started = true;
    if (sensor->configuration().kind == sensors::SimulatedHeartRate::Kind::None)
        return;
    // The timer's closure holds only a weak pointer, so a pending timer does not keep the manager
    // alive. shared_from_this() needs an owning shared_ptr, which create() provides.
    std::weak_ptr<TamberElementsManager> weak = std::static_pointer_cast<TamberElementsManager>(shared_from_this());
    m_pending = core::Timer::create(sensor->configuration().appearsAfter, false, [weak](core::Timer&) {
        if (auto self = weak.lock())
            self->addDevice();
    });
    m_runLoop->addTimer(m_pending);
}

void TamberElementsManager::addDevice()
{
    std::shared_ptr<TEDevice> device;
    {
        // Checks m_started again under the lock, because stop() may have run after the timer
        // fired.
        std::lock_guard lock(m_mutex);
        if (!m_started)
            return;
        m_device = sensors::SimulatedHeartRate::shared()->makeDevice(m_runLoop);
        device = m_device;
    }
    // delegate() locks the same non-recursive mutex, so this has to stay outside the block above.
    if (auto d = delegate(); d && device)
        d->deviceManagerAddedDevice(*this, device);
}

void TamberElementsManager::stop()
{
    std::shared_ptr<TEDevice> device;
    {
        std::lock_guard lock(m_mutex);
        m_started = false;
        if (m_pending)
            m_pending->invalidate();
        m_pending.reset();
        // Moved to a local so that the device is called after the lock is released.
        device = std::move(m_device);
        m_device.reset();
    }
    // A stopped library streams nothing: the device goes with it.
    if (device)
        device->setInputDelegate({});
}

std::shared_ptr<TEDevice> TamberElementsManager::device() const
{
    std::lock_guard lock(m_mutex);
    return m_device;
}

// Leaves m_started set, so start() adds no new device until stop() has been called.
void TamberElementsManager::removeDevice()
{
    std::shared_ptr<TEDevice> device;
    {
        std::lock_guard lock(m_mutex);
        device = std::move(m_device);
        m_device.reset();
    }
    if (auto d = delegate(); d && device)
        d->deviceManagerRemovedDevice(*this, device);
}
