/*
 * Lets the wearer pick an audio route from a sheet and follows the connection until it succeeds,
 * fails or times out. Route notifications rebuild the rows from the routing manager. A tapped
 * row's route becomes m_currentlySelectingLocalRoute, and that field drives the rest: the next
 * update either finds the route picked and closes the sheet, finds it still connecting, or finds
 * it gone and reports a failure. With no route to offer, the sheet shows a message and a way to
 * the Bluetooth settings.
 */
#include <Core/DispatchQueue.h>
#include <Core/RunLoop.h>
#include <Services/SensitiveURL.h>
#include <Zestor/ZUICActionSheetGroup.h>
#include <Zestor/ZUICAlertSheetController.h>
#include <quicksettings/KPRFActionSheetMessageView.h>
#include <quicksettings/KPRFBeamoraActionController.h>
#include <quicksettings/KPRFResources.h>

namespace {
// The table's texts are files: they fill their one "%@" and are never used as a format.
std::string filled(const std::string& text, const std::string& value)
{
    // Only the first "%@" is replaced, and the inserted value is not searched: "a %@ b %@" with
    // "x" gives "a x b %@". A text without the mark comes back unchanged.
    auto at = text.find("%@");
    return at == std::string::npos ? text : text.substr(0, at) + value + text.substr(at + 2);
}

std::string routeGroupTitle()
{
    return KPRFResources::text("BEAMORA_TITLE", "Beamora");
}
}

KPRFBeamoraActionController::KPRFBeamoraActionController(std::shared_ptr<KMCAudioRoutingManager> manager)
    : m_audioRoutingManager(std::move(manager))
{
}

std::shared_ptr<KPRFBeamoraActionController> KPRFBeamoraActionController::controllerWithAudioRoutingManager(
    std::shared_ptr<KMCAudioRoutingManager> manager)
{
    // Created in two steps, because shared_from_this does not work until the constructor has
    // finished and a shared_ptr owns the object. Code that makes a picker directly would miss its
    // delegate, observers and rows.
    auto picker = std::make_shared<KPRFBeamoraActionController>(std::move(manager));
    picker->_initWithAudioRoutingManager();
    return picker;
}

void KPRFBeamoraActionController::_initWithAudioRoutingManager()
{
    auto self = std::static_pointer_cast<KPRFBeamoraActionController>(shared_from_this());
    std::weak_ptr<KPRFBeamoraActionController> weak = self;
    // The picker is its own sheet's delegate; its delegate methods pass the calls on to
    // m_externalDelegate when one is set. Naming the base class calls its setDelegate even if this
    // class has one of its own.
    ZUICActionSheetController::setDelegate(std::static_pointer_cast<ZUICActionSheetControllerDelegate>(self));
    setGroups({ZUICActionSheetGroup::groupWithActions({}, routeGroupTitle())});
    setCancelHandler([weak] {
        if (auto s = weak.lock())
            s->actionContentControllerCancel();
    });
    auto center = core::NotificationCenter::defaultCenter();
    auto observe = [&](const char* name, void (KPRFBeamoraActionController::*handler)()) {
        // Both the manager filter and the weak pointer matter: the picker hears only its own
        // manager, and the center's closures do not keep it alive.
        m_observations.push_back(center->addObserver(name, m_audioRoutingManager, {}, [weak, handler](const core::Notification&) {
            if (auto s = weak.lock())
                ((*s).*handler)();
        }));
    };
    observe(KMCVirtualAudioRoutesDidChangeNotification, &KPRFBeamoraActionController::_updateItemsForLocalPlaybackSource);
    observe(KMCPairedBluetoothAudioDeviceFailedToConnectNotification, &KPRFBeamoraActionController::_connectionFailed);
    observe(KMCSystemAudioRouteFailedToConnectNotification, &KPRFBeamoraActionController::_connectionFailed);
    // A route change also picks a lone route once the sheet is on screen.
    m_observations.push_back(center->addObserver(KMCVirtualAudioRoutesDidChangeNotification, m_audioRoutingManager, {},
                                                 [weak](const core::Notification&) {
                                                     auto s = weak.lock();
                                                     if (s && s->isViewLoaded())
                                                         s->_pickLoneAvailableLocalRouteIfDesired();
                                                 }));
    _updateItemsForLocalPlaybackSource();
    view()->setBackgroundColor(ui::Color::blackColor());
}

