/*
 * Connects the watch's battery and the connected accessories to the glance's content view. Battery
 * notifications and the view's appearance callbacks both end in the two battery update methods,
 * which push fresh values into the content view. Device changes pass through
 * updateConnectedDevice, which stops if nothing changed and otherwise leads through updateAll to
 * chooseCorrectUIMode, where the layout type and the accessory row are set together. The content
 * view is made in loadView, and the battery updates use it unchecked, so the view must be loaded
 * before they run.
 */
#include <Merrow/MRLSShutdownForEcoMode.h>
#include <Merrow/MUISPresentPowerReserveConfirmationAlert.h>
#include <UI/Application.h>
#include <UI/Device.h>
#include <Core/Log.h>
#include <Services/CHBatteryDeviceController.h>
#include <WristPreferences/WPLogHandles.h>
#include <Zestor/ZUICDeviceVariant.h>
#include <battery/CHZUIAccessoryBatteryView.h>
#include <battery/PWRGContentView.h>
#include <battery/PWRGGlanceTableViewController.h>

namespace {
const core::Log& glanceLog()
{
    static const core::Log log = WPLogHandleForCategory(2);
    return log;
}

// Where the accessory row and the line above it sit (points).
struct AccessoryGeometry {
    double rowY;
    double rowHeight;
    double separatorY;
};
// The row starts exactly where the line ends: the line is 1.5 points high, so 121 + 1.5 = 122.5 on
// variant 0 and 140 + 1.5 = 141.5 on the others.
AccessoryGeometry accessoryGeometry()
{
    if (zuic_deviceVariant() == 0)
        return {122.5, 47.5, 121};
    return {141.5, 53.5, 140};
}

// Gives the log a text for a part that is not there, such as a single missing earbud.
std::string describe(const std::shared_ptr<CHBatteryDevice>& device)
{
    return device ? device->description() : std::string("(null)");
}
}

std::shared_ptr<PWRGGlanceTableViewController> PWRGGlanceTableViewController::create()
{
    auto controller = std::make_shared<PWRGGlanceTableViewController>();
    // Switched on before the view loads, because loadView already reads the level and state.
    ui::Device::current()->setBatteryMonitoringEnabled(true);
    return controller;
}

PWRGGlanceTableViewController::~PWRGGlanceTableViewController()
{
    auto center = core::NotificationCenter::defaultCenter();
    // The tokens collected in loadView are given back here, so the center keeps no observers for a
    // controller that is gone.
    for (const auto& token : m_observations)
        center->removeObserver(token);
}

void PWRGGlanceTableViewController::loadView()
{
    ZUICViewController::loadView();
    auto me = std::static_pointer_cast<PWRGGlanceTableViewController>(shared_from_this());
    m_contentView = PWRGContentView::create(view()->bounds());
    // A layout type set before the view was loaded has merely been stored; this passes it on.
    m_contentView->setLayoutType(m_layoutType);
    m_contentView->setDelegate(me);

    // The callbacks hold the controller weakly. A strong pointer would let the registrations keep
    // it alive, and the destructor that removes them would not run.
    std::weak_ptr<PWRGGlanceTableViewController> weak = me;
    auto center = core::NotificationCenter::defaultCenter();
    m_observations.push_back(center->addObserver(ui::DeviceBatteryLevelDidChangeNotification, {}, {},
                                                 [weak](const core::Notification& n) {
                                                     if (auto s = weak.lock())
                                                         s->_updateBatteryLevel(&n);
                                                 }));
    m_observations.push_back(center->addObserver(ui::DeviceBatteryStateDidChangeNotification, {}, {},
                                                 [weak](const core::Notification& n) {
                                                     if (auto s = weak.lock())
                                                         s->_updateBatteryState(&n);
                                                 }));
    // Notifications report changes, so the current values are fetched once here. The null argument
    // is fine because the handlers ignore the notification.
    _updateBatteryLevel(nullptr);
    _updateBatteryState(nullptr);
    updateConnectedDevice();
    m_observations.push_back(center->addObserver(CHBatteryDeviceController::connectedDevicesDidChangeNotificationName(), {},
                                                 {}, [weak](const core::Notification& n) {
                                                     if (auto s = weak.lock())
                                                         s->connectedDevicesDidChange(&n);
                                                 }));
    // Needed even after updateConnectedDevice, which returns before choosing a mode when the
    // device set equals the stored one, as with no accessory at the first load.
    chooseCorrectUIMode();
}

void PWRGGlanceTableViewController::viewDidLoad()
{
    ZUICViewController::viewDidLoad();
    view()->addSubview(m_contentView);
}

void PWRGGlanceTableViewController::viewWillAppear(bool animated)
{
    ZUICViewController::viewWillAppear(animated);
    // Reads the devices again on appearance instead of relying on a notification having arrived.
    // The mode is chosen afterwards, so it reflects the devices just stored.
    updateConnectedDevice();
    chooseCorrectUIMode();
    _updateBatteryLevel(nullptr);
    _updateBatteryState(nullptr);
}

void PWRGGlanceTableViewController::viewDidAppear(bool animated)
{
    ZUICViewController::viewDidAppear(animated);
    _updateBatteryLevel(nullptr);
    _updateBatteryState(nullptr);
}

void PWRGGlanceTableViewController::viewDidLayoutSubviews()
{
    ZUICViewController::viewDidLayoutSubviews();
    ui::Rect bounds = view()->bounds();
    m_contentView->setFrame(bounds);
    // This makes the row even when no accessory is connected; it stays out of the view tree until
    // chooseCorrectUIMode adds it. The fitted size replaces the height given at creation.
    auto& row = accessoryView();
    ui::Size size = row->sizeThatFits(bounds.size);
    row->setFrame({0, accessoryGeometry().rowY, size.width, size.height});
}

