// quicksettings/KPRFTheaterModeAlertViewController.h
#pragma once
#include <UI/ViewController.h>
#include <memory>
#include <quicksettings/KPRFTheaterModeProtocols.h>
#include <quicksettings/KPRFTheaterModeViewController.h>

class KPRFGlanceTheaterModeModel;

// The container the glance presents for the theater-mode confirmation: the screen as its child on black.
// Asked to go, it has its presenter dismiss it and then tells its delegate.
class KPRFTheaterModeAlertViewController : public ui::ViewController, public KPRFTheaterModeViewControllerDelegate {
public:
    static std::shared_ptr<KPRFTheaterModeAlertViewController> initWithModel(
        std::shared_ptr<KPRFGlanceTheaterModeModel> model);

    void dismissAlertController(void* sender) override;
    std::shared_ptr<KPRFTheaterModeAlertViewControllerDelegate> controllerDelegate() const
    {
        return m_controllerDelegate.lock();
    }
    void setControllerDelegate(std::weak_ptr<KPRFTheaterModeAlertViewControllerDelegate> d)
    {
        m_controllerDelegate = std::move(d);
    }
    const std::shared_ptr<KPRFTheaterModeViewController>& theaterModeViewController() const { return m_theaterModeVC; }

private:
    std::shared_ptr<KPRFTheaterModeViewController> m_theaterModeVC;
    std::weak_ptr<KPRFTheaterModeAlertViewControllerDelegate> m_controllerDelegate;
};
