/*
 * Works out device motion on demand instead of running a timer: starting records a monotonic time,
 * and each read computes which update would have come last and asks the simulated motion for it.
 * Reads within the same interval therefore ask for the same update. The mutex guards the settings
 * and the start time.
 */
#include <Sensors/MotionManager.h>

#include <Core/Clock.h>
#include <Sensors/SimulatedMotion.h>
#include <cmath>

namespace sensors {

namespace {
// The motion service answers at most this often.
constexpr double kShortestInterval = 0.001;
}

std::shared_ptr<MotionManager> MotionManager::create()
{
    return std::make_shared<MotionManager>();
}

void MotionManager::setShowsDeviceMovementDisplay(bool shows)
{
    std::lock_guard lock(m_mutex);
    m_showsMovementDisplay = shows;
}

bool MotionManager::showsDeviceMovementDisplay() const
{
    std::lock_guard lock(m_mutex);
    return m_showsMovementDisplay;
}

void MotionManager::setDeviceMotionUpdateInterval(double seconds)
{
    std::lock_guard lock(m_mutex);
    // A non-finite interval leaves the old one in place; 0 or a negative one becomes 0.001, which
    // keeps the later division valid.
    if (std::isfinite(seconds))
        m_interval = std::max(seconds, kShortestInterval);
}

double MotionManager::deviceMotionUpdateInterval() const
{
    std::lock_guard lock(m_mutex);
    return m_interval;
}

bool MotionManager::isDeviceMotionAvailable() const
{
    return SimulatedMotion::shared()->isAvailable();
}

void MotionManager::startDeviceMotionUpdatesUsingReferenceFrame(AttitudeReferenceFrame)
{
    std::lock_guard lock(m_mutex);
    // A second start keeps the first time, so the update numbering does not jump back.
    if (!m_startedAt)
        m_startedAt = core::Clock::current()->monotonic();
}

void MotionManager::stopDeviceMotionUpdates()
{
    std::lock_guard lock(m_mutex);
    m_startedAt.reset();
}

bool MotionManager::isDeviceMotionActive() const
{
    std::lock_guard lock(m_mutex);
    return m_startedAt.has_value();
}

std::optional<DeviceMotion> MotionManager::deviceMotion() const
{
    double startedAt, interval;
    {
        // Copies both values under one lock, so they belong together, and releases it before
        // calling the simulation.
        std::lock_guard lock(m_mutex);
        if (!m_startedAt)
            return std::nullopt;
        startedAt = *m_startedAt;
        interval = m_interval;
    }
    auto motion = SimulatedMotion::shared();
    double now = core::Clock::current()->monotonic();
    if (!motion->isAvailable() || now - startedAt < interval)
        return std::nullopt;
    // The last update came at a whole number of intervals after the start.
    auto update = static_cast<uint64_t>(std::floor((now - startedAt) / interval));
    // Started at 10 with interval 0.01 and read at 10.025, this gives update 2, at time 10.02.
    return motion->deviceMotionAt(startedAt + static_cast<double>(update) * interval, update);
}

}
