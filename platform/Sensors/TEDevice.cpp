/*
 * Drives a device's stream with one repeating run-loop timer, which numbers the samples and passes
 * each to the subclass for delivery to the delegate. One mutex guards the configuration, delegate,
 * timer and sample count, and is released before a sample is delivered.
 */
#include <Sensors/TEDevice.h>

#include <Core/Format.h>
#include <Sensors/TELumarInputSummaryLayout.h>
#include <algorithm>

TEDevice::TEDevice(Configuration configuration, std::shared_ptr<core::RunLoop> runLoop)
    : m_configuration(std::move(configuration)), m_runLoop(std::move(runLoop))
{
}

TEDevice::~TEDevice()
{
    if (m_timer)
        m_timer->invalidate();
}

void TEDevice::setInputDelegate(std::weak_ptr<TEInputDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

std::shared_ptr<TEInputDelegate> TEDevice::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

int TEDevice::getFeatureReport(uint8_t reportID, std::vector<uint8_t>& buffer)
{
    std::lock_guard lock(m_mutex);
    if (m_configuration.refuses.count("getFeatureReport") || reportID != te::kCriticalErrorReportID)
        return -1;
    if (buffer.empty())
        buffer.resize(m_configuration.criticalErrors.size());
    std::fill(buffer.begin(), buffer.end(), 0);
    // A shorter buffer gets the leading bytes; a longer one keeps zeros after the report.
    std::copy_n(m_configuration.criticalErrors.begin(), std::min(buffer.size(), m_configuration.criticalErrors.size()),
                buffer.begin());
    return 0;
}

void TEDevice::refuse(const std::string& operation, bool refused)
{
    std::lock_guard lock(m_mutex);
    if (refused)
        m_configuration.refuses.insert(operation);
    else
        m_configuration.refuses.erase(operation);
}

bool TEDevice::allowed(const std::string& operation) const
{
    // Takes no lock itself, so the caller needs to hold m_mutex against a concurrent refuse().
    return !m_configuration.refuses.count(operation);
}

bool TEDevice::isStreaming() const
{
    std::lock_guard lock(m_mutex);
    return m_timer != nullptr;
}

std::string TEDevice::description() const
{
    return core::format("<%@ %p>", kindName(), static_cast<const void*>(this));
}

void TEDevice::startStream()
{
    // Called with m_mutex held.
    if (m_timer || !m_configuration.streams || !(m_configuration.rate > 0))
        return;
    // The device owns the timer, so a strong pointer in its callback would keep the device alive
    // for good.
    std::weak_ptr<TEDevice> weak = std::static_pointer_cast<TEDevice>(shared_from_this());
    m_timer = core::Timer::create(1.0 / m_configuration.rate, true, [weak](core::Timer&) {
        auto self = weak.lock();
        if (!self)
            return;
        uint64_t index;
        {
            std::lock_guard lock(self->m_mutex);
            // The stream may have been stopped while this firing waited for the lock.
            if (!self->m_timer)
                return;
            // The count carries on across a stop and restart.
            index = self->m_samples++;
        }
        // delegate() takes the same non-recursive mutex, so the lock above must already be
        // released.
        if (auto d = self->delegate())
            self->deliverSample(*d, index);
    });
    m_runLoop->addTimer(m_timer);
}

void TEDevice::stopStream()
{
    // Called with m_mutex held.
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
}
