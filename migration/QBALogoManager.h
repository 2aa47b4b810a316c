// migration/QBALogoManager.h
#pragma once
#include <Vestan/VSProgressWindow.h>
#include <memory>

// The logo shown above everything while the watch is erased: the platform's progress window without a bar.
class QBALogoManager {
public:
    static std::shared_ptr<QBALogoManager> sharedInstance();
    static void resetSharedInstance();   // test seam

    void showLogo();   // once: a second call while the logo is up makes no second window
    void hideLogo();
    const std::shared_ptr<VSProgressWindow>& logo() const { return m_logo; }

private:
    std::shared_ptr<VSProgressWindow> m_logo;
};
