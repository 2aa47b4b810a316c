// Diagnostics/Shared/Components/DABlockingAlert.h
#pragma once
#include <Core/Value.h>
#include <memory>

// One blocking, top-most user-notification alert with a default and an alternate button, as the shell shows
// it. `waitForResponse` blocks its caller until the wearer answers or the alert is dismissed from elsewhere.
class DABlockingAlert {
public:
    enum class Response { Default, Alternate, Other, Dismissed };
    virtual ~DABlockingAlert() = default;
    virtual Response waitForResponse() = 0;
    virtual void dismiss() = 0;   // any thread; the waiter gets Dismissed
};

// Makes those alerts from their options: "header", "message" (may be missing), "defaultButtonTitle",
// "alternateButtonTitle", "topMost" and the shell's own keys. Answers none when the alert cannot be made.
class DABlockingAlertService {
public:
    static constexpr const char* kHeaderKey = "header";
    static constexpr const char* kMessageKey = "message";
    static constexpr const char* kDefaultButtonKey = "defaultButtonTitle";
    static constexpr const char* kAlternateButtonKey = "alternateButtonTitle";
    static constexpr const char* kTopMostKey = "topMost";
    static constexpr const char* kServiceNameKey = "MRLSUserNotificationAlertServiceName";

    virtual ~DABlockingAlertService() = default;
    virtual std::shared_ptr<DABlockingAlert> createAlert(const core::Dictionary& options) = 0;
};
