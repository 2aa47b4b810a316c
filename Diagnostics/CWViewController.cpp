// Diagnostics/CWViewController.cpp
#include <Core/Date.h>
#include <Core/DispatchQueue.h>
#include <Core/Semaphore.h>
#include <Diagnostics/CWAppDelegate.h>
#include <Diagnostics/CWFreeSpace.h>
#include <Diagnostics/CWLayoutConstants.h>
#include <Diagnostics/CWViewController.h>
#include <Diagnostics/Shared/Views/CWDeviceVariant.h>
#include <Diagnostics/Shared/Engine/DADeviceContext.h>
#include <Diagnostics/Shared/Engine/DADeviceManager.h>
#include <Diagnostics/Shared/Engine/DALocalization.h>
#include <Hardware/DeviceAnswers.h>
#include <TST/TSTLocalization.h>
#include <UI/Application.h>
#include <UI/NavigationController.h>
#include <Zestor/ZUICAlertSheetController.h>
#include <Zestor/ZUICButton.h>
#include <Zestor/ZUICCrownInput.h>
#include <cmath>

namespace {

// Drives the main screen of a diagnostics session: it prepares the localized strings, checks free
// space, starts the first device and turns the device's events into status text, spinner, check
// mark or panels. Events may arrive on other threads, so `onMain` queues screen changes on the
// main queue. `m_sessionFinished`, set by the archive and error events, keeps a late idle from
// replacing the final screen. Vertical positions hang on constraints made once in
// `updateViewConstraints`; later methods move things by changing their constants. `setupView` has
// to run before anything that touches the views.
constexpr double kSuiteStartPause = 1;
constexpr double kSuiteCompletePause = 2;
constexpr double kLongMessageHeight = 29;
constexpr int kPanelMessageLines = 3;   // as the panel makes its message label

const CWLayoutConstants& layout()
{
    return CWLayoutConstants::forVariant(CWViewController::isDeviceCompact());
}

// Holds the calling thread for `seconds` of the runtime clock (virtual time in tests).
void holdCallingThread(double seconds)
{
    // Nobody signals this semaphore, so the wait ends only when the deadline passes.
    core::Semaphore never;
    never.wait(core::Deadline::after(seconds));
}

}

std::shared_ptr<CWViewController> CWViewController::create(std::weak_ptr<CWAppDelegate> appDelegate)
{
    return std::make_shared<CWViewController>(std::move(appDelegate));
}

CWViewController::CWViewController(std::weak_ptr<CWAppDelegate> appDelegate)
    : m_appDelegate(std::move(appDelegate))
    , m_history(std::make_shared<std::vector<core::Dictionary>>())
{
}

std::shared_ptr<CWViewController> CWViewController::self()
{
    // Needs the screen to be owned by a `shared_ptr`, as `create` makes it. In the constructor
    // there is no owner yet, so this can't be used there.
    return std::static_pointer_cast<CWViewController>(shared_from_this());
}

// Queues `work` even when the caller is already on the main thread, so it runs after the current
// block. A call made inside another `onMain` block, such as `showCloseButtonWithDone`, therefore
// takes effect a turn later. If the screen is gone by then, the work is dropped.
void CWViewController::onMain(std::function<void(CWViewController&)> work)
{
    std::weak_ptr<CWViewController> weak = self();
    core::DispatchQueue::main()->async([weak, work = std::move(work)] {
        if (auto screen = weak.lock())
            work(*screen);
    });
}

bool CWViewController::isDeviceCompact()
{
    return CWDeviceVariant::isDeviceCompact();
}

// ================================================================================================================
// Session flow

void CWViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // The views come first, since `_idle` writes to the status label and the spinner.
    setupView();
    _idle();
    std::weak_ptr<CWViewController> weak = self();
    // The strings are prepared off the main thread, so the waiting screen can show meanwhile. The
    // completion ignores its flag: the space check follows either way.
    core::DispatchQueue::global()->async([weak] {
        TSTLocalization::prepareLocalizedStringsWithCompletionHandler([weak](bool) {
            if (auto screen = weak.lock())
                screen->updateViewsIfSpaceAvailable();
        });
    });
}

void CWViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    if (m_scrollView)
        m_scrollView->flashCrownScrollIndicator();
}

int64_t CWViewController::getFreeSystemSpaceThreshold()
{
    return CWFreeSpace::getFreeSystemSpaceThreshold();
}

int64_t CWViewController::getFreeUserSpaceThreshold()
{
    return CWFreeSpace::getFreeUserSpaceThreshold();
}

bool CWViewController::checkIfFreeSpaceAvailable()
{
    return CWFreeSpace::checkIfFreeSpaceAvailable();
}

