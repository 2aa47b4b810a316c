/*
 * Records requests to enter the power reserve in one shared object, with the flag and the list
 * changed together under one mutex.
 */
#include <Merrow/PowerReserve.h>

namespace merrow {

PowerReserve& PowerReserve::shared()
{
    static PowerReserve reserve;
    return reserve;
}

void PowerReserve::enter(const core::Dictionary& options)
{
    std::lock_guard lock(m_mutex);
    m_entered = true;
    m_requests.push_back(options);
}

bool PowerReserve::isInPowerReserve() const
{
    std::lock_guard lock(m_mutex);
    return m_entered;
}

std::vector<core::Dictionary> PowerReserve::requests() const
{
    std::lock_guard lock(m_mutex);
    // Returned as a copy, so it can be read after the lock is released.
    return m_requests;
}

void PowerReserve::resetForTesting()
{
    std::lock_guard lock(m_mutex);
    m_entered = false;
    m_requests.clear();
}

}
