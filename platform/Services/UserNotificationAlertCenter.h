// platform/Services/UserNotificationAlertCenter.h
#pragma once
#include <Core/Clock.h>
#include <Core/Condition.h>
#include <Services/UserNotificationAlert.h>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services {

// The shell's user-notification alerts of this process: the ones on screen, an answer queue for the wearer
// script and tests (an answer queued before an alert shows answers the next alert that shows), alert
// suppression (while any suppression is held, only alerts of the services it allows can be made), and a hook
// through which a screen shows the alerts and hears when each one goes.
class UserNotificationAlertCenter : public std::enable_shared_from_this<UserNotificationAlertCenter> {
public:
    using AlertPtr = std::shared_ptr<UserNotificationAlert>;
    struct Presenter {
        std::function<void(const AlertPtr&)> shown;   // on the thread that made the alert
        std::function<void(const AlertPtr&)> ended;   // on the thread that answered it
    };

    static std::shared_ptr<UserNotificationAlertCenter> shared();
    static void setShared(std::shared_ptr<UserNotificationAlertCenter> center);   // test seam; empty = a new one
    static std::shared_ptr<UserNotificationAlertCenter> create();

    // Makes and shows an alert; absent, with the reason in *error, when the options are bad or alerts of its
    // service are suppressed.
    AlertPtr createAlert(const core::Dictionary& options, double timeout, uint32_t flags, core::ErrorPtr* error);

    // Alerts waiting for an answer, front first: top-most ones before the others, newer before older.
    std::vector<AlertPtr> visibleAlerts() const;
    AlertPtr frontAlert() const;
    // Waits until some alert waits for an answer (without a deadline: without limit); answers the front one.
    AlertPtr waitForAlert(std::optional<core::Deadline> deadline = std::nullopt);
    bool answerFrontAlert(UserNotificationResponse response);

    void enqueueAnswer(UserNotificationResponse response);
    size_t queuedAnswerCount() const;

    // Suppression: a token for endSuppression. The allowed services are matched against the alerts' service
    // name; an alert without one is suppressed.
    uint64_t beginSuppression(std::vector<std::string> allowedServices);
    void endSuppression(uint64_t token);
    bool isSuppressed() const;
    bool allowsService(const std::optional<std::string>& serviceName) const;

    void setPresenter(Presenter presenter);

private:
    friend class UserNotificationAlert;
    void alertWasAnswered(const AlertPtr& alert);

    std::shared_ptr<core::Condition> m_condition = core::Condition::create();   // its mutex guards what follows
    std::vector<AlertPtr> m_visible;   // in the order shown
    std::deque<UserNotificationResponse> m_answers;
    std::vector<std::pair<uint64_t, std::vector<std::string>>> m_suppressions;
    uint64_t m_nextToken = 1;
    uint64_t m_nextAlert = 1;
    Presenter m_presenter;
};

}