KPRFBeamoraActionController::~KPRFBeamoraActionController()
{
    auto center = core::NotificationCenter::defaultCenter();
    for (auto& token : m_observations)
        center->removeObserver(token);
    // A running timer is held by the main run loop too, so letting go of the pointer alone would
    // not stop it.
    if (m_pickRouteTimer)
        m_pickRouteTimer->invalidate();
}

// Rebuilds the rows from the manager's current routes and, in the same pass, judges the connection
// in progress. If the chosen route is now picked, the choice is cleared, the sheet closes and the
// rows are left as they are. If it is listed but not picked, its row shows as loading. If no
// pickable route equals it, the connection has failed.
void KPRFBeamoraActionController::_updateItemsForLocalPlaybackSource()
{
    ZUICActionSheetGroup::Items items;
    // Starts true only while a route is being chosen, and turns false once that route is found.
    // One that is listed but no longer pickable is skipped below and so counts as lost.
    bool lost = m_currentlySelectingLocalRoute != nullptr;
    for (const auto& route : m_audioRoutingManager->virtualAudioRoutes()) {
        if (!route->isUserPickableRoute())
            continue;
        auto item = std::make_shared<KPRFBeamoraActionItem>(route->name().value_or(""), route);
        // While a choice is pending, its row is the selected one, although the old route may still
        // be playing; otherwise the picked route is.
        bool selected = m_currentlySelectingLocalRoute ? route == m_currentlySelectingLocalRoute : route->isPicked();
        item->setSelected(selected);
        item->setShouldRemainSelected(true);
        // The sheet stays open after a tap, since the connection can still fail; dismiss() closes
        // it on success.
        item->setShouldDismiss(false);
        items.push_back(item);
        if (m_currentlySelectingLocalRoute && route->isEqualToRoute(*m_currentlySelectingLocalRoute)) {
            if (route->isPicked()) {
                m_currentlySelectingLocalRoute.reset();
                item->setLoading(false);
                dismiss();
                return;
            }
            item->setLoading(true);
            lost = false;
        }
    }
    // Comes before setGroups, so the loading marks are cleared on the rows that are still shown.
    if (lost)
        _connectionFailed();
    if (!items.empty()) {
        setGroups({ZUICActionSheetGroup::groupWithActions(items, routeGroupTitle())});
    } else {
        std::weak_ptr<KPRFBeamoraActionController> weak =
            std::static_pointer_cast<KPRFBeamoraActionController>(shared_from_this());
        auto settings = ZUICActionSheetItem::actionWithTitle(
            KPRFResources::text("BEAMORA_OPEN_SETTINGS_TITLE", "Settings"), ZUICActionSheetItem::kStyleDefault,
            [weak] {
                if (auto s = weak.lock())
                    s->openSettingsAction();
            });
        // openSettingsAction closes the sheet itself, because it must open the settings after the
        // sheet has gone.
        settings->setShouldDismiss(false);
        auto message = filled(KPRFResources::text("BEAMORA_NO_LOCAL_ROUTES_MESSAGE",
                                                  "Pair a Bluetooth headset to listen to music on your %@."),
                              KMULocalDeviceLocalizedModelName());
        setGroups({ZUICActionSheetGroup::groupWithActions({settings}, _createMessageHeaderView(message))});
    }
    reloadActions();
}

void KPRFBeamoraActionController::openSettingsAction()
{
    auto presenter = presentingViewController();
    // Opened from a global queue, so the main thread does not wait for it. With a presenter, it
    // runs as the completion of the dismissal; without one, at once.
    auto open = [] {
        core::DispatchQueue::global()->async([] { SensitiveURL::open("settings:root=Bluetooth"); });
    };
    if (presenter)
        presenter->dismissViewController(true, open);
    else
        open();
}

