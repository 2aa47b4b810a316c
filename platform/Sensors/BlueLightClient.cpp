/*
 * Packs two flags into one 64-bit notification state, so that a client in any process reads both
 * at once. Each setter reads the state, changes its own flag and writes both back.
 */
#include <Sensors/BlueLightClient.h>

#include <System/NotifyService.h>

namespace {
// Bits of the name's state; a state never set reads as reduction off and allowed.
constexpr uint64_t kActive = 1;
// Stored inverted, so that a zero state means allowed.
constexpr uint64_t kDisallowed = 2;
}

BlueLightClient::BlueLightClient(std::shared_ptr<sys::NotifyService> notify) : m_notify(std::move(notify)) {}

bool BlueLightClient::getBlueLightStatus(Status* status) const
{
    uint64_t state = 0;
    if (!m_notify || m_notify->getState(kStateName, &state) != 0)
        return false;
    if (status) {
        status->active = (state & kActive) != 0;
        status->enabled = (state & kDisallowed) == 0;
    }
    return true;
}

bool BlueLightClient::write(const Status& status)
{
    uint64_t state = (status.active ? kActive : 0) | (status.enabled ? 0 : kDisallowed);
    // Posts only after the state is stored, so observers woken by the post find the new value.
    return m_notify && m_notify->setState(kStateName, state) == 0 && m_notify->post(kStateName) == 0;
}

bool BlueLightClient::setActive(bool active)
{
    Status status;
    // A failed read ends the change, since writing defaults would overwrite the other flag.
    if (!getBlueLightStatus(&status))
        return false;
    status.active = active;
    return write(status);
}

bool BlueLightClient::setEnabled(bool enabled)
{
    Status status;
    if (!getBlueLightStatus(&status))
        return false;
    status.enabled = enabled;
    return write(status);
}
