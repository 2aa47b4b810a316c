// platform/Services/NotificationSettingsState.h
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Behaviour-override statuses of the notification settings: 0 none (alerts as scheduled), 1 do not disturb on
// until the next scheduled transition, 2 off until the next scheduled transition.
enum NotificationSettingsOverrideStatus : int64_t {
    NotificationSettingsOverrideNone = 0,
    NotificationSettingsOverrideEnabledUntilTransition = 1,
    NotificationSettingsOverrideDisabledUntilTransition = 2,
};

// The watch's do-not-disturb state: the current behaviour override and who set it last. One per process;
// listeners (the observers) hear every change on the thread that made it.
class NotificationSettingsState {
public:
    struct Change {
        int64_t status;
        int64_t source;
    };
    using Listener = std::function<void(int64_t status)>;

    static std::shared_ptr<NotificationSettingsState> shared();
    static void resetSharedForTesting();

    int64_t behaviorOverrideStatus() const;
    void setBehaviorOverrideStatus(int64_t status, int64_t source);
    std::vector<Change> changes() const;   // every request, in order

    std::shared_ptr<void> addListener(Listener listener);   // until the token is dropped

private:
    mutable std::mutex m_mutex;
    int64_t m_status = NotificationSettingsOverrideNone;
    std::vector<Change> m_changes;
    std::vector<std::weak_ptr<Listener>> m_listeners;
};
