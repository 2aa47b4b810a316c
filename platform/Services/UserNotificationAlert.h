// platform/Services/UserNotificationAlert.h
#pragma once
#include <Core/Condition.h>
#include <Core/Error.h>
#include <Core/Object.h>
#include <Core/Value.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace services {

class UserNotificationAlertCenter;

// The wearer's answer to a user-notification alert. Cancel is what an alert gets when it is cancelled, times
// out or is taken down by the system.
enum class UserNotificationResponse { Default = 0, Alternate = 1, Other = 2, Cancel = 3 };
const char* userNotificationResponseName(UserNotificationResponse response);

// A system alert with a header, an optional message and up to three buttons, shown above the apps. It is made
// through the alert center (which may refuse it); `waitForResponse` blocks the caller until the first answer,
// which may come from any thread: the screen, the simulated wearer or a test.
class UserNotificationAlert : public core::Object {
public:
    // Option keys; every one is optional except the header.
    static constexpr const char* kHeaderKey = "header";
    static constexpr const char* kMessageKey = "message";
    static constexpr const char* kDefaultButtonKey = "defaultButtonTitle";
    static constexpr const char* kAlternateButtonKey = "alternateButtonTitle";
    static constexpr const char* kOtherButtonKey = "otherButtonTitle";
    static constexpr const char* kTopMostKey = "topMost";
    static constexpr const char* kServiceNameKey = "MRLSUserNotificationAlertServiceName";
    static constexpr const char* kDefaultButtonTitle = "OK";   // when the options name none

    static constexpr const char* kErrorDomain = "services.usernotification";
    enum ErrorCode : int64_t { BadOptions = 1, Suppressed = 2 };

    // Through the shared center. timeout: seconds of the installed clock, 0 for none.
    static std::shared_ptr<UserNotificationAlert> create(const core::Dictionary& options, double timeout, uint32_t flags,
                                                         core::ErrorPtr* error);

    uint64_t identifier() const { return m_identifier; }
    const std::string& header() const { return m_header; }
    const std::optional<std::string>& message() const { return m_message; }
    const std::string& defaultButtonTitle() const { return m_defaultButton; }
    const std::optional<std::string>& alternateButtonTitle() const { return m_alternateButton; }
    const std::optional<std::string>& otherButtonTitle() const { return m_otherButton; }
    bool isTopMost() const { return m_topMost; }
    const std::optional<std::string>& serviceName() const { return m_serviceName; }
    double timeout() const { return m_timeout; }
    uint32_t flags() const { return m_flags; }

    // Blocks until answered (or, with a time-out, until it passes: then Cancel).
    UserNotificationResponse waitForResponse();
    // Calls `handler` once with the first answer, on the thread that gives it (at once, on the calling thread,
    // when the alert is already answered), without a thread waiting for it; with a time-out, the installed
    // clock's timer answers Cancel when it passes. One handler per alert (a later one replaces it). The center
    // keeps the alert while it waits: the handler must not hold it.
    void onResponse(std::function<void(UserNotificationResponse)> handler);
    std::optional<UserNotificationResponse> response() const;
    // The first answer wins; later ones answer NO. Answering a button the alert does not show is refused.
    bool answer(UserNotificationResponse response);
    void cancel() { answer(UserNotificationResponse::Cancel); }
    bool isAnswered() const { return response().has_value(); }

    std::string description() const override;

    // Use the center's createAlert.
    UserNotificationAlert(uint64_t identifier, double timeout, uint32_t flags);

private:
    friend class UserNotificationAlertCenter;
    static core::ErrorPtr readOptions(UserNotificationAlert& alert, const core::Dictionary& options);

    uint64_t m_identifier;
    std::string m_header;
    std::optional<std::string> m_message;
    std::string m_defaultButton = kDefaultButtonTitle;
    std::optional<std::string> m_alternateButton;
    std::optional<std::string> m_otherButton;
    bool m_topMost = false;
    std::optional<std::string> m_serviceName;
    double m_timeout;
    uint32_t m_flags;
    std::optional<double> m_deadline;   // monotonic, when it has a time-out

    std::shared_ptr<core::Condition> m_condition = core::Condition::create();
    std::optional<UserNotificationResponse> m_response;   // guarded by m_condition
    std::function<void(UserNotificationResponse)> m_handler;   // guarded by m_condition; taken by the answer
    std::weak_ptr<UserNotificationAlertCenter> m_center;
};

}
