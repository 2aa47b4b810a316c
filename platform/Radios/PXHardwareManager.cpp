/*
 * Hands out process-wide managers and turns the shared NearField's settings into sessions. A start
 * makes the session object at once and returns it, while the handler hears the outcome later
 * through the global queue.
 */
#include <Core/DispatchQueue.h>
#include <Radios/PXHardwareManager.h>
#include <Radios/SecureElement.h>

namespace radios {

std::shared_ptr<PXHardwareManager> PXHardwareManager::sharedHardwareManager()
{
    static auto manager = std::make_shared<PXHardwareManager>();
    return manager;
}

std::shared_ptr<PXContactlessSession> PXHardwareManager::startContactlessSession(SessionHandler handler)
{
    auto nearField = NearField::shared();
    auto session = std::make_shared<PXContactlessSession>(nearField->sessionBehaviour());
    auto outcome = nearField->sessionStart();
    // The session is returned even when the start fails or hangs, so a non-null result does not
    // mean that it started.
    if (!handler || outcome == NearField::SessionStart::NeverAnswers)
        return session;
    // The copies held by the closure keep the session and handler alive until the answer has run,
    // even if the caller drops the returned pointer.
    auto answer = [handler, session, outcome] {
        if (outcome == NearField::SessionStart::Starts)
            handler(session, nullptr);
        else
            handler(nullptr, core::Error::create("PXErrorDomain", 5, "The contactless session could not start."));
    };
    if (double delay = nearField->sessionAnswerDelay(); delay > 0)
        core::DispatchQueue::global()->after(delay, answer);
    else
        core::DispatchQueue::global()->async(answer);
    return session;
}

std::shared_ptr<PXRemoteAdminManager> PXRemoteAdminManager::sharedRemoteAdminManager()
{
    static auto manager = std::make_shared<PXRemoteAdminManager>();
    return manager;
}

std::optional<core::Dictionary> PXRemoteAdminManager::registrationInfo() const
{
    return NearField::shared()->registrationInfo();
}

}
