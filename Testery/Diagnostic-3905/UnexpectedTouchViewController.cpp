/*
 * Runs a timed watch on the screen and turns each touch phase into a record of the view it hit. A
 * one-second timer drives the countdown and, at 100 %, schedules the end, while touch callbacks
 * append to three parallel lists that the end turns into the result. Power loss takes a separate
 * path that ends the run without data. setupWithInputs has to come before start, because it
 * supplies the inputs, the helper and the device that the later steps read.
 */
#include <Testery/Diagnostic-3905/UnexpectedTouchViewController.h>

#include <Core/Clock.h>
#include <Core/Format.h>
#include <UI/Font.h>
#include <UI/LayoutGuide.h>
#include <UI/Screen.h>
#include <UI/Touch.h>
#include <UI/ViewAnimation.h>

namespace {

// Layout constants: regular, compact.
struct Layout {
    // The fonts are sizes for the system font. instructionTop is measured from the bottom of the
    // top layout guide, progressTop from the bottom of the ring, and margin insets both labels on
    // each side.
    double progressFont, instructionFont, instructionTop, margin, progressTop;
};
constexpr Layout kRegular{14, 16, 27.375, 20, 28.875};
constexpr Layout kCompact{13, 15, 21.875, 15, 23.375};

const Layout& layout()
{
    return DAInteractiveTestController::isDeviceCompact() ? kCompact : kRegular;
}

std::shared_ptr<ui::Label> makeLabel(ui::LineBreakMode lineBreak, double fontSize)
{
    auto label = ui::Label::create();
    label->setOpaque(false);
    // Lower than the 750 given to the ring, so the ring holds on to its natural size more strongly
    // than the labels do.
    label->setContentHuggingPriority(251, ui::LayoutAxis::Horizontal);
    label->setContentHuggingPriority(251, ui::LayoutAxis::Vertical);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setLineBreakMode(lineBreak);
    label->setBaselineAdjustment(ui::BaselineAdjustment::None);
    label->setNumberOfLines(2);
    label->setTextColor(ui::Color::whiteColor());
    label->setFont(ui::Font::systemFont(fontSize));
    // Keeps the labels out of hit testing: a touch on the text is credited to the region or
    // background beneath it.
    label->setUserInteractionEnabled(false);
    // Otherwise constraints generated from the frame would compete with those set in
    // updateViewConstraints.
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    return label;
}

// Seconds since 1970 as whole milliseconds.
int64_t nowInMilliseconds()
{
    // Multiplies before the cast, so the fraction survives: 1.5 s gives 1500, not 1000.
    return static_cast<int64_t>(core::Clock::current()->now() * 1000);
}

}

std::string UnexpectedTouchViewController::remainingMinutesText(int32_t remaining)
{
    // 1 and 0 both take the singular text; 0 is replaced at once by the completed text in
    // updateTimer.
    return core::format(localizedString(remaining >= 2 ? "MINUTES_REMAINING" : "MINUTE_REMAINING"), remaining);
}

void UnexpectedTouchViewController::setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs,
                                                    std::shared_ptr<VKResponder>)
{
    // Inputs of another type leave m_inputs null; powerRequired is then false and start returns
    // without doing anything.
    m_inputs = std::dynamic_pointer_cast<UnexpectedTouchInputs>(inputs);
    // The three lists are emptied together because they are read by a common index.
    m_hitPixels.clear();
    m_hitPixelTimes.clear();
    m_touchEvents.clear();
    m_multitouchHelper = std::make_shared<MultiTouchHelper>();
    // Has to follow the assignment of m_inputs, which powerRequired reads. When power is not
    // required, m_device is left as it is and monitoring is not switched on here.
    if (powerRequired()) {
        m_device = ui::Device::current();
        m_device->setBatteryMonitoringEnabled(true);
    }
    m_secondsTicked = 0;
}