void CWViewController::updateViewsIfSpaceAvailable()
{
    // This runs on the thread of the localization completion, so hiding and showing the panel both
    // go through `onMain`.
    if (checkIfFreeSpaceAvailable()) {
        hideOutOfSpace();
        startClientLoop();
    } else {
        displayOutOfSpace();
    }
}

void CWViewController::startClientLoop()
{
    // The localization completion comes on a background thread; the flag is only ever set here, once.
    static std::mutex startMutex;
    // The lock covers both the check and the start, so two completions at the same time can't
    // start the device twice. The mutex is shared by all screen objects, while the flag belongs to
    // one.
    std::lock_guard lock(startMutex);
    if (m_clientLoopStarted)
        return;
    m_clientLoopStarted = true;
    auto devices = DADeviceManager::sharedInstance()->devices();
    if (devices.empty())
        return;
    m_device = devices.front();
    // Delegate and presenting controller are set before `start`, so they are in place when the
    // first events come.
    m_device->setDelegate(std::static_pointer_cast<DADeviceDelegate>(self()));
    if (auto navigation = navigationController())
        m_device->setPresentingViewController(
            std::static_pointer_cast<ui::ViewController>(navigation->shared_from_this()));
    m_device->start();
}

void CWViewController::displayOutOfSpace()
{
    onMain([](CWViewController& screen) {
        screen.showCloseButtonWithDone(false);
        // The size in the message is the user space threshold, not the space that is free now.
        const auto size = CWFreeSpace::fileSizeText(double(getFreeUserSpaceThreshold()));
        screen.showPanel(screen.m_panels[0], DALocalizedString("CANNOT_START_DIAGNOSTICS"),
                         DALocalizedFormat("OUT_OF_SPACE_WATCH", size));
    });
}

void CWViewController::hideOutOfSpace()
{
    hideContentUnavailableView(m_noFreeSpaceView);
}

void CWViewController::setStatusText(const std::string& text)
{
    // The text goes in first, because the adjustment reads the label's height to choose the
    // layout.
    m_mainView->statusLabel()->setText(text);
    adjustConstraintsIfLabelWrapsToThreeLines();
}

void CWViewController::_idle()
{
    // Once the session has ended its final screen stays: a late idle or cancel does not bring back waiting.
    if (m_sessionFinished)
        return;
    // Hiding all three parts first makes sure that no check mark stays on beside the spinner.
    hideEverything();
    showCloseButtonWithDone(false);
    setStatusText(DALocalizedString("WAITING_FOR_TESTS"));
    m_mainView->statusLabel()->setHidden(false);
    // A suite with progress leaves the ring determinate: waiting spins again.
    auto spinner = m_mainView->progressActivityView();
    spinner->setPercentComplete(-1);
    spinner->setAnimating(true);
    spinner->setHidden(false);
}

void CWViewController::_progress(const core::Value& progress)
{
    auto spinner = m_mainView->progressActivityView();
    // The fraction is cut off, not rounded: 42.9 gives 42. A negative value such as -1 makes the
    // ring indeterminate, and the check below then sets it turning.
    spinner->setPercentComplete(static_cast<int>(std::trunc(progress.doubleValue())));
    if (progress.integerValue() < 0)
        spinner->setAnimating(true);
}

void CWViewController::setDeviceIdentifierVisible(bool visible)
{
    onMain([visible](CWViewController& screen) {
        // The hidden flag has to change first, since the adjustment reads it to choose between a
        // closed and an open identifier area.
        screen.m_deviceIdentifierView->setHidden(!visible);
        screen.adjustConstraintsIfLabelWrapsToThreeLines();
    });
}

void CWViewController::hideEverything()
{
    m_mainView->progressActivityView()->setHidden(true);
    m_mainView->statusLabel()->setHidden(true);
    m_mainView->checkAnimationView()->setHidden(true);
}

void CWViewController::showCloseButtonWithDone(bool done)
{
    onMain([done](CWViewController& screen) {
        auto& button = *screen.m_closeButton;
        button.setTitle(DALocalizedString(done ? "DONE" : "CLOSE"), ui::ControlState::Normal);
        // Without this, the button would keep its earlier action, and a tap on Done would also
        // open the exit sheet.
        button.removeAllTargets();
        std::weak_ptr<CWViewController> weak = screen.self();
        // The button belongs to the screen, so its action holds the screen weakly; a strong
        // pointer would keep both alive.
        button.addTarget(weak, [weak, done](ui::Control&) {
            if (auto s = weak.lock())
                done ? s->doneTapped() : s->closeTapped();
        }, ui::ControlEvent::TouchUpInside);
    });
}

