/*
 * Keeps the state of one session behind a mutex. An applet must be made active before card
 * emulation starts, and an end is final, since nothing here clears m_ended. The simulate calls
 * reach the delegate with the mutex released, so a callback may call back into the session.
 */
#include <Radios/PXContactlessSession.h>

namespace radios {

void PXContactlessSession::setDelegate(std::weak_ptr<PXContactlessSessionDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

std::shared_ptr<PXContactlessSessionDelegate> PXContactlessSession::delegate() const
{
    std::lock_guard lock(m_mutex);
    // The strong reference keeps the delegate alive through the callback; once its owner has gone
    // this is null and the event is dropped.
    return m_delegate.lock();
}

std::shared_ptr<PXApplet> PXContactlessSession::appletWithIdentifier(const std::string& identifier) const
{
    // No lock is needed, because m_behaviour is const.
    if (!m_behaviour.applets.count(identifier))
        return {};
    return std::make_shared<PXApplet>(PXApplet{identifier});
}

bool PXContactlessSession::setActiveApplet(const std::shared_ptr<PXApplet>& applet)
{
    std::lock_guard lock(m_mutex);
    // A caller can build a PXApplet itself, so the identifier is checked here too; a refusal
    // leaves the earlier applet active.
    if (m_ended || !applet || !m_behaviour.applets.count(applet->identifier) || m_behaviour.refusesActiveApplet)
        return false;
    m_active = applet;
    return true;
}

bool PXContactlessSession::startCardEmulation()
{
    std::lock_guard lock(m_mutex);
    if (m_ended || !m_active || m_behaviour.refusesCardEmulation)
        return false;
    m_emulating = true;
    return true;
}

void PXContactlessSession::endSession()
{
    std::lock_guard lock(m_mutex);
    m_ended = true;
    m_emulating = false;
}

bool PXContactlessSession::isEnded() const
{
    std::lock_guard lock(m_mutex);
    return m_ended;
}

bool PXContactlessSession::isEmulatingCard() const
{
    std::lock_guard lock(m_mutex);
    return m_emulating;
}

std::shared_ptr<PXApplet> PXContactlessSession::activeApplet() const
{
    std::lock_guard lock(m_mutex);
    return m_active;
}

void PXContactlessSession::simulateFieldDetected(bool field)
{
    if (isEnded())
        return;
    if (auto d = delegate())
        d->contactlessSessionDidDetectField(*this, field);
}

void PXContactlessSession::simulateUnexpectedEnd()
{
    if (isEnded())
        return;
    // Ending comes first, so a delegate that asks isEnded() in the callback already gets true.
    endSession();
    if (auto d = delegate())
        d->contactlessSessionDidEndUnexpectedly(*this);
}

void PXContactlessSession::simulateAppletSelected(const std::string& identifier)
{
    if (isEnded())
        return;
    if (auto d = delegate())
        d->contactlessSessionDidSelectApplet(*this, PXApplet{identifier});
}

}