const std::shared_ptr<CHZUIAccessoryBatteryView>& PWRGGlanceTableViewController::accessoryView()
{
    if (!m_accessoryView) {
        AccessoryGeometry g = accessoryGeometry();
        // viewIfLoaded() keeps this getter from loading the view just to learn its width. Before
        // loading, the width is 0 and the layout pass sets the real frame later.
        double width = viewIfLoaded() ? viewIfLoaded()->bounds().width() : 0;
        m_accessoryView = CHZUIAccessoryBatteryView::create({0, g.rowY, width, g.rowHeight});
    }
    return m_accessoryView;
}

void PWRGGlanceTableViewController::updateConnectedDevice()
{
    static const char* kMethod = "-[PWRGGlanceTableViewController updateConnectedDevice]";
    glanceLog().debug("%s", kMethod);
    auto found = PWRGConnectedBatteryDevices::fromDevices(
        CHBatteryDeviceController::sharedInstance()->connectedDevicesIncludingMissingParts());
    // What would be stored against what is: parts that went away are cleared too.
    if (found.sameObjects(m_devices))
        return;
    m_devices = found;
    if (m_devices.earbudsConnected())
        glanceLog().debug("%s:\n%@\n%@\n%@", kMethod, describe(m_devices.left), describe(m_devices.right),
                          describe(m_devices.casePart));
    else
        glanceLog().debug("%s %@", kMethod, describe(m_devices.other));
    updateAll();
}

void PWRGGlanceTableViewController::connectedDevicesDidChange(const core::Notification*)
{
    updateConnectedDevice();
}

void PWRGGlanceTableViewController::updateAll()
{
    // Counts the updates that a changed device set or a direct caller caused; notifications that
    // bring the same devices do not reach this point.
    ++m_updateAllCount;
    chooseCorrectUIMode();
    glanceLog().debug("%s", "-[PWRGGlanceTableViewController updateAll]");
}

void PWRGGlanceTableViewController::chooseCorrectUIMode()
{
    // With nothing connected, the row and line leave the view tree but are kept for the next
    // connection. The fields are tested directly, since accessoryView() would create a row only to
    // remove it.
    if (!isBatteryDeviceConnected()) {
        setLayoutType(0);
        if (m_accessoryView)
            m_accessoryView->removeFromSuperview();
        if (m_separatorView)
            m_separatorView->removeFromSuperview();
        return;
    }
    setLayoutType(1);
    auto& row = accessoryView();
    row->setIsPowerGlance(true);
    row->setDevices(m_devices.rowDevices(), true);
    auto root = view();
    root->addSubview(row);
    // Made once and added again on later connections. It starts at 0.5 and is 2 points narrower
    // than the view, leaving 1.5 points free on the right.
    if (!m_separatorView) {
        AccessoryGeometry g = accessoryGeometry();
        m_separatorView = ui::View::create({0.5, g.separatorY, root->bounds().width() - 2, 1.5});
        m_separatorView->setBackgroundColor(ui::Color::systemGrayColor());
        m_separatorView->layer()->setOpacity(0.2);
        m_separatorView->layer()->setCornerRadius(1);
    }
    root->addSubview(m_separatorView);
}

void PWRGGlanceTableViewController::setLayoutType(uint64_t layoutType)
{
    // Lets chooseCorrectUIMode run on each appearance without asking for a new layout when the
    // type stays the same.
    if (layoutType == m_layoutType)
        return;
    m_layoutType = layoutType;
    // Before loadView there is no content view yet; the stored type is applied when it is made.
    if (m_contentView)
        m_contentView->setLayoutType(layoutType);
    if (auto loaded = viewIfLoaded())
        loaded->setNeedsLayout();
}

void PWRGGlanceTableViewController::_updateBatteryLevel(const core::Notification*)
{
    // In store demo mode both update methods set level and state together, so whichever runs first
    // or alone, the glance shows 87 % on battery and the real values do not get through.
    if (ui::Application::shared()->isStoreDemoMode()) {
        m_contentView->setBatteryPercentage(kStoreDemoLevel);
        m_contentView->setBatteryState(1);
        return;
    }
    m_contentView->setBatteryPercentage(ui::Device::current()->batteryLevel());
}

void PWRGGlanceTableViewController::_updateBatteryState(const core::Notification*)
{
    if (ui::Application::shared()->isStoreDemoMode()) {
        m_contentView->setBatteryPercentage(kStoreDemoLevel);
        m_contentView->setBatteryState(1);
        return;
    }
    m_contentView->setBatteryState(ui::Device::current()->batteryState());
}

void PWRGGlanceTableViewController::powerReserveWasPressed()
{
    MUISPresentPowerReserveConfirmationAlert([](bool confirmed) {
        // The demo check sits inside the answer, so the alert still appears in a store demo but
        // confirming it does nothing. The callback captures nothing and does not depend on the
        // controller still being there.
        if (!confirmed || ui::Application::shared()->isStoreDemoMode())
            return;
        core::MutableDictionary options;
        options.set(kMRLSEcoModeUserShutdownKey, true);
        MRLSShutdownForEcoMode(options.build());
    });
}

void PWRGGlanceTableViewController::doneButtonPressed()
{
    // The delegate is held weakly; if it is gone, the press has no effect.
    if (auto delegate = controllerDelegate())
        delegate->dismissAlertController(nullptr);
}