void CWViewController::closeTapped()
{
    presentCloseView();
}

void CWViewController::doneTapped()
{
    if (auto app = appDelegate())
        app->exitApplication();
}

void CWViewController::historyTapped()
{
    auto historyScreen = CWHistoryViewController::create();
    // Passes the shared pointer itself, not a copy of the entries.
    historyScreen->setHistory(m_history);
    if (auto navigation = navigationController())
        navigation->pushViewController(historyScreen, true);
}

void CWViewController::presentCloseView()
{
    onMain([](CWViewController& screen) {
        std::weak_ptr<CWAppDelegate> app = screen.m_appDelegate;
        // The close action needs the sheet in order to dismiss it, but the sheet is built from the
        // action. So the action gets an empty holder, which is filled once the sheet exists. The
        // pointer inside is weak, because a strong one would close an ownership circle from sheet
        // to action and back.
        auto holder = std::make_shared<std::weak_ptr<ZUICAlertSheetController>>();
        auto close = ZUICActionSheetItem::actionWithTitle(DALocalizedString("CLOSE"), 0, [holder, app] {
            // Dismiss first; the app exits once the sheet is gone.
            auto exit = [app] {
                if (auto a = app.lock())
                    a->exitApplication();
            };
            // With no sheet left there is nothing to dismiss, and the app exits at once.
            if (auto sheet = holder->lock())
                sheet->dismissViewController(true, exit);
            else
                exit();
        });
        auto sheet = ZUICAlertSheetController::alertSheetControllerWithActions(
            {close}, std::nullopt, DALocalizedString("EXIT_DIAGNOSTICS_SESSION_BODY"), 0);
        *holder = sheet;
        screen.presentViewController(sheet, true);
    });
}

// ---- Device events

void CWViewController::deviceDidEnroll(const Device&) {}

void CWViewController::deviceDidIdle(const Device&)
{
    onMain([](CWViewController& screen) { screen._idle(); });
}

void CWViewController::deviceShouldStartFullScreenTestSuiteWithName(const Device&, const std::optional<std::string>&,
                                                                    std::function<void(bool)> response)
{
    // Each suite may take the full screen, whatever its name.
    if (response)
        response(true);
}

void CWViewController::deviceDidStartTestSuiteWithName(const Device&, const std::string& name,
                                                       const std::string& description)
{
    // Taken when the event arrives, so a busy main queue doesn't shift the time in the history.
    const auto started = core::Date::now();
    onMain([name, description, started](CWViewController& screen) {
        auto spinner = screen.m_mainView->progressActivityView();
        spinner->setPercentComplete(-1);   // a new suite starts spinning, whatever the last one showed
        spinner->setHidden(false);
        screen.setStatusText(description);
        screen.m_mainView->statusLabel()->setHidden(false);
        // A suite is listed when it starts: a cancelled one stays in the history, and one that
        // runs twice appears twice.
        screen.m_history->push_back(core::Dictionary{{"suiteName", name}, {"time", started}});
    });
    // Holds the thread that delivers the event for 1 second, while the main queue shows the
    // description. If that were the main thread, the block just queued would have to wait too.
    holdCallingThread(kSuiteStartPause);
}

void CWViewController::deviceDidCompleteTestSuiteWithName(const Device& device, const std::string&,
                                                          const std::string& description)
{
    // The session's end may overtake this event on the way to the main queue: once the final screen shows,
    // neither the suite's text nor the idle after its pause replaces it.
    onMain([description](CWViewController& screen) {
        if (screen.m_sessionFinished)
            return;
        screen.setStatusText(description);
        screen.m_mainView->statusLabel()->setHidden(false);
        screen.m_mainView->progressActivityView()->setHidden(false);
    });
    // The idle is queued only after these 2 seconds, so the completion text stays up that long
    // unless another event replaces it.
    holdCallingThread(kSuiteCompletePause);
    // The session may have ended during the pause: its final screen stays (`_idle` leaves it).
    deviceDidIdle(device);
}

void CWViewController::deviceDidCancelTestSuite(const Device& device)
{
    deviceDidIdle(device);
}

void CWViewController::deviceDidUpdateProgress(const Device&, const core::Value& progress)
{
    onMain([progress](CWViewController& screen) { screen._progress(progress); });
}

