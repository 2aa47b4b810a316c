// quicksettings/KPRFTheaterModeViewController.h
#pragma once
#include <UI/ScrollView.h>
#include <Zestor/ZUICViewController.h>
#include <memory>
#include <quicksettings/KPRFTheaterModeContentView.h>
#include <quicksettings/KPRFTheaterModeProtocols.h>

class KPRFGlanceTheaterModeModel;

// The theater-mode confirmation screen: its content in a crown-scrolled view. Confirming turns theater mode on
// and marks the confirmation seen; cancelling (or a press of button 1 or 2) only closes it. It acts once: a
// second tap before its dismissal has ended does nothing.
class KPRFTheaterModeViewController : public ZUICViewController, public KPRFTheaterModeActionButtonDelegateProtocol {
public:
    static std::shared_ptr<KPRFTheaterModeViewController> initWithModel(std::shared_ptr<KPRFGlanceTheaterModeModel> model);
    explicit KPRFTheaterModeViewController(std::shared_ptr<KPRFGlanceTheaterModeModel> model)
        : m_theaterModeModel(std::move(model))
    {
    }

    void viewDidLoad() override;
    bool handleButton(uint32_t button, uint32_t eventType) override;
    void theaterModeConfirmationButtonWasPressed() override;
    void theaterModeDoneButtonPressed() override;

    std::shared_ptr<KPRFTheaterModeViewControllerDelegate> controllerDelegate() const { return m_controllerDelegate.lock(); }
    void setControllerDelegate(std::weak_ptr<KPRFTheaterModeViewControllerDelegate> d) { m_controllerDelegate = std::move(d); }
    const std::shared_ptr<KPRFTheaterModeContentView>& contentView() const { return m_contentView; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return m_scrollView; }

private:
    void dismiss();

    std::shared_ptr<KPRFGlanceTheaterModeModel> m_theaterModeModel;
    std::shared_ptr<ui::ScrollView> m_scrollView;
    std::weak_ptr<KPRFTheaterModeViewControllerDelegate> m_controllerDelegate;
    std::shared_ptr<KPRFTheaterModeContentView> m_contentView;
    bool m_acted = false;
};
