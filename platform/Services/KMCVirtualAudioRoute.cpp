/*
 * Describes one route audio can take; whether it is picked is not stored here but asked of the
 * shared table.
 */
#include <Services/KMCAudioRouteTable.h>
#include <Services/KMCVirtualAudioRoute.h>

KMCVirtualAudioRoute::KMCVirtualAudioRoute(std::string identifier, std::optional<std::string> name,
                                           bool systemSpeaker, std::optional<std::string> systemRoute,
                                           std::optional<std::string> bluetoothDevice)
    : m_identifier(std::move(identifier)), m_name(std::move(name)), m_systemSpeaker(systemSpeaker),
      m_systemRoute(std::move(systemRoute)), m_bluetoothDevice(std::move(bluetoothDevice))
{
}

bool KMCVirtualAudioRoute::isPicked() const
{
    return KMCAudioRouteTable::shared()->isPicked(*this);
}

bool KMCVirtualAudioRoute::isUserPickableRoute() const
{
    // An empty name does not count, but a system route or Bluetooth device counts by being
    // present, even when its text is empty.
    if (m_name && !m_name->empty())
        return true;
    if (m_systemRoute)
        return true;
    return m_bluetoothDevice.has_value();
}

// Stores the values unchecked; the range of 0 to 3600 seconds is enforced by the profile reader.
void KMCVirtualAudioRoute::setPickBehaviour(KMCRoutePickOutcome outcome, double delay)
{
    m_outcome = outcome;
    m_pickDelay = delay;
}

std::string KMCVirtualAudioRoute::description() const
{
    // A named route gives for example <KMCVirtualAudioRoute speaker "Watch">; without a name the
    // quoted part is left out.
    return "<KMCVirtualAudioRoute " + m_identifier + (m_name ? " \"" + *m_name + "\"" : std::string()) + ">";
}
