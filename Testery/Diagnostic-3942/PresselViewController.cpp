/*
 * Runs a test in which the wearer presses ring targets until the force reaches set points. Touch
 * updates enter through presselPathCallback and handlePathUpdate, which passes them to m_machine
 * and turns the outcome into ring drawing, timer changes or the closing animation. From a point's
 * end onwards the chain is driven by callbacks: the check mark's animationDidStop leads either to
 * the next point or to the no-input alert. setupWithInputs has to succeed before start does
 * anything, and the end of the test goes through endTestWithStatusCode. cleanUp gives back the
 * touch device and the window's gesture.
 */
#include <Testery/Diagnostic-3942/PresselViewController.h>

#include <Core/RunLoop.h>
#include <Services/SystemSounds.h>
#include <UI/AnimationBasic.h>
#include <UI/AnimationTimingFunction.h>
#include <UI/Font.h>
#include <UI/LayoutGuide.h>
#include <UI/Screen.h>
#include <UI/Window.h>
#include <Zestor/ZUICActionController.h>
#include <algorithm>

void presselPathCallback(hw::MTDevice&, int32_t, int32_t, const hw::MTTouch& touch,
                         const std::shared_ptr<void>& context)
{
    // The void pointer was made from a PresselViewController pointer in setupHIDPresselRecognizer,
    // and the cast back must name that same type. The class has two bases, so a void pointer made
    // from one of them could hold a different address. An empty context is passed over.
    if (auto controller = std::static_pointer_cast<PresselViewController>(context))
        controller->handlePathUpdate(touch);
}

void PresselViewController::setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs, std::shared_ptr<VKResponder>)
{
    // The cast gives null both for missing inputs and for inputs of another type; either way the
    // test ends with the bad-grid status.
    m_inputs = std::dynamic_pointer_cast<PresselInputs>(inputs);
    if (!m_inputs) {
        endTestWithStatusCode(PresselPressMachine::kStatusBadGrid);
        return;
    }
    // The ratios are cut at 1 before the machine sees them, so 1.4 becomes 1 and the circle stays
    // within half a cell's width. There is no lower limit here.
    m_inputs->setStartingCircleRatio(std::min(m_inputs->startingCircleRatio(), 1.0f));
    m_inputs->setEndingCircleRatio(std::min(m_inputs->endingCircleRatio(), 1.0f));
    if (auto failure = m_machine.setUp(*m_inputs, ui::Screen::mainScreen()->bounds().size, m_random)) {
        if (*failure == PresselPressMachine::kStatusCoordinateOutOfBounds)
            log().error("Coordinate exceeded max index bound");
        endTestWithStatusCode(*failure);
        return;
    }
    // Set only after the machine has accepted the inputs. start refuses to run without it, and
    // endTestWithStatusCode uses it to decide whether there are results to report.
    m_setUpPassed = true;
    setupHIDPresselRecognizer();
    postConfiguration();
}

void PresselViewController::setupHIDPresselRecognizer()
{
    // The registration holds a weak pointer, so the device does not keep the controller alive.
    // Casting to PresselViewController first fixes the address that presselPathCallback casts back
    // from.
    std::weak_ptr<void> context = std::static_pointer_cast<PresselViewController>(sharedSelf());
    for (auto& device : hw::MTDevice::createList()) {
        if (device->parserType() > kMaximumParserType || !device->isBuiltIn())
            continue;
        device->registerPathCallback(presselPathCallback, context);
        std::shared_ptr<hw::MTRunLoopSource> source;
        // A start that fails and a source that cannot be made both leave source null, so the two
        // failures share the clean-up below.
        if (device->start(kDeviceStartOption) == 0)
            source = device->createRunLoopSource();
        if (!source) {
            // Passed over: nothing of it stays registered or running.
            device->unregisterPathCallback(presselPathCallback);
            device->release();
            continue;
        }
        // The first device that starts and yields a source is used and the search stops. If none
        // does, m_builtInDevice stays null and the test still runs, ending up at the no-input
        // timeout.
        source->addToRunLoop(core::RunLoop::current());
        m_builtInDevice = device;
        return;
    }
}

