// platform/Merrow/MRLSModalAppAlertSuppressionAssertion.h
#pragma once
#include <Core/Object.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace services {
class UserNotificationAlertCenter;
}

// The option of a user-notification alert that names the service showing it (what suppression matches).
inline constexpr const char* MRLSUserNotificationAlertServiceName = "MRLSUserNotificationAlertServiceName";

// While an app is modal, keeps the system's user-notification alerts away except those of the allowed
// services. Ends when invalidated or destroyed.
class MRLSModalAppAlertSuppressionAssertion : public core::Object {
public:
    static std::shared_ptr<MRLSModalAppAlertSuppressionAssertion> initWithAllowedServices(
        std::vector<std::string> allowedServices, std::shared_ptr<services::UserNotificationAlertCenter> center = {});
    ~MRLSModalAppAlertSuppressionAssertion() override;

    const std::vector<std::string>& allowedServices() const { return m_allowed; }
    bool isValid() const;
    void invalidate();

    MRLSModalAppAlertSuppressionAssertion(std::vector<std::string> allowed,
                                          std::shared_ptr<services::UserNotificationAlertCenter> center);

private:
    const std::vector<std::string> m_allowed;
    std::weak_ptr<services::UserNotificationAlertCenter> m_center;
    mutable std::mutex m_mutex;
    uint64_t m_token = 0;
};