void CWViewController::deviceDidArchive(const Device&)
{
    onMain([](CWViewController& screen) {
        // Set before the rest of the block, so that an idle queued behind it finds the flag and
        // returns.
        screen.m_sessionFinished = true;
        screen.hideEverything();
        screen.showCloseButtonWithDone(true);
        screen.setStatusText(DALocalizedString("ALL_TESTS_COMPLETE"));
        screen.m_mainView->statusLabel()->setHidden(false);
        auto check = screen.m_mainView->checkAnimationView();
        check->setHidden(false);
        std::weak_ptr<CWViewController> weak = screen.self();
        // The callback's flag is ignored: the history button is scrolled into view whatever its
        // value. The check view belongs to the screen, hence the weak pointer.
        check->playCheckAnimationWithCompletion([weak](bool) {
            if (auto s = weak.lock())
                s->scrollToHistoryButton();
        });
        if (auto app = screen.appDelegate())
            app->disablePreventTaskSuspendAssertion();
    });
}

void CWViewController::deviceDidEncounterError(const Device&, int64_t error)
{
    onMain([error](CWViewController& screen) {
        screen.m_sessionFinished = true;
        screen.hideEverything();
        screen.showCloseButtonWithDone(true);
        // Error 0 has its own message; all other codes share the general one.
        screen.showPanel(screen.m_panels[1], DALocalizedString("DIAGNOSTICS_ERROR"),
                         DALocalizedString(error == 0 ? "COULD_NOT_PROFILE" : "TESTING_FINAL_ERROR"));
        if (auto app = screen.appDelegate())
            app->disablePreventTaskSuspendAssertion();
    });
}

void CWViewController::deviceDidShowDeviceIdentifier(const Device&)
{
    setDeviceIdentifierVisible(true);
}

void CWViewController::deviceDidHideDeviceIdentifier(const Device&)
{
    setDeviceIdentifierVisible(false);
}

void CWViewController::deviceDidSetDeviceIdentifier(const Device&, const std::string& identifier)
{
    m_deviceIdentifierView->setDeviceIdentifier(identifier);
}

void CWViewController::deviceDidUpdateHistory(const Device&) {}

void CWViewController::deviceDidShowNetworkRequired(const Device&)
{
    onMain([](CWViewController& screen) {
        screen.showCloseButtonWithDone(false);
        screen.showPanel(screen.m_panels[2], DALocalizedString("NETWORK_UNAVAILABLE"),
                         DALocalizedString("CONNECT_TO_NETWORK_ON_PHONE"));
    });
}

void CWViewController::deviceDidHideNetworkRequired(const Device&)
{
    hideContentUnavailableView(m_networkRequiredView);
}

void CWViewController::deviceDidShowWiFiRequiredForTestSuiteWithName(const Device&, const std::optional<std::string>&)
{
    onMain([](CWViewController& screen) {
        screen.showCloseButtonWithDone(false);
        // Chooses between the WLAN and the Wi-Fi wording of the message; the title is the same as
        // for a missing network.
        const bool wlan = hw::QDGetBoolAnswer("wapi", false);
        screen.showPanel(screen.m_panels[3], DALocalizedString("NETWORK_UNAVAILABLE"),
                         DALocalizedString(wlan ? "CONNECT_TO_WLAN_ON_PHONE" : "CONNECT_TO_WIFI_ON_PHONE"));
    });
}

void CWViewController::deviceDidHideWiFiRequired(const Device&)
{
    hideContentUnavailableView(m_wifiRequiredView);
}

void CWViewController::showPanel(PanelSlot& slot, const std::string& title, const std::string& message)
{
    // Title and message go in before the panel is shown, because the placement depends on the
    // message's height. The slot's constraints may still be null here;
    // `showContentUnavailableView` looks them up again after a layout pass.
    slot.panel->setTitle(title);
    slot.panel->setMessage(message);
    showContentUnavailableView(slot.panel, slot.top, slot.bottom);
    if (auto app = appDelegate())
        app->renewBacklightAssertion();
}

// ================================================================================================================
// Layout and panels

