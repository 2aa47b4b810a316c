/*
 * Holds a suppression open at the alert center for as long as the object lives or until it is
 * invalidated. The token from the constructor stands for that suppression, and 0 means ended.
 */
#include <Merrow/MRLSModalAppAlertSuppressionAssertion.h>

#include <Services/UserNotificationAlertCenter.h>

std::shared_ptr<MRLSModalAppAlertSuppressionAssertion> MRLSModalAppAlertSuppressionAssertion::initWithAllowedServices(
    std::vector<std::string> allowedServices, std::shared_ptr<services::UserNotificationAlertCenter> center)
{
    if (!center)
        center = services::UserNotificationAlertCenter::shared();
    return std::make_shared<MRLSModalAppAlertSuppressionAssertion>(std::move(allowedServices), std::move(center));
}

MRLSModalAppAlertSuppressionAssertion::MRLSModalAppAlertSuppressionAssertion(
    std::vector<std::string> allowed, std::shared_ptr<services::UserNotificationAlertCenter> center)
    : m_allowed(std::move(allowed)), m_center(center)
{
    m_token = center->beginSuppression(m_allowed);
}

MRLSModalAppAlertSuppressionAssertion::~MRLSModalAppAlertSuppressionAssertion() { invalidate(); }

bool MRLSModalAppAlertSuppressionAssertion::isValid() const
{
    std::lock_guard lock(m_mutex);
    return m_token != 0;
}

void MRLSModalAppAlertSuppressionAssertion::invalidate()
{
    uint64_t token;
    {
        std::lock_guard lock(m_mutex);
        // Taking the token and clearing it in one locked step lets only one caller end the
        // suppression, even when several invalidate at once.
        token = m_token;
        m_token = 0;
    }
    if (!token)
        return;
    // The center is held weakly; if it is gone, there is nothing left to end.
    if (auto center = m_center.lock())
        center->endSuppression(token);
}
