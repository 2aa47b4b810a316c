#include <Sensors/AdaptationClient.h>

#include <System/NotifyService.h>

// The name's state is 1 while adaptation is off: a state never set reads as on.
AdaptationClient::AdaptationClient(std::shared_ptr<sys::NotifyService> notify) : m_notify(std::move(notify)) {}

bool AdaptationClient::getEnabled() const
{
    uint64_t state = 0;
    return m_notify && m_notify->getState(kStateName, &state) == 0 && state == 0;
}

bool AdaptationClient::setEnabled(bool enabled)
{
    return m_notify && m_notify->setState(kStateName, enabled ? 0 : 1) == 0 && m_notify->post(kStateName) == 0;
}