void UnexpectedTouchViewController::start()
{
    if (hasEnded() || !m_inputs)
        return;
    // Taken once for the whole run: touches do not renew it.
    takeBacklightAssertion(kBacklightReason, m_inputs->minutesToRun() * 60.0);
    setupView();
    // Set after the views exist, since recordTouch rejects touches until this flag is true.
    m_started = true;
    if (!powerRequired())
        return;
    // The observer holds a weak pointer, so being registered does not keep the controller alive.
    std::weak_ptr<UnexpectedTouchViewController> weak =
        std::static_pointer_cast<UnexpectedTouchViewController>(sharedSelf());
    // Registered before the first power reading below, so a change between the two is not missed,
    // and the token is already stored for cleanUp if that reading ends the test.
    m_batteryObserver = core::NotificationCenter::defaultCenter()->addObserver(
        ui::DeviceBatteryStateDidChangeNotification, nullptr, nullptr, [weak](const core::Notification&) {
            if (auto self = weak.lock())
                self->batteryStateChanged();
        });
    // A missing answer counts as not connected.
    auto connected = m_multitouchHelper->isPowerConnected();
    if (!(connected.isBoolean() && connected.boolValue()))
        testFailedToExecuteWithStatusCode(-2);
}

void UnexpectedTouchViewController::setupView()
{
    const auto& root = view();
    const auto& l = layout();
    root->setBackgroundColor(ui::Color::blackColor());
    root->setMultipleTouchEnabled(true);

    // The regions are in pixels; invisible until touched.
    double scale = ui::Screen::mainScreen()->nativeScale();
    m_regionViews.clear();
    for (const auto& region : m_inputs->touchMap()) {
        // At a scale of 2, a region at (20, 40) of 100 x 60 pixels becomes (10, 20) of 50 x 30
        // points. Views are added in map order, so where two regions overlap the later one is on
        // top and gets the touch.
        auto regionView = ui::View::create(region->frameInPoints(scale));
        regionView->setMultipleTouchEnabled(true);
        regionView->setBackgroundColor(std::nullopt);
        root->addSubview(regionView);
        m_regionViews.push_back(regionView);
    }

    m_progressLabel = makeLabel(ui::LineBreakMode::WordWrap, l.progressFont);
    // Shown from the start, as the first tick is a second away.
    m_progressLabel->setText(remainingMinutesText(m_inputs->minutesToRun()));

    m_doNotDisturbLabel = makeLabel(ui::LineBreakMode::TruncateTail, l.instructionFont);
    m_doNotDisturbLabel->setText(localizedString("DO_NOT_DISTURB_THE_DEVICE"));

    // The empty frame is enough: the constraints place the ring's centre and leave its size to the
    // view itself.
    m_progressActivityView = QPProgressIndicatorView::createWithFrame({});
    // Matches the lowest value updateTimer shows, so the ring does not step back on the first
    // tick.
    m_progressActivityView->setPercentComplete(1);
    m_progressActivityView->setAnimating(true, true, true);
    m_progressActivityView->setHidden(false);
    m_progressActivityView->setContentHuggingPriority(750, ui::LayoutAxis::Horizontal);
    m_progressActivityView->setContentHuggingPriority(750, ui::LayoutAxis::Vertical);
    m_progressActivityView->setTranslatesAutoresizingMaskIntoConstraints(false);

    root->setNeedsUpdateConstraints();
    // The ring and labels go in after the regions and so lie above them. They must share the root
    // with it before constraints between them are activated.
    root->addSubview(m_progressActivityView);
    root->addSubview(m_progressLabel);
    root->addSubview(m_doNotDisturbLabel);

    // Elapsed time is the number of these ticks, not a clock reading, so the length of the run
    // depends on the timer repeating.
    armTimer(1.0, [this] { updateTimer(); }, true);
}