void KPRFBeamoraActionController::actionSheetControllerWillTapActionAtIndexPath(ZUICActionSheetController& controller,
                                                                                const ui::IndexPath& indexPath)
{
    // The settings row is a plain item, so the cast gives nothing for it and its own handler does
    // the work.
    if (auto item = std::dynamic_pointer_cast<KPRFBeamoraActionItem>(actionAtIndexPath(indexPath)))
        _localAudioRouteItemSelected(item);
    if (m_externalDelegate)
        m_externalDelegate->actionSheetControllerWillTapActionAtIndexPath(controller, indexPath);
}

// Starts connecting to the row's route. Three taps start nothing: a row without a route, the route
// already being connected, which keeps its running timeout, and the picked route with nothing
// pending, which just closes the sheet. If another choice is pending, tapping the picked route is
// a real choice and goes on, to switch back to it.
void KPRFBeamoraActionController::_localAudioRouteItemSelected(const std::shared_ptr<KPRFBeamoraActionItem>& item)
{
    const auto& route = item->routeContext();
    if (!route)
        return;
    if (m_currentlySelectingLocalRoute && route->isEqualToRoute(*m_currentlySelectingLocalRoute))
        return;
    if (route->isPicked() && !m_currentlySelectingLocalRoute) {
        dismiss();
        return;
    }
    // Set before the manager is asked to pick, so that a route update caused by the pick already
    // finds the choice.
    m_currentlySelectingLocalRoute = route;
    _updateRouteSelectingIndicatorForActionItem(item);
    m_audioRoutingManager->pickVirtualAudioRoute(route);
    _beginPickRouteTimeout();
}

// Shows the loading mark on the given row and takes it off the others; a null item takes it off
// every row.
void KPRFBeamoraActionController::_updateRouteSelectingIndicatorForActionItem(const std::shared_ptr<ZUICActionSheetItem>& item)
{
    if (!groups().empty())
        for (const auto& action : groups().front()->actions())
            action->setLoading(item && action == item);
    reloadActions();
}

void KPRFBeamoraActionController::_beginPickRouteTimeout()
{
    // Only one timeout runs at a time: choosing B while A is connecting drops A's timer and gives
    // B the full time.
    _cancelPickRouteTimeout();
    std::weak_ptr<KPRFBeamoraActionController> weak =
        std::static_pointer_cast<KPRFBeamoraActionController>(shared_from_this());
    m_pickRouteTimer = core::Timer::create(kPickRouteTimeout, false, [weak](core::Timer&) {
        if (auto s = weak.lock())
            s->_connectionFailed();
    });
    core::RunLoop::main()->addTimer(m_pickRouteTimer);
}

void KPRFBeamoraActionController::_cancelPickRouteTimeout()
{
    if (m_pickRouteTimer)
        m_pickRouteTimer->invalidate();
    m_pickRouteTimer.reset();
}

// Reached from the failure notifications, the timeout and a lost route, and more than one of these
// can report the same attempt. The first report clears the choice, so a later one shows no second
// alert.
void KPRFBeamoraActionController::_connectionFailed()
{
    _updateRouteSelectingIndicatorForActionItem(nullptr);
    _showConnectionFailedMessage();
}

void KPRFBeamoraActionController::_showConnectionFailedMessage()
{
    if (!m_currentlySelectingLocalRoute)
        return;
    const auto& name = m_currentlySelectingLocalRoute->name();
    // A route without a name, or with an empty one, gets the general message, which names this
    // device instead of the route.
    std::string message =
        name && !name->empty()
            ? filled(KPRFResources::text("BEAMORA_LOCAL_DEVICE_CONNECTION_FAILED_MESSAGE",
                                         "Make sure \u201c%@\u201d is turned on and in range."),
                     *name)
            : filled(KPRFResources::text("BEAMORA_GENERIC_CONNECTION_FAILED_MESSAGE",
                                         "%@ can't connect to this Beamora device."),
                     KMULocalDeviceLocalizedModelName());
    // Cleared after the message has used the route's name and before the alert is presented, so a
    // repeated failure returns at the top.
    m_currentlySelectingLocalRoute.reset();
    auto ok = ZUICActionSheetItem::actionWithTitle(
        KPRFResources::text("BEAMORA_CONNECTION_FAILED_DISMISS_BUTTON_TITLE", "OK"), ZUICActionSheetItem::kStyleDefault,
        ZUICActionSheetItem::ActionHandler{});
    auto alert = ZUICAlertSheetController::alertSheetControllerWithActions(
        {ok}, KPRFResources::text("BEAMORA_CONNECTION_FAILED_TITLE", "Connection Failed"), message, 0);
    presentViewController(alert, true);
}