void PresselViewController::postConfiguration()
{
    // Read after the machine's set-up, so a shuffled order is reported as it will be run.
    core::MutableArray order;
    for (uint32_t cell : m_machine.gridIndexes())
        order.append(static_cast<int64_t>(cell));
    DAInteractiveTestController::postConfiguration(core::Dictionary{
        {kSpecificationStartingCircleRatioKey, m_inputs->startingCircleRatio()},
        {kSpecificationEndingCircleRatioKey, m_inputs->endingCircleRatio()},
        {kSpecificationGridRowsKey, static_cast<int64_t>(m_inputs->gridRows())},
        {kSpecificationGridColumnsKey, static_cast<int64_t>(m_inputs->gridColumns())},
        {kParameterPressurePointsKey, m_inputs->pressurePoints()},
        {kParameterPresselSensitivityTextKey, m_inputs->presselSensitivityText()},
        {kParameterRandomizeCoordinatesKey, m_inputs->randomizeCoordinates()},
        {kParameterHapticFeedbackKey, m_inputs->hapticFeedback()},
        {"gridIndexes", order.build()},
        {kParameterNoInputTimeoutKey, m_inputs->noInputTimeout()},
        {kParameterPartialInputTimeoutKey, m_inputs->partialInputTimeout()},
    });
}

void PresselViewController::start()
{
    // A set-up that ended the test leaves nothing to show or to arm.
    if (hasEnded() || !m_setUpPassed)
        return;
    takeBacklightAssertion(kBacklightReason, m_inputs->noInputTimeout());
    if (auto window = view()->window()) {
        // Kept weakly so that cleanUp can turn the gesture back on in this same window, even if
        // the view has left it by then.
        m_gestureWindow = window;
        ZUICActionController::_setActionControllerTarnGestureEnabled(false, window);
    }
    // The ring has to exist before the timer is armed, because a timeout draws on it. Until it
    // exists handlePathUpdate drops touches.
    setupView();
    postTargetAppeared();
    armNoInputTimer();
}

void PresselViewController::armNoInputTimer()
{
    armTimer(m_inputs->noInputTimeout(), [this] { noInputTimedOut(); });
}

void PresselViewController::postTargetAppeared()
{
    ui::Point center = m_machine.testCoordinate(m_machine.currentTarget());
    // This is the radius of the circle at its smaller size. With a width of 184, 3 columns and
    // ratios 0.3 and 1.0 it is 184 * 0.5 / 3 * 0.3 = 9.2. The number of rows plays no part.
    double radius = view()->bounds().width() * 0.5 / m_inputs->gridColumns() *
                    std::min(m_inputs->startingCircleRatio(), m_inputs->endingCircleRatio());
    postInteractiveTestEvent(kTargetAppearedEvent, core::Dictionary{{"x", static_cast<float>(center.x)},
                                                                    {"y", static_cast<float>(center.y)},
                                                                    {"radius", radius},
                                                                    {"pressure", m_machine.currentPoint()}});
}

