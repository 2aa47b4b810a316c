// migration/TRAppDelegate.h
#pragma once
#include <UI/Responder.h>
#include <UI/Window.h>
#include <Zestor/ZUICApplicationDelegate.h>
#include <migration/QBAOrientationController.h>
#include <migration/TRAppDelegateProtocol.h>
#include <migration/TRRootViewController.h>
#include <memory>

class MRLAlertSheetViewController;

// Sets the app up at launch: the orientation, the routing of the hardware keys, the black secure window at
// alert level and the root screen. It keeps the window and, once made, the reset sheet (which replaces the
// root screen as the window's root and is reused by a later long press).
class TRAppDelegate : public ui::Responder, public ZUICApplicationDelegate, public TRAppDelegateProtocol {
public:
    static std::shared_ptr<TRAppDelegate> create() { return std::make_shared<TRAppDelegate>(); }

    bool applicationDidFinishLaunchingWithOptions(ZUICApplication& application, const core::Dictionary& options) override;
    void showUI() override;

    const std::shared_ptr<ui::Window>& window() const { return m_window; }
    const std::shared_ptr<TRRootViewController>& rootViewController() const { return m_rootViewController; }
    const std::shared_ptr<QBAOrientationController>& orientationController() const { return m_orientationController; }
    const std::shared_ptr<MRLAlertSheetViewController>& resetSheet() const { return m_resetSheet; }
    void setResetSheet(std::shared_ptr<MRLAlertSheetViewController> sheet) { m_resetSheet = std::move(sheet); }

private:
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<TRRootViewController> m_rootViewController;
    std::shared_ptr<QBAOrientationController> m_orientationController;
    std::shared_ptr<MRLAlertSheetViewController> m_resetSheet;
};
