// migration/TRRootViewController.h
#pragma once
#include <Services/KRDevice.h>
#include <UI/ViewController.h>
#include <atomic>
#include <memory>

class MRLAlertSheetViewController;
class TRAppDelegate;

// The black screen under the migration progress, and the reset flow it starts:
//
//   show: a paired device is active and nothing is presented -> hide the progress -> (hidden) 0.1 s later the
//         reset sheet becomes the window's root at level 4999
//   sheet OK: the logo goes up, then unpairing and erasing begin (an error with the device retries once
//             without it; an error then brings the progress back and takes the logo down)
//   sheet cancel: the progress is shown again; the sheet stays the window's root, and a further long press
//                 hides the progress and slides the same sheet in again
class TRRootViewController : public ui::ViewController {
public:
    static constexpr double kResetAlertDelay = 0.1;
    static constexpr double kResetSheetWindowLevel = 4999.0;
    static constexpr const char* kStringTable = "Transito";

    explicit TRRootViewController(std::weak_ptr<TRAppDelegate> appDelegate = {});

    bool obliterating() const { return m_obliterating.load(); }
    void setObliterating(bool on) { m_obliterating = on; }

    void viewDidLoad() override;
    bool prefersStatusBarHidden() const override { return true; }

    void show();
    void showResetAlert();
    void _reset();
    void _unpairAndObliterate(std::shared_ptr<KRDevice> device);

    std::shared_ptr<MRLAlertSheetViewController> makeResetSheet();

private:
    std::weak_ptr<TRAppDelegate> m_appDelegate;
    std::atomic<bool> m_obliterating{false};
};
