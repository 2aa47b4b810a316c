/*
 * Asks the companion phone to play a sound, with or without lights, and tracks whether that
 * request is still open. A request starts a timeout and sets the active flag; the phone's reply or
 * the timeout, whichever is handled first, drops the timer, clears the flag and tells the
 * delegate.
 */
#include <Core/DispatchQueue.h>
#include <Services/KFMCompanionLocatorConnection.h>
#include <WristPreferences/WPLogHandles.h>
#include <quicksettings/KPRFGlancePingPhoneModel.h>

std::shared_ptr<KPRFGlancePingPhoneModel> KPRFGlancePingPhoneModel::create()
{
    return std::make_shared<KPRFGlancePingPhoneModel>();
}

void KPRFGlancePingPhoneModel::changed()
{
    if (auto d = delegate())
        d->pingActiveChanged();
}

void KPRFGlancePingPhoneModel::_activatePingType(int64_t type)
{
    const auto log = WPLogHandleForCategory(1);
    // A second request is dropped, not kept for later, and the running timeout is left as it is.
    if (m_isPingActive) {
        log.info("Warning: Tried to queue up a Ping while one was already in flight.");
        return;
    }
    // Weak, so neither the timer nor a pending reply keeps the model alive. It needs a shared
    // owner, hence create().
    std::weak_ptr<KPRFGlancePingPhoneModel> weak = std::static_pointer_cast<KPRFGlancePingPhoneModel>(shared_from_this());
    m_autofailTimeout = core::Timer::scheduled(kAutofailTimeout, false, [weak](core::Timer&) {
        if (auto self = weak.lock())
            self->pingTimedOut();
    });
    auto reply = [weak](int64_t value) {
        WPLogHandleForCategory(1).info(
            "###### KPRFGlancePingPhoneModel::<block>: Got Ping Response from Companion: %d", value);
        core::DispatchQueue::main()->async([weak] {
            auto self = weak.lock();
            if (!self)
                return;
            self->_cleanupFailureTimer();
            if (self->m_isPingActive) {
                self->m_isPingActive = false;
                self->changed();
            } else {
                WPLogHandleForCategory(1).info("###### KPRFGlancePingPhoneModel::_activatePingType Warning: Ping "
                                               "Response arrived after model had timed out!");
            }
        });
    };
    auto connection = KFMCompanionLocatorConnection::sharedDeviceConnection();
    if (type == 0)
        connection->playSoundOnCompanionWithCompletion(reply);
    else
        connection->playSoundAndLightsOnCompanionWithCompletion(reply);
    // Setting this after sending is in time even for an immediate reply: its handling is queued on
    // the main queue, which this method still occupies.
    m_isPingActive = true;
    changed();
}

void KPRFGlancePingPhoneModel::pingTimedOut()
{
    WPLogHandleForCategory(1).info("###### KPRFGlancePingPhoneModel::pingTimedOut Warning: Companion did not reply in time.");
    _cleanupFailureTimer();
    m_isPingActive = false;
    changed();
}

void KPRFGlancePingPhoneModel::_cleanupFailureTimer()
{
    // Both endings come through here, so the timer may already be gone.
    if (m_autofailTimeout)
        m_autofailTimeout->invalidate();
    m_autofailTimeout.reset();
}