void CWViewController::setupView()
{
    // This first view lends its frame to the scroll view, which then takes its place through
    // `setView`.
    auto current = view();
    current->setBackgroundColor(ui::Color::blackColor());
    setTitle(DALocalizedString("DIAGNOSTICS"));

    m_scrollView = std::make_shared<CWScrollView>(current->frame());
    m_scrollView->setBackgroundColor(ui::Color::blackColor());
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    zuic_setCrownInputScrollDirection(*m_scrollView, 2);
    m_scrollView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    setView(m_scrollView);

    m_mainView = CWMainView::create();
    m_mainView->setBackgroundColor(ui::Color::blackColor());

    std::weak_ptr<CWViewController> weak = self();
    // Makes a button whose action calls the given method, as long as the screen still exists. For
    // the close button this is only the first action: `showCloseButtonWithDone` replaces it.
    auto makeButton = [&](const char* key, void (CWViewController::*action)()) {
        auto button = ZUICButton::buttonWithType(ZUICButton::kTypePlatter);
        button->setOpaque(false);
        button->setTitle(DALocalizedString(key), ui::ControlState::Normal);
        button->addTarget(weak, [weak, action](ui::Control&) {
            if (auto s = weak.lock())
                ((*s).*action)();
        }, ui::ControlEvent::TouchUpInside);
        return button;
    };
    m_closeButton = makeButton("CLOSE", &CWViewController::closeTapped);
    m_historyButton = makeButton("HISTORY", &CWViewController::historyTapped);

    m_noFreeSpaceView = CWContentUnavailableView::create({}, std::nullopt);
    m_failureView = CWContentUnavailableView::create({}, std::nullopt);
    m_networkRequiredView = CWContentUnavailableView::create({}, std::nullopt);
    m_wifiRequiredView = CWContentUnavailableView::create({}, std::nullopt);
    // The order matters: the event methods pick a panel by index, 0 for missing space, 1 for
    // errors, 2 for the network and 3 for Wi-Fi. The named members point to the same panels and
    // are used for hiding them. The constraint pointers stay null until `updateViewConstraints`
    // fills them.
    m_panels = {{m_noFreeSpaceView, {}, {}}, {m_failureView, {}, {}}, {m_networkRequiredView, {}, {}},
                {m_wifiRequiredView, {}, {}}};
    for (auto& slot : m_panels)
        slot.panel->setHidden(true);

    // Stays empty when the device context has no components; the identifier view is then made
    // without a serial number.
    std::optional<std::string> serialNumber;
    if (auto components = DADeviceContext::standard().components)
        serialNumber = components->serialNumber();
    m_deviceIdentifierView = DADeviceIdentifierView::create({}, serialNumber, DALocalizedString("SERIAL"));
    m_deviceIdentifierView->setHidden(true);
    // The container stays in the layout even while the identifier inside is hidden. Its height
    // then goes to 0, and the close button still has an edge to hang on.
    m_deviceIdentifierContainer = ui::View::create();
    m_deviceIdentifierContainer->addSubview(m_deviceIdentifierView);

    m_scrollView->setNeedsUpdateConstraints();
    // With the mask translation off, the constraints from `updateViewConstraints` alone place
    // these views. Left on, it would add constraints made from their frames, which clash with
    // those.
    for (const std::shared_ptr<ui::View>& subview :
         {std::shared_ptr<ui::View>(m_mainView), std::shared_ptr<ui::View>(m_closeButton),
          std::shared_ptr<ui::View>(m_historyButton), m_deviceIdentifierContainer,
          std::shared_ptr<ui::View>(m_networkRequiredView), std::shared_ptr<ui::View>(m_wifiRequiredView),
          std::shared_ptr<ui::View>(m_noFreeSpaceView), std::shared_ptr<ui::View>(m_failureView)}) {
        subview->setTranslatesAutoresizingMaskIntoConstraints(false);
        m_scrollView->addSubview(subview);
    }
    // Done apart from the loop, as this view's parent is the container and not the scroll view.
    m_deviceIdentifierView->setTranslatesAutoresizingMaskIntoConstraints(false);

    auto label = m_mainView->statusLabel();
    // A new status text renews the backlight assertion, just as `showPanel` does for a panel.
    label->onTextChange = [weak] {
        if (auto s = weak.lock())
            if (auto app = s->appDelegate())
                app->renewBacklightAssertion();
    };
}