void PresselViewController::handlePathUpdate(const hw::MTTouch& touch)
{
    // Nothing counts under the alert, nor before the screen is built or after the end.
    if (hasEnded() || !m_presselRingView)
        return;
    if (presentedViewController()) {
        // The machine is still shown the update, but no outcome comes back, so the ring and the
        // timers stay as they are.
        m_machine.ignoreUpdate(touch);
        return;
    }
    auto outcome = m_machine.pathUpdate(touch);
    uint32_t target = m_machine.currentTarget();
    switch (outcome.update) {
    case PresselPressMachine::Update::Ignored:
    case PresselPressMachine::Update::Held:
        return;
    case PresselPressMachine::Update::TimeoutDue:
        // The partial-input timeout had passed with the finger still down; this second call is the
        // one that can give the point up.
        partialInputTimedOut();
        return;
    case PresselPressMachine::Update::FirstTouch:
        m_statusLabel->setText("");
        presentRingWithTestCoordinateGridIndex(target);
        // The machine decides whether this touch starts the partial-input period. If so, its timer
        // takes over from the no-input timer, and the backlight is held for the new period.
        if (outcome.armPartialInputTimer) {
            renewBacklightAssertion(kBacklightReason, m_inputs->partialInputTimeout());
            armTimer(m_inputs->partialInputTimeout(), [this] { partialInputTimedOut(); });
        }
        return;
    case PresselPressMachine::Update::Reached:
        // Without this the running timeout could still give up a point that has just been reached.
        invalidateTimer();
        presentRingWithTestCoordinateGridIndex(target);
        return;
    case PresselPressMachine::Update::OffTarget:
    case PresselPressMachine::Update::Pressing:
        presentRingWithTestCoordinateGridIndex(target);
        return;
    case PresselPressMachine::Update::Lifted:
        // The lift starts the chain to the next point: ring closing, ringClosed, check mark,
        // animationDidStop, then the delayed move on.
        m_presselRingView->playCircleAnimationWithCompletion(guarded([this] { ringClosed(); }));
        return;
    }
}

void PresselViewController::ringClosed()
{
    playCheckAnimationAtPoint(m_machine.testCoordinate(m_machine.currentTarget()));
    if (m_inputs->hapticFeedback())
        services::playSystemSound(kSoundReached);
}

void PresselViewController::presentRingWithTestCoordinateGridIndex(uint32_t cell)
{
    m_presselRingView->setRingCenter(m_machine.testCoordinate(cell));
    m_presselRingView->updateCircleWithPressureRatio(m_machine.pressureRatio());
}

void PresselViewController::applyTargetColors(uint32_t cell)
{
    // Called before the ring is presented for a new target, so that drawing already uses the new
    // colours.
    const auto& colors = m_machine.colors(cell);
    m_presselRingView->setRingStartingColor(colors.starting());
    m_presselRingView->setRingSuccessColor(colors.success());
    m_presselRingView->setRingFailedColor(colors.failed());
}

void PresselViewController::showTimedOutRing()
{
    // The flag goes first because the update looks at it: with it set, the ring keeps its size and
    // takes the failed colour.
    m_presselRingView->setTimedOut(true);
    m_presselRingView->updateCircleWithPressureRatio(m_machine.pressureRatio());
    playCheckAnimationAtPoint(m_machine.testCoordinate(m_machine.currentTarget()));
}

void PresselViewController::noInputTimedOut()
{
    // The machine can refuse the timeout, and then neither the ring nor the flag changes. The flag
    // is set before the check mark starts because animationDidStop uses it to choose the alert
    // over the next point.
    if (!m_machine.noInputTimedOut())
        return;
    m_noInputTimerFired = true;
    showTimedOutRing();
}

void PresselViewController::partialInputTimedOut()
{
    // Any other answer leaves the ring alone. With the finger still down the machine puts the
    // timeout off, and a later update brings TimeoutDue and a second call here.
    if (m_machine.partialInputTimedOut() == PresselPressMachine::Timeout::GivenUp)
        showTimedOutRing();
}

std::vector<ui::Point> PresselViewController::checkMarkPoints(ui::Point at, float startingCircleRatio)
{
    // k is the whole number of times the ratio fits into 1, at least 1: 0.3 gives 3. The
    // horizontal offsets divide as doubles, 21.0 / 3 = 7, but the vertical ones divide as
    // integers, so 4 / 3 gives 1 and 16 / 3 gives 5.
    int k = std::max(1, static_cast<int>(1.0f / startingCircleRatio));
    return {{at.x - 21.0 / k, at.y + 4 / k}, {at.x - 8.0 / k, at.y + 16 / k}, {at.x + 24.5 / k, at.y - 15 / k}};
}

