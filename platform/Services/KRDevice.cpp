/*
 * Turns a companion's name and pairing identifier into a dictionary and a readable description.
 */
#include <Services/KRDevice.h>

core::Dictionary KRDevice::dictionary() const
{
    return core::Dictionary{{"name", core::Value(m_name)}, {"pairingID", core::Value(m_pairingID)}};
}

std::string KRDevice::description() const
{
    return "<KRDevice " + m_name + " " + m_pairingID + ">";
}
