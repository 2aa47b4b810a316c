#include <Merrow/MRLSShutdownForEcoMode.h>
#include <Merrow/MUISPresentPowerReserveConfirmationAlert.h>
#include <UI/Application.h>
#include <UI/Device.h>
#include <battery/PWRGContentView.h>
#include <battery/PWRGGlanceTableViewController.h>

std::shared_ptr<PWRGGlanceTableViewController> PWRGGlanceTableViewController::create()
{
    auto controller = std::make_shared<PWRGGlanceTableViewController>();
    ui::Device::current()->setBatteryMonitoringEnabled(true);
    return controller;
}

PWRGGlanceTableViewController::~PWRGGlanceTableViewController()
{
    auto center = core::NotificationCenter::defaultCenter();
    for (const auto& token : m_observations)
        center->removeObserver(token);
}

void PWRGGlanceTableViewController::loadView()
{
    ZUICViewController::loadView();
    auto me = std::static_pointer_cast<PWRGGlanceTableViewController>(shared_from_this());
    m_contentView = PWRGContentView::create(view()->bounds());
    m_contentView->setLayoutType(m_layoutType);
    m_contentView->setDelegate(me);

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
    _updateBatteryLevel(nullptr);
    _updateBatteryState(nullptr);
}

void PWRGGlanceTableViewController::viewDidLoad()
{
    ZUICViewController::viewDidLoad();
    view()->addSubview(m_contentView);
}

void PWRGGlanceTableViewController::viewWillAppear(bool animated)
{
    ZUICViewController::viewWillAppear(animated);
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
    m_contentView->setFrame(view()->bounds());
}

void PWRGGlanceTableViewController::setLayoutType(uint64_t layoutType)
{
    if (layoutType == m_layoutType)
        return;
    m_layoutType = layoutType;
    if (m_contentView)
        m_contentView->setLayoutType(layoutType);
    if (auto loaded = viewIfLoaded())
        loaded->setNeedsLayout();
}

void PWRGGlanceTableViewController::_updateBatteryLevel(const core::Notification*)
{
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
        if (!confirmed || ui::Application::shared()->isStoreDemoMode())
            return;
        core::MutableDictionary options;
        options.set(kMRLSEcoModeUserShutdownKey, true);
        MRLSShutdownForEcoMode(options.build());
    });
}

void PWRGGlanceTableViewController::doneButtonPressed()
{
    if (auto delegate = controllerDelegate())
        delegate->dismissAlertController(nullptr);
}