void UnexpectedTouchViewController::updateViewConstraints()
{
    DAInteractiveTestController::updateViewConstraints();
    // Nothing to place before the screen is built.
    if (!m_progressLabel)
        return;
    const auto& root = view();
    const auto& l = layout();
    auto top = topLayoutGuide();
    // The method can run more than once; without this the previous set would stay active beside
    // the new one. On the first pass the list is empty.
    ui::LayoutConstraint::deactivateConstraints(m_constraints);
    m_constraints = {
        m_progressActivityView->centerXAnchor().constraintEqualToAnchor(root->centerXAnchor()),
        m_progressActivityView->centerYAnchor().constraintEqualToAnchor(root->centerYAnchor()),
        m_doNotDisturbLabel->centerXAnchor().constraintEqualToAnchor(root->centerXAnchor()),
        m_doNotDisturbLabel->topAnchor().constraintEqualToAnchor(top->bottomAnchor(), l.instructionTop),
        m_doNotDisturbLabel->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), l.margin),
        root->trailingAnchor().constraintEqualToAnchor(m_doNotDisturbLabel->trailingAnchor(), l.margin),
        m_progressLabel->centerXAnchor().constraintEqualToAnchor(root->centerXAnchor()),
        m_progressLabel->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), l.margin),
        root->trailingAnchor().constraintEqualToAnchor(m_progressLabel->trailingAnchor(), l.margin),
        m_progressLabel->topAnchor().constraintEqualToAnchor(m_progressActivityView->bottomAnchor(), l.progressTop),
    };
    ui::LayoutConstraint::activateConstraints(m_constraints);
}

void UnexpectedTouchViewController::updateTimer()
{
    ++m_secondsTicked;
    const int32_t minutes = m_inputs->minutesToRun();
    // In single precision, in this order: the first ticks of a long run show 1 %.
    float percent = (static_cast<float>(m_secondsTicked) / static_cast<float>(60 * minutes)) * 100.0f;
    // The cast drops the fraction: in a ten-minute run tick 59 gives 9.83 and shows 9, tick 60
    // shows 10.
    m_progressActivityView->setPercentComplete(static_cast<int>(std::max(percent, 1.0f)));
    // Integer division, so the text changes on whole minutes: of 10 minutes, tick 59 still leaves
    // 10 and tick 60 leaves 9.
    m_progressLabel->setText(remainingMinutesText(minutes - m_secondsTicked / 60));
    if (m_progressActivityView->percentComplete() < 100 || m_completed)
        return;
    // Keeps a further tick from scheduling a second end.
    m_completed = true;
    m_progressLabel->setText(localizedString("TEST_COMPLETED"));
    // Touches during this half second still count, because recordTouch does not look at
    // m_completed.
    performAfter(0.5, [this] { endTest(); });
}

// The three touch callbacks differ only in the name they pass on, which becomes "touchEvent" in
// the result. A simple tap therefore adds two records, one for landing and one for lifting.
void UnexpectedTouchViewController::touchesBegan(const ui::TouchSet& touches, const std::shared_ptr<ui::TouchEvent>&)
{
    recordTouch(touches, "touchesBegan");
}

void UnexpectedTouchViewController::touchesMoved(const ui::TouchSet& touches, const std::shared_ptr<ui::TouchEvent>&)
{
    recordTouch(touches, "touchesMoved");
}

void UnexpectedTouchViewController::touchesEnded(const ui::TouchSet& touches, const std::shared_ptr<ui::TouchEvent>&)
{
    recordTouch(touches, "touchesEnded");
}

void UnexpectedTouchViewController::recordTouch(const ui::TouchSet& touches, const char* eventName)
{
    // Only while the test runs: an ended test's result no longer changes.
    if (!m_started || hasEnded() || touches.empty() || !touches.front())
        return;
    const auto& root = view();
    // Just the first touch of the set is used, in the root's coordinates because hitTest is called
    // on the root.
    ui::Point location = touches.front()->locationInView(root.get());
    // The deepest view under the touch that takes touches: a region, the ring, else the background.
    ui::View* hit = root->hitTest(location);
    if (!hit)
        return;
    // hitTest gives a raw pointer; shared ownership is needed because m_hitPixels keeps the view
    // until endTest reads its frame.
    if (auto hitView = std::dynamic_pointer_cast<ui::View>(hit->shared_from_this()))
        highlightView(hitView, eventName);
}