// Sets up two kinds of constraints. Those in `m_passConstraints` are rebuilt in each pass, since
// the button widths depend on the scroll view's current width. The movable ones are made once and
// kept, because the status text, the identifier and the panels change their constants between
// passes; making them anew would lose those positions.
void CWViewController::updateViewConstraints()
{
    ui::ViewController::updateViewConstraints();
    // A pass before `setupView` has nothing to place.
    if (!m_scrollView)
        return;
    const auto& c = layout();
    auto& root = *m_scrollView;
    auto& close = *m_closeButton;
    auto& history = *m_historyButton;
    auto& container = *m_deviceIdentifierContainer;
    auto& identifier = *m_deviceIdentifierView;
    auto& main = *m_mainView;
    const double rootWidth = root.frame().width();

    // The old set has to go first, or its button widths would stay in force beside the new ones.
    ui::LayoutConstraint::deactivateConstraints(m_passConstraints);
    // The main view's side edges are tied to the root's, which makes the content as wide as the
    // main view: 136 on compact. On a screen 162 wide, `CWScrollView` then centres it with insets
    // of (162 - 136) / 2 = 13. The buttons leave 1 free at each side of the screen. Downwards the
    // chain runs from the main view over the identifier container to the close button, then a gap
    // of 4, the history button and a last 1 at the end of the content.
    m_passConstraints = {
        close.widthAnchor().constraintEqualToConstant(rootWidth - 2),
        close.heightAnchor().constraintEqualToConstant(c.buttonHeight),
        close.centerXAnchor().constraintEqualToAnchor(root.centerXAnchor()),
        history.widthAnchor().constraintEqualToConstant(rootWidth - 2),
        history.heightAnchor().constraintEqualToConstant(c.buttonHeight),
        history.centerXAnchor().constraintEqualToAnchor(root.centerXAnchor()),
        root.bottomAnchor().constraintEqualToAnchor(history.bottomAnchor(), 1),
        history.topAnchor().constraintEqualToAnchor(close.bottomAnchor(), 4),
        identifier.widthAnchor().constraintEqualToAnchor(container.widthAnchor()),
        identifier.centerXAnchor().constraintEqualToAnchor(container.centerXAnchor()),
        identifier.centerYAnchor().constraintEqualToAnchor(container.centerYAnchor()),
        container.widthAnchor().constraintEqualToAnchor(root.widthAnchor()),
        container.centerXAnchor().constraintEqualToAnchor(root.centerXAnchor()),
        main.widthAnchor().constraintEqualToConstant(c.contentWidth),
        main.centerXAnchor().constraintEqualToAnchor(root.centerXAnchor()),
        main.leadingAnchor().constraintEqualToAnchor(root.leadingAnchor()),
        main.trailingAnchor().constraintEqualToAnchor(root.trailingAnchor()),
    };
    if (!m_closeButtonToContainer) {
        m_closeButtonToContainer = container.bottomAnchor().constraintEqualToAnchor(close.topAnchor(), 0);
        m_closeButtonToContainer->setActive(true);
    }
    if (!m_mainViewToContainer) {
        // Measured from the first baseline of the status text, so its second and third lines lie
        // within this distance.
        m_mainViewToContainer = container.topAnchor().constraintEqualToAnchor(main.bottomAnchor(), c.mainViewTop);
        m_mainViewToContainer->setActive(true);
    }
    if (!m_containerHeight) {
        // Closed to begin with, as the identifier starts hidden.
        m_containerHeight = container.heightAnchor().constraintEqualToConstant(0);
        m_containerHeight->setActive(true);
    }
    if (!m_viewToMainView) {
        m_viewToMainView = main.topAnchor().constraintEqualToAnchor(root.topAnchor(), c.mainViewTop);
        m_viewToMainView->setActive(true);
    }
    for (auto& slot : m_panels) {
        auto& panel = *slot.panel;
        m_passConstraints.push_back(panel.widthAnchor().constraintEqualToConstant(c.contentWidth));
        m_passConstraints.push_back(panel.centerXAnchor().constraintEqualToAnchor(root.centerXAnchor()));
        if (!slot.top) {
            slot.top = panel.topAnchor().constraintEqualToAnchor(root.topAnchor(), 0);
            slot.top->setActive(true);
        }
        if (!slot.bottom) {
            // The container's top is tied to the bottom of each panel, hidden ones included, as
            // well as to the main view.
            slot.bottom = container.topAnchor().constraintEqualToAnchor(panel.bottomAnchor(), 0);
            slot.bottom->setActive(true);
        }
    }
    ui::LayoutConstraint::activateConstraints(m_passConstraints);
}

CWViewController::PanelSlot* CWViewController::slotOf(const std::shared_ptr<CWContentUnavailableView>& panel)
{
    // Compares pointers, not contents; a panel that has no slot gives null.
    for (auto& slot : m_panels)
        if (slot.panel == panel)
            return &slot;
    return nullptr;
}

const CWViewController::PanelSlot* CWViewController::slotOf(const std::shared_ptr<CWContentUnavailableView>& panel) const
{
    for (const auto& slot : m_panels)
        if (slot.panel == panel)
            return &slot;
    return nullptr;
}

const CWViewController::ConstraintPtr& CWViewController::topConstraintOf(
    const std::shared_ptr<CWContentUnavailableView>& panel) const
{
    // The method returns a reference, so an unknown panel needs a null pointer that outlives the
    // call. For a known panel the reference is to the slot's own pointer and so also shows a
    // constraint made later.
    static const ConstraintPtr none;
    auto slot = slotOf(panel);
    return slot ? slot->top : none;
}

const CWViewController::ConstraintPtr& CWViewController::bottomConstraintOf(
    const std::shared_ptr<CWContentUnavailableView>& panel) const
{
    // Serves unknown panels in the same way as the one in `topConstraintOf`.
    static const ConstraintPtr none;
    auto slot = slotOf(panel);
    return slot ? slot->bottom : none;
}

