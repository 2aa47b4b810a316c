/*
 * Mirrors the system ringer state as a muted flag and tells a delegate when it changes. Setting
 * and reading meet only in the notification: a write posts it, and the handler on the main queue
 * reads the state back.
 */
#include <Core/DispatchQueue.h>
#include <System/NotifyService.h>
#include <quicksettings/KPRFGlanceMuteModel.h>
#include <quicksettings/KPRFQuickdeckKeys.h>

std::shared_ptr<KPRFGlanceMuteModel> KPRFGlanceMuteModel::create()
{
    auto model = std::make_shared<KPRFGlanceMuteModel>();
    // Registration comes first, because the read that follows reports unmuted without a token.
    model->registerForRinger();
    model->_ringerStateChanged();
    return model;
}

KPRFGlanceMuteModel::~KPRFGlanceMuteModel()
{
    if (m_notifyToken != -1)
        sys::NotifyService::shared()->cancel(m_notifyToken);
}

void KPRFGlanceMuteModel::registerForRinger()
{
    if (m_notifyToken != -1)
        return;
    // A weak pointer keeps the registration from holding the model alive and lets a late post find
    // it gone.
    std::weak_ptr<KPRFGlanceMuteModel> weak = std::static_pointer_cast<KPRFGlanceMuteModel>(shared_from_this());
    int token = -1;
    uint32_t status = sys::NotifyService::shared()->registerDispatch(
        KPRFRingerStateNotification, &token, core::DispatchQueue::main(), [weak](const sys::NotifyPost&) {
            if (auto self = weak.lock())
                self->_ringerStateChanged();
        });
    m_notifyToken = status == sys::NotifyService::kStatusOK ? token : -1;
}

// State 0 means muted. A failed read or a missing registration counts as not muted.
bool KPRFGlanceMuteModel::_isRingerStateMuted() const
{
    uint64_t state = 1;
    if (m_notifyToken == -1 || sys::NotifyService::shared()->getState(KPRFRingerStateNotification, &state) !=
                                   sys::NotifyService::kStatusOK)
        return false;
    return state == 0;
}

void KPRFGlanceMuteModel::_setSystemMuted(bool muted)
{
    if (muted == m_systemMuted)
        return;
    // Set before the delegate runs, so isMuted() is already current in its callback.
    m_systemMuted = muted;
    if (auto d = delegate())
        d->muteModelDidChangeState(*this);
}

void KPRFGlanceMuteModel::_ringerStateChanged()
{
    _setSystemMuted(_isRingerStateMuted());
}

void KPRFGlanceMuteModel::setMuted(bool muted)
{
    if (m_notifyToken == -1)
        return;
    auto notify = sys::NotifyService::shared();
    // The state must be written before the post, since the handler reads it to learn the new
    // value.
    notify->setState(KPRFRingerStateNotification, muted ? 0 : 1);
    notify->post(KPRFRingerStateNotification);
}