void PresselViewController::playCheckAnimationAtPoint(ui::Point at)
{
    removeCheck();
    auto points = checkMarkPoints(at, m_inputs->startingCircleRatio());
    ui::Path path;
    path.moveTo(points[0]);
    path.lineTo(points[1]);
    path.lineTo(points[2]);
    m_check = ui::ShapeLayer::create();
    m_check->setFrame(view()->bounds());
    m_check->setPath(path);
    m_check->setStrokeColor(ui::Color::whiteColor());
    m_check->setFillColor(ui::Color::clearColor());
    m_check->setLineWidth(5);
    m_check->setStrokeStart(0);
    m_check->setStrokeEnd(0);
    m_check->setLineCap(ui::LineCap::Round);
    m_check->setLineJoin(ui::LineJoin::Round);
    view()->layer()->addSublayer(m_check);
    // The layer's own value is left at 1, so the mark stays fully drawn when the animation is
    // over.
    m_check->setStrokeEnd(1);
    auto animation = ui::AnimationBasic::create("strokeEnd");
    animation->setFromValue(0.0);
    animation->setToValue(1.0);
    animation->setDuration(kCheckDuration);
    // The start is put off by 0.15 s, and fill mode Both holds the from value 0 during that wait,
    // so the finished mark does not flash up first. The delay is rounded to float before it is
    // added.
    animation->setBeginTime(ui::Animation::currentMediaTime() + static_cast<double>(static_cast<float>(kCheckDelay)));
    animation->setFillMode(ui::AnimationFillMode::Both);
    animation->setTimingFunction(ui::AnimationTimingFunction::easeInEaseOut());
    animation->setRepeatCount(1);
    // The end of this animation is what moves the test on; without the delegate it would stop at
    // the check mark.
    animation->setDelegate(std::dynamic_pointer_cast<ui::AnimationDelegate>(sharedSelf()));
    m_check->addAnimation(animation, "strokeEndAnimation");
}

void PresselViewController::removeCheck()
{
    if (m_check)
        m_check->removeFromSuperlayer();
}

void PresselViewController::animationDidStop(const std::shared_ptr<ui::Animation>&, bool finished)
{
    // A check mark cut short, or one that ends after the test has, must not schedule another step.
    if (!finished || hasEnded())
        return;
    if (!m_noInputTimerFired) {
        performAfter(kNextTargetDelay, [this] { checkForNextTargetWithTestCoordinateGridIndex(); });
        return;
    }
    // Cleared before the alert goes up, so that the next check mark leads to the next point and
    // not to a second alert.
    m_noInputTimerFired = false;
    removeCheck();
    presentNoInputAlert([this] { retryButtonAction(); }, [this] { continueButtonAction(); });
}

void PresselViewController::retryButtonAction()
{
    // A refused retry changes nothing. Otherwise the same point of the same target is asked for
    // again with a full no-input period.
    if (!m_machine.retry())
        return;
    renewBacklightAssertion(kBacklightReason, m_inputs->noInputTimeout());
    armNoInputTimer();
    // The flag has to be down before the ring is presented, or the ring would keep its failed
    // colour.
    m_presselRingView->setTimedOut(false);
    presentRingWithTestCoordinateGridIndex(m_machine.currentTarget());
}

void PresselViewController::continueButtonAction()
{
    // Moves on directly, without the 0.5 s pause that follows a check mark.
    if (m_machine.giveUpRemainingPoints())
        checkForNextTargetWithTestCoordinateGridIndex();
}

void PresselViewController::checkForNextTargetWithTestCoordinateGridIndex()
{
    removeCheck();
    // An empty answer means there is no step to take. Otherwise the machine has moved to another
    // point, of this target or the next, or has come to the end.
    auto next = m_machine.checkForNextTarget();
    if (!next)
        return;
    if (*next == PresselPressMachine::Next::Ended) {
        endTestWithStatusCode(m_machine.finalStatus());
        return;
    }
    uint32_t target = m_machine.currentTarget();
    // Cleared before the ring is presented below; while it is set the ring would ignore the new
    // ratio.
    m_presselRingView->setTimedOut(false);
    applyTargetColors(target);
    m_statusLabel->setText(m_inputs->presselSensitivityText());
    m_noInputTimerFired = false;
    renewBacklightAssertion(kBacklightReason, m_inputs->noInputTimeout());
    postTargetAppeared();
    armNoInputTimer();
    presentRingWithTestCoordinateGridIndex(target);
}