std::shared_ptr<ui::View> KPRFBeamoraActionController::_createMessageHeaderView(const std::string& text)
{
    auto header = std::make_shared<KPRFActionSheetMessageView>();
    header->setMessage(text);
    // Measured at the sheet's width; the height that comes back already includes the message
    // view's padding.
    ui::Size size = header->sizeThatFits({view()->bounds().width(), 0});
    header->setBounds({0, 0, size.width, size.height});
    return header;
}

// Picks the route by itself when it is the only one, if that is wanted and has not been tried yet.
// Every route of the manager counts here, pickable or not: with two routes of which one is
// pickable, nothing is picked.
void KPRFBeamoraActionController::_pickLoneAvailableLocalRouteIfDesired()
{
    if (!m_automaticallySelectsLoneAvailableRoute || m_didAutomaticallyAttemptLocalRoute)
        return;
    auto routes = m_audioRoutingManager->virtualAudioRoutes();
    if (routes.size() != 1 || groups().empty() || groups().front()->actions().empty())
        return;
    auto item = std::dynamic_pointer_cast<KPRFBeamoraActionItem>(groups().front()->actions().front());
    // The first row must hold that same route object. The settings row, or rows built from an
    // older list, stop the attempt.
    if (!item || item->routeContext() != routes.front())
        return;
    item->setSelected(true);
    selectedActionsDidChange();
    // Set before the attempt, so a failed one is not repeated at the next route change. A lone
    // route that is already picked only closes the sheet.
    m_didAutomaticallyAttemptLocalRoute = true;
    _localAudioRouteItemSelected(item);
}

void KPRFBeamoraActionController::actionContentControllerCancel()
{
    // Without this the timeout could still fire and present a failure for a sheet the wearer has
    // cancelled.
    _cancelPickRouteTimeout();
}

void KPRFBeamoraActionController::viewWillAppear(bool animated)
{
    ZUICActionSheetController::viewWillAppear(animated);
    // Routes may have changed while the sheet was away, so the rows are rebuilt on each
    // appearance.
    _updateItemsForLocalPlaybackSource();
}

void KPRFBeamoraActionController::viewDidAppear(bool animated)
{
    ZUICActionSheetController::viewDidAppear(animated);
    // Tried only after the sheet has appeared, because the attempt can end in dismiss(), which
    // closes nothing without a presenting controller.
    _pickLoneAvailableLocalRouteIfDesired();
}

void KPRFBeamoraActionController::dismiss()
{
    _cancelPickRouteTimeout();
    // The dismissal may drop the last other owner of this object, and the call after it still uses
    // *this.
    auto keep = shared_from_this();
    if (auto presenter = presentingViewController()) {
        presenter->dismissViewController(true);
        // The sheet went without an action: whoever listens hears it as from the sheet's own close.
        actionSheetControllerDidDismissWithActionAtIndexPath(*this, std::nullopt);
    }
}

void KPRFBeamoraActionController::actionSheetControllerWillDismissWithActionAtIndexPath(
    ZUICActionSheetController& controller, std::optional<ui::IndexPath> indexPath)
{
    if (m_externalDelegate)
        m_externalDelegate->actionSheetControllerWillDismissWithActionAtIndexPath(controller, indexPath);
    // The rows are refreshed only after the external delegate has heard of the dismissal.
    _updateItemsForLocalPlaybackSource();
}

void KPRFBeamoraActionController::actionSheetControllerDidDismissWithActionAtIndexPath(
    ZUICActionSheetController& controller, std::optional<ui::IndexPath> indexPath)
{
    // Also called directly by dismiss(), so the external delegate hears of a sheet that closed
    // after a successful connection.
    if (m_externalDelegate)
        m_externalDelegate->actionSheetControllerDidDismissWithActionAtIndexPath(controller, indexPath);
}