// Shows `panel` in place of the main view. The message's height decides the position: above 29 the
// top is calculated from the heights on the screen, otherwise the panel moves up by the status
// bar's height. `keepPanelOnScreen` then corrects what this leaves out of sight, and the panel
// becomes visible last, when it is in place.
void CWViewController::showContentUnavailableView(const std::shared_ptr<CWContentUnavailableView>& panel,
                                                  const std::shared_ptr<ui::LayoutConstraint>& top,
                                                  const std::shared_ptr<ui::LayoutConstraint>& bottom)
{
    if (!panel)
        return;
    // Hidden, the main view still takes part in the layout, so the identifier area and the buttons
    // keep their places.
    m_mainView->setHidden(true);
    // The heights read below need a finished layout. This pass may also be the one that creates
    // the slot's constraints.
    m_scrollView->layoutIfNeeded();
    // The panel's constraints may not exist before the first constraint pass.
    auto topConstraint = top ? top : topConstraintOf(panel);
    auto bottomConstraint = bottom ? bottom : bottomConstraintOf(panel);
    const auto& c = layout();
    const double statusBar = ui::Application::shared()->statusBarHeight();
    // This is 0 while the identifier is hidden, and also before the first constraint pass.
    const double identifierHeight = m_containerHeight ? m_containerHeight->constant() : 0;
    const double h = panel->messageLabelHeight();
    if (bottomConstraint)
        bottomConstraint->setConstant(0);
    if (h > kLongMessageHeight) {
        const double x = panel->messageLabelOffsetFromBottom() + statusBar + m_closeButton->frame().height() +
                         panel->bounds().height() + 1;
        // On compact, x = 150, a scroll view 170 high and no identifier give a top of (150 + 0 -
        // 32.75 - 170) / 2 = -26.375. An open identifier area of 45 gives -3.875: because of the
        // halving, the panel moves down by half the added height.
        const double r = m_scrollView->bounds().height();
        if (topConstraint)
            topConstraint->setConstant((x + identifierHeight - c.panelCentringAllowance - r) / 2);
        if (identifierHeight > 0)
            panel->shrinkHeight(c.longMessageShrink);
    } else {
        // A status bar of 20 puts the top at -20, whatever the identifier's height.
        if (topConstraint)
            topConstraint->setConstant(-statusBar);
        if (identifierHeight > 0)
            panel->shrinkHeight(c.shortMessageShrink);
    }
    // Comes after the constants are set, since it measures the result and corrects it.
    keepPanelOnScreen(panel, topConstraint);
    panel->setHidden(false);
}

// The placement above can lift a long message's panel so far that its title leaves the screen, or leave its
// message under the close button when the identifier area is open. The panel's title and message are kept
// between the screen's top and the button: the panel moves down (or up) as far as that allows, then the
// message comes closer to the title, and last the message takes fewer lines (cut with an ellipsis).
void CWViewController::keepPanelOnScreen(const std::shared_ptr<CWContentUnavailableView>& panel,
                                         const std::shared_ptr<ui::LayoutConstraint>& top)
{
    auto title = panel->titleLabel();
    auto message = panel->messageLabel();
    auto spacing = panel->titleLabelToMessageLabelConstraint();
    // Without the top constraint or one of the labels, the panel stays where it was put. A missing
    // spacing constraint only skips the step that uses it.
    if (!top || !title || !message)
        return;
    // An earlier showing may have cut the message to one or two lines, so each showing starts from
    // three again.
    message->setNumberOfLines(kPanelMessageLines);
    // Lays out before it measures, so each call sees the effect of the constant or line count
    // changed just before. Both labels are measured in the scroll view's coordinates, which makes
    // them comparable with the button's frame.
    auto rectIn = [&](const std::shared_ptr<ui::Label>& label) {
        m_scrollView->layoutIfNeeded();
        return label->convertRectToView(label->bounds(), m_scrollView.get());
    };
    // The screen starts below the navigation bar's title.
    ui::NavigationController* navigation = navigationController();
    const double screenTop = m_scrollView->bounds().minY() + (navigation ? navigation->navigationBarHeight() : 0);
    const double buttonTop = m_closeButton->frame().minY();
    // Down until the title is on the screen.
    if (double above = screenTop - rectIn(title).minY(); above > 0)
        top->setConstant(top->constant() + above);
    // How far the message reaches below the button's top; 0 or less means that it fits. With an
    // overflow of 30, 12 of room above the title and a gap of 8 between the labels, the lift takes
    // 12 and leaves 18, the smaller gap takes 8 and leaves 10, and then lines are dropped.
    double overflow = rectIn(message).maxY() - buttonTop;
    // Up, as long as the title stays on the screen.
    if (overflow > 0) {
        double room = rectIn(title).minY() - screenTop;
        // A title already at or above the screen's top leaves no room, and the lift is then 0
        // rather than a move downwards.
        double lift = std::min(overflow, std::max(0.0, room));
        top->setConstant(top->constant() - lift);
        overflow -= lift;
    }
    // The message closer to the title, never over it.
    if (overflow > 0 && spacing) {
        double gap = rectIn(message).minY() - rectIn(title).maxY();
        double closer = std::min(overflow, std::max(0.0, gap));
        spacing->setConstant(spacing->constant() - closer);
        overflow -= closer;
    }
    // Fewer lines.
    for (int lines = message->numberOfLines() - 1; overflow > 0.5 && lines >= 1; --lines) {
        // Tries two lines, then one, and measures anew each time. The loop ends once no more than
        // half a unit is covered, so a rounding remainder costs no line. One line is the least,
        // even if some overflow is left.
        message->setNumberOfLines(lines);
        // The label needs its new size before the next measurement, or the shorter text would not
        // show in the overflow.
        message->sizeToFit();
        message->invalidateIntrinsicContentSize();
        overflow = rectIn(message).maxY() - buttonTop;
    }
}

