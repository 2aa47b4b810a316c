// Diagnostics/Shared/Components/DAUserNotificationAlertService.h
#pragma once
#include <Diagnostics/Shared/Components/DABlockingAlert.h>

// The skip alert on the watch: the shell's blocking user-notification alert, with no time-out and no flags.
class DAUserNotificationAlertService final : public DABlockingAlertService {
public:
    std::shared_ptr<DABlockingAlert> createAlert(const core::Dictionary& options) override;
};
