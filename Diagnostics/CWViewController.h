// Diagnostics/CWViewController.h
#pragma once
#include <Core/Value.h>
#include <Diagnostics/CWHistoryViewController.h>
#include <Diagnostics/CWMainView.h>
#include <Diagnostics/CWScrollView.h>
#include <Diagnostics/Shared/Views/CWContentUnavailableView.h>
#include <Diagnostics/Shared/Engine/DADevice.h>
#include <Diagnostics/Shared/Engine/DADeviceDelegate.h>
#include <Diagnostics/Shared/Views/DADeviceIdentifierView.h>
#include <Zestor/ZUICButton.h>
#include <UI/LayoutConstraint.h>
#include <UI/ViewController.h>
#include <Zestor/ZUICViewController.h>
#include <atomic>
#include <memory>
#include <vector>

class CWAppDelegate;

// Checkwell's one screen and the delegate of the watch's device. It prepares the service toolkit's texts,
// checks free space and starts the session once, then shows every session event: the status text with the
// spinner, the check mark when all tests are complete, the close or done button, the out-of-space, error,
// network and Wi-Fi panels and the identifier area. Device events come on the session's threads; the screen's
// work runs on the main queue.
//
// From top to bottom the scrolling content is: the main view, the identifier area, the close button, 4 points,
// the history button, 1 point. A panel takes the main view's place, from its top constant down to the
// identifier area.
class CWViewController : public ZUICViewController, public DADeviceDelegate {
public:
    static std::shared_ptr<CWViewController> create(std::weak_ptr<CWAppDelegate> appDelegate);
    explicit CWViewController(std::weak_ptr<CWAppDelegate> appDelegate);

    // ---- Session flow
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    static int64_t getFreeSystemSpaceThreshold();
    static int64_t getFreeUserSpaceThreshold();
    bool checkIfFreeSpaceAvailable();
    void updateViewsIfSpaceAvailable();
    void startClientLoop();
    void displayOutOfSpace();
    void hideOutOfSpace();
    void _idle();
    void _progress(const core::Value& progress);
    void setDeviceIdentifierVisible(bool visible);
    void hideEverything();
    void showCloseButtonWithDone(bool done);
    void closeTapped();
    void doneTapped();
    void historyTapped();
    void presentCloseView();

    void deviceDidEnroll(const Device& device) override;
    void deviceDidIdle(const Device& device) override;
    void deviceDidArchive(const Device& device) override;
    void deviceDidUpdateProgress(const Device& device, const core::Value& progress) override;
    void deviceDidUpdateHistory(const Device& device) override;
    void deviceDidShowDeviceIdentifier(const Device& device) override;
    void deviceDidHideDeviceIdentifier(const Device& device) override;
    void deviceDidSetDeviceIdentifier(const Device& device, const std::string& identifier) override;
    void deviceShouldStartFullScreenTestSuiteWithName(const Device& device, const std::optional<std::string>& suiteName,
                                                      std::function<void(bool)> response) override;
    void deviceDidStartTestSuiteWithName(const Device& device, const std::string& name,
                                         const std::string& description) override;
    void deviceDidCompleteTestSuiteWithName(const Device& device, const std::string& name,
                                            const std::string& description) override;
    void deviceDidCancelTestSuite(const Device& device) override;
    void deviceDidShowNetworkRequired(const Device& device) override;
    void deviceDidHideNetworkRequired(const Device& device) override;
    void deviceDidShowWiFiRequiredForTestSuiteWithName(const Device& device,
                                                       const std::optional<std::string>& suiteName) override;
    void deviceDidHideWiFiRequired(const Device& device) override;
    void deviceDidEncounterError(const Device& device, int64_t error) override;

    // ---- Layout and panels
    void setupView();
    void updateViewConstraints() override;
    static bool isDeviceCompact();
    void showContentUnavailableView(const std::shared_ptr<CWContentUnavailableView>& panel,
                                    const std::shared_ptr<ui::LayoutConstraint>& topConstraint,
                                    const std::shared_ptr<ui::LayoutConstraint>& closeButtonConstraint);
    void hideContentUnavailableView(const std::shared_ptr<CWContentUnavailableView>& panel);
    void adjustConstraintsIfLabelWrapsToThreeLines();
    void adjustDeviceIdentifierConstraintsWithMainViewToDeviceIdentifierConstant(double constant);
    void scrollToHistoryButton();