// The main view comes back even if the panel no longer exists when the block runs. Showing is
// queued the same way by the device events, so a show followed by a hide ends with the panel
// hidden.
void CWViewController::hideContentUnavailableView(const std::shared_ptr<CWContentUnavailableView>& panel)
{
    std::weak_ptr<CWContentUnavailableView> weakPanel = panel;
    onMain([weakPanel](CWViewController& screen) {
        if (auto p = weakPanel.lock())
            p->setHidden(true);
        screen.m_mainView->setHidden(false);
    });
}

// Has to run after each change of the status text or of the identifier's visibility. On compact,
// two lines of 18 are 36 high and still count as the normal case; a third makes 54, which is above
// 36. The main view then starts at 15.25 instead of 33.25, and the distance below it grows from
// 33.25 to 51.25. Both pairs add up to 66.5, so with the identifier hidden the close button stays
// where it is.
void CWViewController::adjustConstraintsIfLabelWrapsToThreeLines()
{
    const auto& c = layout();
    const double h = m_mainView->statusLabelHeight();
    const bool threeLines = h > c.threeLineHeight;
    if (m_viewToMainView)
        m_viewToMainView->setConstant(threeLines ? c.threeLineMainViewTop : c.mainViewTop);
    adjustDeviceIdentifierConstraintsWithMainViewToDeviceIdentifierConstant(threeLines ? c.threeLineIdentifierSpacing
                                                                                       : c.mainViewTop);
}

// Sets the three constants around the identifier area. `constant` counts only while the identifier
// is hidden; when it is shown, the distance comes from the label's height. Before the first
// constraint pass there is nothing to set, and that pass starts from the one-line values.
void CWViewController::adjustDeviceIdentifierConstraintsWithMainViewToDeviceIdentifierConstant(double constant)
{
    if (!m_mainViewToContainer || !m_closeButtonToContainer || !m_containerHeight)
        return;
    const auto& c = layout();
    if (m_deviceIdentifierView->isHidden()) {
        // With the container at height 0, the close button follows the main view at exactly this
        // distance.
        m_mainViewToContainer->setConstant(constant);
        m_closeButtonToContainer->setConstant(0);
        m_containerHeight->setConstant(0);
        return;
    }
    const double labelHeight = m_mainView->statusLabelHeight();
    // The container moves down with the text: on compact, one line of 18 gives 2 and two lines of
    // 36 give 20.
    m_mainViewToContainer->setConstant(labelHeight - 16);
    m_closeButtonToContainer->setConstant(c.closeButtonToShownIdentifier);
    // One line makes the area taller by that line, which evens out the smaller distance above. On
    // compact, one line gives 2 + 63 and two lines give 20 + 45, both 65, so the button doesn't
    // jump between them. The comparison is exact: a height that is only close to one line adds
    // nothing.
    m_containerHeight->setConstant(c.shownIdentifierHeight + (labelHeight == c.oneLineHeight ? labelHeight : 0));
}

void CWViewController::scrollToHistoryButton()
{
    // The button's frame is only right after pending constraint changes have been laid out, and
    // the scroll target is taken from it.
    m_scrollView->layoutIfNeeded();
    m_scrollView->scrollRectToVisible(m_historyButton->frame(), true);
}
