// platform/Services/NotificationSettingsObserver.h
#pragma once
#include <cstdint>
#include <memory>

class NotificationSettingsObserver;

class NotificationSettingsObserverDelegate {
public:
    virtual ~NotificationSettingsObserverDelegate() = default;
    virtual void observerNoteAlertBehaviorOverridesChanged(NotificationSettingsObserver& observer,
                                                           int64_t overrides) = 0;
};

// Reports the behaviour override of the notification settings to its delegate (held weakly) on the main queue:
// once soon after creation with the current value, then after every change, until invalidated. The feed
// names the kind of client (the glance is feed 270); it is kept and reported only.
class NotificationSettingsObserver : public std::enable_shared_from_this<NotificationSettingsObserver> {
public:
    static std::shared_ptr<NotificationSettingsObserver> create(std::weak_ptr<NotificationSettingsObserverDelegate> delegate,
                                                                int64_t feed);
    ~NotificationSettingsObserver();

    int64_t feed() const { return m_feed; }
    void invalidate();
    bool isValid() const { return m_subscription != nullptr; }

    NotificationSettingsObserver(std::weak_ptr<NotificationSettingsObserverDelegate> delegate, int64_t feed);

private:
    void report(int64_t overrides);

    std::weak_ptr<NotificationSettingsObserverDelegate> m_delegate;
    int64_t m_feed;
    std::shared_ptr<void> m_subscription;
};