    // ---- Properties
    const std::shared_ptr<CWAppDelegate> appDelegate() const { return m_appDelegate.lock(); }
    const std::shared_ptr<DADevice>& device() const { return m_device; }
    bool clientLoopStarted() const { return m_clientLoopStarted; }
    const CWHistoryViewController::History& history() const { return m_history; }
    // Set once the screen shows its final state ("ALL_TESTS_COMPLETE" or the error panel).
    bool sessionFinished() const { return m_sessionFinished; }
    const std::shared_ptr<CWScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<CWMainView>& mainView() const { return m_mainView; }
    const std::shared_ptr<ZUICButton>& closeButton() const { return m_closeButton; }
    const std::shared_ptr<ZUICButton>& historyButton() const { return m_historyButton; }
    const std::shared_ptr<CWContentUnavailableView>& noFreeSpaceView() const { return m_noFreeSpaceView; }
    const std::shared_ptr<CWContentUnavailableView>& failureView() const { return m_failureView; }
    const std::shared_ptr<CWContentUnavailableView>& networkRequiredView() const { return m_networkRequiredView; }
    const std::shared_ptr<CWContentUnavailableView>& wifiRequiredView() const { return m_wifiRequiredView; }
    const std::shared_ptr<DADeviceIdentifierView>& deviceIdentifierView() const { return m_deviceIdentifierView; }
    const std::shared_ptr<ui::View>& deviceIdentifierContainer() const { return m_deviceIdentifierContainer; }
    using ConstraintPtr = std::shared_ptr<ui::LayoutConstraint>;
    const ConstraintPtr& viewToMainViewConstraint() const { return m_viewToMainView; }
    const ConstraintPtr& mainViewToDeviceIdentifierContainerConstraint() const { return m_mainViewToContainer; }
    const ConstraintPtr& closeButtonToDeviceIdentifierContainerConstraint() const { return m_closeButtonToContainer; }
    const ConstraintPtr& deviceIdentifierContainerHeightConstraint() const { return m_containerHeight; }
    const ConstraintPtr& topConstraintOf(const std::shared_ptr<CWContentUnavailableView>& panel) const;
    const ConstraintPtr& bottomConstraintOf(const std::shared_ptr<CWContentUnavailableView>& panel) const;

private:
    struct PanelSlot {
        std::shared_ptr<CWContentUnavailableView> panel;
        ConstraintPtr top;      // panel top = root top + constant
        ConstraintPtr bottom;   // container top = panel bottom + constant
    };
    std::shared_ptr<CWViewController> self();
    // Queues work for the screen on the main queue, holding the screen weakly.
    void onMain(std::function<void(CWViewController&)> work);
    void setStatusText(const std::string& text);
    void showPanel(PanelSlot& slot, const std::string& title, const std::string& message);
    void keepPanelOnScreen(const std::shared_ptr<CWContentUnavailableView>& panel,
                           const std::shared_ptr<ui::LayoutConstraint>& top);
    PanelSlot* slotOf(const std::shared_ptr<CWContentUnavailableView>& panel);
    const PanelSlot* slotOf(const std::shared_ptr<CWContentUnavailableView>& panel) const;

    std::weak_ptr<CWAppDelegate> m_appDelegate;
    std::shared_ptr<DADevice> m_device;
    bool m_clientLoopStarted = false;
    CWHistoryViewController::History m_history;
    std::atomic<bool> m_sessionFinished{false};

    std::shared_ptr<CWScrollView> m_scrollView;
    std::shared_ptr<CWMainView> m_mainView;
    std::shared_ptr<ZUICButton> m_closeButton;
    std::shared_ptr<ZUICButton> m_historyButton;
    std::shared_ptr<CWContentUnavailableView> m_noFreeSpaceView;
    std::shared_ptr<CWContentUnavailableView> m_failureView;
    std::shared_ptr<CWContentUnavailableView> m_networkRequiredView;
    std::shared_ptr<CWContentUnavailableView> m_wifiRequiredView;
    std::shared_ptr<DADeviceIdentifierView> m_deviceIdentifierView;
    std::shared_ptr<ui::View> m_deviceIdentifierContainer;
    ConstraintPtr m_viewToMainView;
    ConstraintPtr m_mainViewToContainer;
    ConstraintPtr m_closeButtonToContainer;
    ConstraintPtr m_containerHeight;
    std::vector<PanelSlot> m_panels;   // no free space, failure, network, Wi-Fi
    std::vector<ConstraintPtr> m_passConstraints;
};
