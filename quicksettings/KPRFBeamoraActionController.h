// quicksettings/KPRFBeamoraActionController.h
#pragma once
#include <Core/NotificationCenter.h>
#include <Core/Timer.h>
#include <Services/KMCAudioRoutingManager.h>
#include <Zestor/ZUICActionSheetController.h>
#include <Zestor/ZUICActionSheetControllerDelegate.h>
#include <memory>
#include <quicksettings/KPRFBeamoraActionItem.h>

// The audio route picker: a sheet of the routes the wearer can pick. A tap picks the route (its row spins);
// the sheet closes when the route reports itself picked, and shows "Connection Failed" when picking fails, the
// route goes away or 15 seconds pass. Without a route it offers the Bluetooth settings. Main thread only.
class KPRFBeamoraActionController : public ZUICActionSheetController, public ZUICActionSheetControllerDelegate {
public:
    static constexpr double kPickRouteTimeout = 15;

    static std::shared_ptr<KPRFBeamoraActionController> controllerWithAudioRoutingManager(
        std::shared_ptr<KMCAudioRoutingManager> manager);
    ~KPRFBeamoraActionController() override;

    // The outside delegate (the glance controller); the sheet's own delegate stays the picker.
    void setDelegate(std::weak_ptr<ZUICActionSheetControllerDelegate> delegate) { m_externalDelegate = delegate.lock(); }
    bool automaticallySelectsLoneAvailableRoute() const { return m_automaticallySelectsLoneAvailableRoute; }
    void setAutomaticallySelectsLoneAvailableRoute(bool on) { m_automaticallySelectsLoneAvailableRoute = on; }

    void actionSheetControllerWillTapActionAtIndexPath(ZUICActionSheetController& controller,
                                                       const ui::IndexPath& indexPath) override;
    void actionSheetControllerWillDismissWithActionAtIndexPath(ZUICActionSheetController& controller,
                                                               std::optional<ui::IndexPath> indexPath) override;
    void actionSheetControllerDidDismissWithActionAtIndexPath(ZUICActionSheetController& controller,
                                                              std::optional<ui::IndexPath> indexPath) override;
    void actionContentControllerCancel();
    double cancelButtonLeftInset() const { return 0; }
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void dismiss();
    void selectedActionsDidChange() { reloadActions(); }

    void _updateForCurrentPlaybackSource() { _updateItemsForLocalPlaybackSource(); }
    void _updateItemsForCurrentPlaybackSource() { _updateItemsForLocalPlaybackSource(); }
    void _updateItemsForLocalPlaybackSource();
    void _localAudioRouteItemSelected(const std::shared_ptr<KPRFBeamoraActionItem>& item);
    void _updateRouteSelectingIndicatorForActionItem(const std::shared_ptr<ZUICActionSheetItem>& item);
    void _connectionFailed();
    void _showConnectionFailedMessage();
    std::shared_ptr<ui::View> _createMessageHeaderView(const std::string& text);
    void _beginPickRouteTimeout();
    void _cancelPickRouteTimeout();
    void _pickLoneAvailableLocalRouteIfDesired();

    const std::shared_ptr<KMCVirtualAudioRoute>& currentlySelectingLocalRoute() const
    {
        return m_currentlySelectingLocalRoute;
    }
    bool isPickTimeoutRunning() const { return m_pickRouteTimer != nullptr; }

    explicit KPRFBeamoraActionController(std::shared_ptr<KMCAudioRoutingManager> manager);

private:
    void _initWithAudioRoutingManager();
    void openSettingsAction();

    std::shared_ptr<KMCVirtualAudioRoute> m_currentlySelectingLocalRoute;
    std::shared_ptr<ZUICActionSheetControllerDelegate> m_externalDelegate;
    std::shared_ptr<core::Timer> m_pickRouteTimer;
    bool m_didAutomaticallyAttemptLocalRoute = false;
    std::shared_ptr<KMCAudioRoutingManager> m_audioRoutingManager;
    bool m_automaticallySelectsLoneAvailableRoute = false;
    std::vector<std::shared_ptr<core::NotificationCenter::Token>> m_observations;
};
