// battery/Gaugette.h
#pragma once
#include <Core/NotificationCenter.h>
#include <Merrow/MUISAlertProvider.h>
#include <battery/CellhubAlertViewControllerDelegate.h>
#include <memory>

class CellhubAlertViewController;

namespace gaugette {
// Posted by the glance's battery button (the same text as the glance's own constant).
inline constexpr const char* KPRFCellhubLaunchNotification = "KPRFCellhubLaunchNotification";
}

// The battery alert provider the shell loads: each launch notification makes a new battery alert and asks the
// shell's alert host to show it; Done asks the host to take it down again. Main thread only.
class Gaugette : public core::Object, public MUISAlertProvider, public CellhubAlertViewControllerDelegate {
public:
    static std::shared_ptr<Gaugette> create();
    ~Gaugette() override;

    std::shared_ptr<MUISAlertProviderDelegate> alertProviderDelegate() const override { return m_alertProviderDelegate.lock(); }
    void setAlertProviderDelegate(std::weak_ptr<MUISAlertProviderDelegate> delegate) override
    {
        m_alertProviderDelegate = std::move(delegate);
    }

    const std::shared_ptr<CellhubAlertViewController>& cellhubVC() const { return m_cellhubVC; }
    void _cellhubLaunch();
    void dismissAlertController(const std::shared_ptr<MUISAlertViewController>& alertController) override;

private:
    std::shared_ptr<core::NotificationCenter::Token> m_cellhubListener;
    std::weak_ptr<MUISAlertProviderDelegate> m_alertProviderDelegate;
    std::shared_ptr<CellhubAlertViewController> m_cellhubVC;
};
