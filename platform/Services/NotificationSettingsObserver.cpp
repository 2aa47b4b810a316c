/*
 * Links one delegate to the shared settings state. A listener on the state calls report(), which
 * queues the delivery on the main queue; the listener's token doubles as the sign that the
 * observer is valid.
 */
#include <Core/DispatchQueue.h>
#include <Services/NotificationSettingsObserver.h>
#include <Services/NotificationSettingsState.h>

NotificationSettingsObserver::NotificationSettingsObserver(std::weak_ptr<NotificationSettingsObserverDelegate> delegate,
                                                           int64_t feed)
    : m_delegate(std::move(delegate)), m_feed(feed)
{
}

NotificationSettingsObserver::~NotificationSettingsObserver() = default;

std::shared_ptr<NotificationSettingsObserver> NotificationSettingsObserver::create(
    std::weak_ptr<NotificationSettingsObserverDelegate> delegate, int64_t feed)
{
    auto observer = std::make_shared<NotificationSettingsObserver>(std::move(delegate), feed);
    std::weak_ptr<NotificationSettingsObserver> weak = observer;
    auto state = NotificationSettingsState::shared();
    // The observer owns the token that keeps this listener alive, so a strong capture would form a
    // cycle.
    observer->m_subscription = state->addListener([weak](int64_t status) {
        if (auto self = weak.lock())
            self->report(status);
    });
    // Read after subscribing, so a change made in between is not missed.
    observer->report(state->behaviorOverrideStatus());
    return observer;
}

void NotificationSettingsObserver::invalidate()
{
    m_subscription.reset();
}

void NotificationSettingsObserver::report(int64_t overrides)
{
    std::weak_ptr<NotificationSettingsObserver> weak = weak_from_this();
    core::DispatchQueue::main()->async([weak, overrides] {
        auto self = weak.lock();
        // Checked again at delivery, so a report already queued is dropped if invalidate() ran
        // first.
        if (!self || !self->isValid())
            return;
        if (auto delegate = self->m_delegate.lock())
            delegate->observerNoteAlertBehaviorOverridesChanged(*self, overrides);
    });
}
