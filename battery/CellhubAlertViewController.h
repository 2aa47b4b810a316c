// battery/CellhubAlertViewController.h
#pragma once
#include <Merrow/MUISAlertViewController.h>
#include <battery/CellhubAlertViewControllerDelegate.h>
#include <memory>

class PWRGGlanceTableViewController;

// The battery alert: a black alert of the shell's alert service "com.tamber.KeloSettings.alert" holding the
// battery glance's controller. Priority, dismissal by buttons or backlight and the background are the base's.
class CellhubAlertViewController : public MUISAlertViewController, public CellhubAlertViewControllerDelegate {
public:
    static constexpr const char* kServiceName = "com.tamber.KeloSettings.alert";

    static std::shared_ptr<CellhubAlertViewController> create();
    CellhubAlertViewController() : MUISAlertViewController(std::string(kServiceName)) {}
    std::string className() const override { return "CellhubAlertViewController"; }

    std::shared_ptr<CellhubAlertViewControllerDelegate> controllerDelegate() const { return m_controllerDelegate.lock(); }
    void setControllerDelegate(std::weak_ptr<CellhubAlertViewControllerDelegate> delegate)
    {
        m_controllerDelegate = std::move(delegate);
    }
    const std::shared_ptr<PWRGGlanceTableViewController>& batteryGlanceViewController() const { return m_batteryGlanceVC; }

    // The argument is not read: the alert reports itself.
    void dismissAlertController(const std::shared_ptr<MUISAlertViewController>& alertController) override;

private:
    std::shared_ptr<PWRGGlanceTableViewController> m_batteryGlanceVC;
    std::weak_ptr<CellhubAlertViewControllerDelegate> m_controllerDelegate;
};
