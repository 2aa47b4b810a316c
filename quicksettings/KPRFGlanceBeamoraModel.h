// quicksettings/KPRFGlanceBeamoraModel.h
#pragma once
#include <Core/NotificationCenter.h>
#include <Core/Object.h>
#include <Services/KMCAudioRoutingManager.h>
#include <memory>
#include <optional>
#include <string>

class KPRFGlanceBeamoraModelDelegate {
public:
    virtual ~KPRFGlanceBeamoraModelDelegate() = default;
    // Carries no state: the receiver reads the current values back from the model.
    virtual void beamoraModelDidChangeState() {}
};

// Whether audio plays through a wireless route, and that route's name. Main thread only.
class KPRFGlanceBeamoraModel : public core::Object {
public:
    // Use this instead of constructing directly: it creates the routing manager, which the query
    // methods dereference without a null check.
    static std::shared_ptr<KPRFGlanceBeamoraModel> create();   // init
    ~KPRFGlanceBeamoraModel() override;

    bool isBeamoraActive() const;
    std::optional<std::string> beamoraRouteName() const;
    const std::shared_ptr<KMCAudioRoutingManager>& audioRoutingManager() const { return m_audioRoutingManager; }
    void startObservingAudioRouteChanges();
    void stopObservingAudioRouteChanges();
    // The token doubles as the flag, so it must be reset whenever the observer is removed.
    bool isObservingAudioRouteChanges() const { return m_observation != nullptr; }
    std::shared_ptr<KPRFGlanceBeamoraModelDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<KPRFGlanceBeamoraModelDelegate> d) { m_delegate = std::move(d); }

private:
    // Weak, so the model does not keep its delegate alive; once the delegate is gone, delegate()
    // returns null and changes go unreported.
    std::weak_ptr<KPRFGlanceBeamoraModelDelegate> m_delegate;
    std::shared_ptr<KMCAudioRoutingManager> m_audioRoutingManager;
    std::shared_ptr<core::NotificationCenter::Token> m_observation;
};