void UnexpectedTouchViewController::highlightView(const std::shared_ptr<ui::View>& view, const char* eventName)
{
    view->setBackgroundColor(m_inputs->touchColor());
    // One entry goes into each list per call, which keeps their indexes aligned. The same view may
    // appear many times.
    m_hitPixels.push_back(view);
    m_hitPixelTimes.push_back(nowInMilliseconds());
    m_touchEvents.emplace_back(eventName);
    // A touch on a view that is still fading starts its fade over.
    ui::Color fade = m_inputs->fadeColor();
    std::weak_ptr<ui::View> weak = view;
    // The touch colour stays for half a second, then fades over two. AllowUserInteraction keeps
    // the view touchable meanwhile, so touches during a fade are recorded too.
    ui::View::animate(2.0, 0.5, ui::ViewAnimationOption::CurveEaseOut | ui::ViewAnimationOption::AllowUserInteraction,
                      [weak, fade] {
                          if (auto v = weak.lock())
                              v->setBackgroundColor(fade);
                      });
}

void UnexpectedTouchViewController::batteryStateChanged()
{
    if (hasEnded() || !m_device)
        return;
    auto state = m_device->batteryState();
    // Unknown is treated like unplugged; charging and full let the run go on.
    if (state == ui::DeviceBatteryStateUnplugged || state == ui::DeviceBatteryStateUnknown)
        testFailedToExecuteWithStatusCode(-2);
}

void UnexpectedTouchViewController::endTest()
{
    // Power may be lost in the half second after completion; the test has then already ended with
    // -2 and that result stands.
    if (hasEnded())
        return;
    int64_t status = m_hitPixels.empty() ? 0 : 1;
    core::MutableArray allResults;
    for (size_t i = 0; i < m_hitPixels.size(); ++i) {
        // The record describes the view that was hit, not the finger's position, and its geometry
        // is read now rather than at the touch. The values are in points, although the touch map
        // is in pixels.
        ui::Rect frame = m_hitPixels[i]->frame();
        ui::Rect bounds = m_hitPixels[i]->bounds();
        allResults.append(core::Dictionary{{kDAxPositionUnexpectedTouch, frame.origin.x},
                                           {kDAyPositionUnexpectedTouch, frame.origin.y},
                                           {kDAWidthUnexpectedTouch, bounds.size.width},
                                           {kDAHeightUnexpectedTouch, bounds.size.height},
                                           {"timestamp", m_hitPixelTimes[i]},
                                           {"touchEvent", m_touchEvents[i]}});
    }
    ui::Rect screen = ui::Screen::mainScreen()->bounds();
    // The power and temperature values are read here, so they describe the end of the run. A
    // missing power answer is passed on as null.
    core::Dictionary data{{"displayResX", screen.size.width},
                          {"displayResY", screen.size.height},
                          {"touchesFound", allResults.build()},
                          {"isCharging", m_multitouchHelper->isBatteryCharging()},
                          {"isPluggedIntoPower", m_multitouchHelper->isPowerConnected()},
                          {"temperatureData", m_multitouchHelper->temperatureData()}};
    endTestWithStatusCode(status, std::move(data));
}

void UnexpectedTouchViewController::testFailedToExecuteWithStatusCode(int64_t code)
{
    // Bypasses endTest, so touches recorded before the failure are not reported.
    endTestWithStatusCode(code, {});
}

void UnexpectedTouchViewController::cleanUp()
{
    DAInteractiveTestController::cleanUp();
    // m_device is set only when power is required, so monitoring is not switched off for a run
    // that did not ask for it.
    if (m_device)
        m_device->setBatteryMonitoringEnabled(false);
    if (m_batteryObserver) {
        core::NotificationCenter::defaultCenter()->removeObserver(m_batteryObserver);
        // Cleared so that a second cleanUp does not remove the observer again.
        m_batteryObserver.reset();
    }
}
