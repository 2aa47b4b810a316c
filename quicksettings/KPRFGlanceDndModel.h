// quicksettings/KPRFGlanceDndModel.h
#pragma once
#include <Core/Object.h>
#include <Services/NotificationSettingsObserver.h>
#include <memory>

class NotificationSettingsGateway;

class KPRFGlanceDndModelDelegateProtocol {
public:
    virtual ~KPRFGlanceDndModelDelegateProtocol() = default;
    virtual void dndChanged() {}
};

// Do not disturb, through the notification settings: the setter only asks; the state follows the observer's
// reports (NO until the first one). Main thread only.
class KPRFGlanceDndModel : public core::Object, public NotificationSettingsObserverDelegate {
public:
    static constexpr int64_t kObserverFeed = 270;
    static constexpr int64_t kSource = 1;

    static std::shared_ptr<KPRFGlanceDndModel> create();   // init
    ~KPRFGlanceDndModel() override;

    bool dndEnabled() const { return m_dndEnabled; }
    void setDndEnabled(bool enabled);
    void notifyDelegateOfChange();
    std::shared_ptr<KPRFGlanceDndModelDelegateProtocol> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<KPRFGlanceDndModelDelegateProtocol> d) { m_delegate = std::move(d); }

    void observerNoteAlertBehaviorOverridesChanged(NotificationSettingsObserver& observer, int64_t overrides) override;

private:
    std::shared_ptr<NotificationSettingsObserver> m_observer;
    std::shared_ptr<NotificationSettingsGateway> m_gateway;
    bool m_dndEnabled = false;
    std::weak_ptr<KPRFGlanceDndModelDelegateProtocol> m_delegate;
};
