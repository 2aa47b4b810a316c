/*
 * Builds immutable events and reads their values through field selectors, answering 0 rather than
 * failing when a selector does not fit.
 */
#include <Core/Clock.h>
#include <Hardware/HIDEvent.h>

#include <cmath>

namespace hw {

std::shared_ptr<const HIDEvent> HIDEvent::create(uint32_t type, std::vector<double> values, uint64_t senderID,
                                                 double timestamp)
{
    // Any negative time, not just -1, means now.
    if (timestamp < 0)
        timestamp = core::Clock::current()->monotonic();
    return std::make_shared<const HIDEvent>(type, std::move(values), senderID, timestamp);
}

HIDEvent::HIDEvent(uint32_t type, std::vector<double> values, uint64_t senderID, double timestamp)
    : m_type(type), m_values(std::move(values)), m_senderID(senderID), m_timestamp(timestamp)
{
}

double HIDEvent::floatValue(uint32_t field) const
{
    if ((field >> 16) != m_type)
        return 0;
    // Field 0xB0002 on a type 11 event is index 2, so the event needs at least three values.
    size_t index = field & 0xFFFF;
    return index < m_values.size() ? m_values[index] : 0;
}

int64_t HIDEvent::integerValue(uint32_t field) const
{
    double v = floatValue(field);
    if (std::isnan(v))
        return 0;
    // Casting a double outside the int64_t range is undefined, so values near either limit are
    // pinned to it first; other fractions are cut toward zero.
    if (v >= 9.2e18)
        return INT64_MAX;
    if (v <= -9.2e18)
        return INT64_MIN;
    return static_cast<int64_t>(v);
}

std::shared_ptr<const HIDEvent> HIDEvent::withSender(uint64_t senderID) const
{
    return std::make_shared<const HIDEvent>(m_type, m_values, senderID, m_timestamp);
}

}
