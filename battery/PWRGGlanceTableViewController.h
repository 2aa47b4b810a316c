// battery/PWRGGlanceTableViewController.h
#pragma once
#include <Core/NotificationCenter.h>
#include <Zestor/ZUICViewController.h>
#include <battery/CellhubAlertViewControllerDelegate.h>
#include <battery/PWRGButtonDelegateProtocol.h>
#include <battery/PWRGConnectedBatteryDevices.h>
#include <memory>
#include <vector>

class CHZUIAccessoryBatteryView;
class PWRGContentView;

// The battery glance's controller: feeds the content view the watch's battery level and state (87 % on battery
// in store demo mode), shows a row for the connected earbuds or other battery accessory (the content view then
// takes layout type 1), turns Done into a dismissal by the alert, and a completed power-reserve slide into the
// power-reserve confirmation and, when confirmed outside store demo mode, the shutdown into power reserve.
// Main thread only; the battery and device-list notifications must be posted there.
class PWRGGlanceTableViewController : public ZUICViewController, public PWRGButtonDelegateProtocol {
public:
    static constexpr float kStoreDemoLevel = 0.87f;

    static std::shared_ptr<PWRGGlanceTableViewController> create();
    ~PWRGGlanceTableViewController() override;

    std::shared_ptr<CellhubAlertViewControllerDelegate> controllerDelegate() const { return m_controllerDelegate.lock(); }
    void setControllerDelegate(std::weak_ptr<CellhubAlertViewControllerDelegate> delegate)
    {
        m_controllerDelegate = std::move(delegate);
    }
    const std::shared_ptr<PWRGContentView>& contentView() const { return m_contentView; }
    uint64_t layoutType() const { return m_layoutType; }
    void setLayoutType(uint64_t layoutType);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // The accessory row: made on first use with the geometry's initial frame.
    const std::shared_ptr<CHZUIAccessoryBatteryView>& accessoryView();
    const std::shared_ptr<ui::View>& separatorView() const { return m_separatorView; }
    const PWRGConnectedBatteryDevices& connectedDevices() const { return m_devices; }
    void updateConnectedDevice();
    bool isBatteryDeviceConnected() const { return m_devices.anyConnected(); }
    void connectedDevicesDidChange(const core::Notification* notification);
    void updateAll();
    void chooseCorrectUIMode();
    uint64_t updateAllCount() const { return m_updateAllCount; }

    void _updateBatteryLevel(const core::Notification* notification);
    void _updateBatteryState(const core::Notification* notification);

    bool respondsToPowerReserveWasPressed() const override { return true; }
    bool respondsToDoneButtonPressed() const override { return true; }
    void powerReserveWasPressed() override;
    void doneButtonPressed() override;

private:
    PWRGConnectedBatteryDevices m_devices;
    std::shared_ptr<ui::View> m_separatorView;
    std::shared_ptr<CHZUIAccessoryBatteryView> m_accessoryView;
    uint64_t m_updateAllCount = 0;
    std::weak_ptr<CellhubAlertViewControllerDelegate> m_controllerDelegate;
    std::shared_ptr<PWRGContentView> m_contentView;
    uint64_t m_layoutType = 0;
    std::vector<std::shared_ptr<core::NotificationCenter::Token>> m_observations;
};