void PresselViewController::cleanUp()
{
    DAInteractiveTestController::cleanUp();
    // The window may be gone already, in which case there is nothing to turn back on. Both the
    // window and the device are reset here, so a second call does nothing more to either.
    if (auto window = m_gestureWindow.lock())
        ZUICActionController::_setActionControllerTarnGestureEnabled(true, window);
    m_gestureWindow.reset();
    if (m_builtInDevice) {
        // The callback is taken off before the device is stopped and released, undoing the steps
        // of setupHIDPresselRecognizer.
        m_builtInDevice->unregisterPathCallback(presselPathCallback);
        m_builtInDevice->stop();
        m_builtInDevice->release();
        m_builtInDevice.reset();
    }
}

void PresselViewController::endTestWithStatusCode(int64_t code)
{
    core::Dictionary data;
    // After a passed set-up the key is present even when its list is empty; a failed set-up gives
    // an empty dictionary.
    if (m_setUpPassed)
        data = core::Dictionary{{"failedPresses", m_machine.allResults()}};
    DAInteractiveTestController::endTestWithStatusCode(code, data, kFinishDelay);
}

void PresselViewController::setupView()
{
    const auto& root = view();
    root->setBackgroundColor(ui::Color::blackColor());

    m_statusLabel = ui::Label::create(root->frame());
    m_statusLabel->setOpaque(false);
    m_statusLabel->setContentMode(ui::ContentMode::Left);
    m_statusLabel->setContentHuggingPriority(251, ui::LayoutAxis::Horizontal);
    m_statusLabel->setContentHuggingPriority(251, ui::LayoutAxis::Vertical);
    m_statusLabel->setTextAlignment(ui::TextAlignment::Center);
    m_statusLabel->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    m_statusLabel->setNumberOfLines(1);
    m_statusLabel->setFont(ui::Font::systemFont(15));
    m_statusLabel->setTextColor(ui::Color::whiteColor());
    m_statusLabel->setText(m_inputs->presselSensitivityText());
    // Leaves the label's place to the constraints made in updateViewConstraints, which needs the
    // label to exist and is therefore asked for again here.
    m_statusLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->setNeedsUpdateConstraints();
    root->addSubview(m_statusLabel);

    uint32_t target = m_machine.currentTarget();
    const auto& colors = m_machine.colors(target);
    // Half a cell's width is the full size; the ring applies the two ratios to it. A width of 184
    // with one column gives 92.
    float radius = static_cast<float>(root->bounds().width() * 0.5 / m_inputs->gridColumns());
    // The ring's view covers the screen because the machine worked out its coordinates from the
    // screen's size.
    m_presselRingView = PresselRingView::create(ui::Screen::mainScreen()->bounds(), m_machine.testCoordinate(target),
                                                radius, m_inputs->startingCircleRatio(),
                                                m_inputs->endingCircleRatio(), colors.starting(), colors.success(),
                                                colors.failed());
    m_presselRingView->setTimedOut(false);
    root->addSubview(m_presselRingView);
}

void PresselViewController::updateViewConstraints()
{
    DAInteractiveTestController::updateViewConstraints();
    // Layout can run before start has made the label.
    if (!m_statusLabel)
        return;
    const auto& root = view();
    // The previous pair is switched off first, so repeated passes do not pile up constraints.
    ui::LayoutConstraint::deactivateConstraints(m_constraints);
    m_constraints = {
        root->centerXAnchor().constraintEqualToAnchor(m_statusLabel->centerXAnchor()),
        m_statusLabel->bottomAnchor().constraintEqualToAnchor(topLayoutGuide()->bottomAnchor(), labelBottomOffset()),
    };
    ui::LayoutConstraint::activateConstraints(m_constraints);
}
