/*
 * Runs the crown test from set-up to report. Set-up checks the inputs and hardware, and start
 * reads the wearing side, builds the screen and arms the first timer. Scroll events arrive on the
 * monitor's queue, hop to the main thread and become steps that fill the ring. A full ring or a
 * timeout closes the turn, whose record goes into the current direction's list, and the next turn,
 * the next direction or the end follows. Timers, events and animation callbacks share the turn
 * state, which decides what each may still do.
 */
#include <Testery/Diagnostic-3983/DARotackViewController.h>

#include <Core/Clock.h>
#include <Diagnostics/Shared/Engine/DAValueUtilities.h>
#include <Merrow/MRLSDeviceOrientation.h>
#include <Services/SystemSounds.h>
#include <Testery/Common/DAHIDEventMonitor.h>
#include <UI/Font.h>
#include <UI/LayoutGuide.h>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Layout constants: regular, compact.
struct Layout {
    double labelWidth, labelBottom, ringSize, ringTop, ringBottom, checkWidth, checkHeight, checkBottom, arrowWidth,
        arrowHeight, arrowBottom, radius, scale;
};
// The bottom distances put the arrow's centre on the ring's: 16 + 122 / 2 = 77 and 62 + 30 / 2 =
// 77, or in compact 14 + 53 = 67 and 55 + 12 = 67. Change them together.
constexpr Layout kRegular{122, 42.5, 122, 14.5, 16, 24, 18, 66, 20, 30, 62, 53.375, 1.0};
// The arrow and check mark boxes are the regular ones times the scale, 20 x 30 giving 16 x 24,
// because both views draw by that same scale.
constexpr Layout kCompact{106, 38, 106, 12, 14, 19.2, 14.4, 59, 16, 24, 55, 46.375, 0.8};

const Layout& layout()
{
    return DAInteractiveTestController::isDeviceCompact() ? kCompact : kRegular;
}

ui::Color rgb(double r, double g, double b)
{
    return {r / 255, g / 255, b / 255, 1};
}

std::shared_ptr<DAHIDEventMonitor> monitor()
{
    return DAHIDEventMonitor::sharedInstance();
}

}

int32_t DARotackViewController::stepsOfScroll(double value)
{
    if (std::isnan(value))
        return 0;
    double truncated = std::trunc(value);
    // The bounds are tested before the cast, since converting a double outside the integer's range
    // is undefined. So 2.9 gives 2, -0.7 gives 0 and 1e12 gives 2147483647.
    if (truncated >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (truncated <= std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(truncated);
}

core::Value DARotackViewController::now()
{
    return core::Value(static_cast<int64_t>(core::Clock::current()->now() * 1000));
}

void DARotackViewController::setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs, std::shared_ptr<VKResponder>)
{
    m_inputs = std::dynamic_pointer_cast<DARotackInputs>(inputs);
    monitor()->setDelegate(std::dynamic_pointer_cast<DAHIDEventMonitorDelegate>(sharedSelf()));
    // The cast above yields null for inputs of another type; testing that first keeps the monitor
    // from being started for a test that cannot run.
    if (!m_inputs || !monitor()->startMonitoringWithHIDEvents({DAHIDEventMonitor::kCrown})) {
        endTestWithStatusCode(-10);
        return;
    }
    m_rotack = OSDKiro::init();
    if (!m_rotack) {
        log().error("Device does not contain rotack.");
        // The set-up flag is still false here, so this end carries no data.
        endTestWithStatusCode(-10000);
        return;
    }
    m_rotack->setOperatingMode(1);
    m_totalRotackSteps = 0;
    m_directionIndex = 0;
    m_completedRotations = 0;
    m_directionMissed = m_directionCompleteUnsuccessfully = m_timerInvalidated = false;
    m_allResults.clear();
    m_rotations.clear();
    m_ticks.clear();
    m_setUpPassed = true;
}

void DARotackViewController::start()
{
    // Set-up may have ended the test with null inputs, so this has to come before they are used.
    if (hasEnded())
        return;
    m_rotackLeftPlacement = MRLSDeviceOrientation::sharedDeviceOrientation()->isInverted();
    // Needs the wearing side read above, and has to run before the screen is built, because the
    // ring and arrow take their direction from its result.
    if (!determineRotackRotateState())
        return;
    takeBacklightAssertion(kBacklightReason, m_inputs->noInputTimeout());
    setupView();
    m_turnState = TurnState::Waiting;
    // Crown events count from here on: the wearing side has been read.
    m_started = true;
    armTimer(m_inputs->noInputTimeout(), [this] { noInputTimedOut(); });
}

// Turns the asked direction and the wearing side into one of four states. Worn left, "Up" is 0 and
// "Down" is 1; otherwise they are 2 and 3. Even states count positive steps, odd ones negative,
// and 0 and 3 fill the ring counter-clockwise. So "Down" when not worn left is state 3: negative
// steps count, the ring fills counter-clockwise and the arrow points down.
bool DARotackViewController::determineRotackRotateState()
{
    const auto& directions = m_inputs->direction();
    // An empty list leaves this null, which ends the test just as an unknown word does.
    const std::string* direction = m_directionIndex < directions.size() ? &directions[m_directionIndex] : nullptr;
    if (direction && *direction == "Up") {
        m_rotateAwayFromSideButton = true;
    } else if (direction && *direction == "Down") {
        m_rotateAwayFromSideButton = false;
    } else {
        log().error("Invalid direction specified");
        endTestWithStatusCode(-9);
        return false;
    }
    if (m_rotackLeftPlacement)
        m_currentRotackRotateState = m_rotateAwayFromSideButton ? 0 : 1;
    else
        m_currentRotackRotateState = m_rotateAwayFromSideButton ? 2 : 3;
    m_fillRingCounterClockwise = m_currentRotackRotateState == 0 || m_currentRotackRotateState == 3;
    return true;
}

void DARotackViewController::handleHIDEvent(const std::shared_ptr<const hw::HIDEvent>& event)
{
    // On the monitor's queue: everything else happens on the main thread.
    auto self = std::static_pointer_cast<DARotackViewController>(sharedSelf());
    // The captured pointer keeps the controller alive until the main thread has run the block.
    performOnMain([self, event] { self->countScroll(event); });
}

void DARotackViewController::countScroll(const std::shared_ptr<const hw::HIDEvent>& event)
{
    // Before start the ring and arrow views do not exist yet, so a counted step would reach null
    // pointers.
    if (!m_started || event->type() != hw::kHIDEventTypeScroll || m_turnState == TurnState::NoInput)
        return;
    // The ring and arrow were set up for the side read at start and would no longer match the
    // wrist.
    if (m_rotackLeftPlacement != MRLSDeviceOrientation::sharedDeviceOrientation()->isInverted()) {
        endTestWithStatusCode(-11);
        return;
    }
    int32_t steps = stepsOfScroll(event->floatValue(hw::hidEventField(hw::kHIDEventTypeScroll, 1)));
    bool closing = m_turnState == TurnState::Completed || m_turnState == TurnState::Missed;
    if (!closing) {
        // Any scroll event stops the waiting timer, even one the wrong way or too small to count
        // as a step.
        invalidateTimer();
        // This flag lets only the turn's first event set the start time; the reset between turns
        // clears it.
        if (!m_timerInvalidated) {
            m_rotationStarted = now();
            m_timerInvalidated = true;
            m_turnState = TurnState::Turning;
        }
    }
    if (m_currentRotackRotateState == 0 || m_currentRotackRotateState == 2)
        checkPositiveRotackRotationWithSteps(steps);
    else
        checkNegativeRotackRotationWithSteps(steps);
    if (hasEnded())
        return;
    if (!closing)
        armTimer(m_inputs->partialInputTimeout(), [this] { partialInputTimedOut(); });
    renewBacklightAssertion(kBacklightReason, m_inputs->partialInputTimeout());
}

void DARotackViewController::wrongWay()
{
    if (m_inputs->hapticFeedback())
        services::playSystemSound(kSoundWrongWay);
}

void DARotackViewController::checkPositiveRotackRotationWithSteps(int32_t steps)
{
    // A movement truncated to 0 steps, such as 0.6, also lands in the wrong-way branch.
    if (steps >= 1)
        updateRingAnimationWithSteps(steps);
    else
        wrongWay();
}

void DARotackViewController::checkNegativeRotackRotationWithSteps(int32_t steps)
{
    // The lowest 32-bit value has no positive counterpart, so it becomes the highest instead of
    // overflowing; -3 simply becomes 3.
    if (steps <= -1)
        updateRingAnimationWithSteps(steps == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max()
                                                                                 : -steps);
    else
        wrongWay();
}

void DARotackViewController::updateRingAnimationWithSteps(int32_t steps)
{
    // Wrong-way events never get here, so the ticks hold only events that added steps.
    m_ticks.append(now());
    // The sum is held to 32 bits rather than wrapping.
    int64_t sum = static_cast<int64_t>(m_totalRotackSteps) + steps;
    m_totalRotackSteps = static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
    // With 120 steps to a turn, a total of 30 shows 0.25. Totals beyond 120 give more than 1,
    // which the ring holds at full.
    m_ringView->setPercentageFull(static_cast<float>(m_totalRotackSteps) /
                                      static_cast<float>(m_inputs->fullRotationStepCount()),
                                  false);
    // A missed turn never completes; a completed one completes once.
    if (m_totalRotackSteps < m_inputs->fullRotationStepCount() || m_rotationEnded || m_turnState != TurnState::Turning)
        return;
    m_rotationEnded = now();
    m_turnState = TurnState::Completed;
    invalidateTimer();
    m_arrowView->hideArrow();
    if (m_inputs->hapticFeedback())
        services::playSystemSound(kSoundCompleted);
    closeTurnAfterCheckMark();
}

void DARotackViewController::closeTurnAfterCheckMark()
{
    // The callback's bool is ignored, so the turn moves on whatever it says.
    m_checkAnimationView->playCheckAnimationWithCompletion(
        [step = guarded([this] { performAfter(0.5, [this] { checkForNextDirection(); }); })](bool) { step(); });
}

void DARotackViewController::partialInputTimedOut()
{
    // A timer that fires once the turn is completed must not turn it into a missed one.
    if (m_turnState != TurnState::Turning)
        return;
    m_turnState = TurnState::Missed;
    // The first flag lasts for the whole test and sets the final status; the second is cleared for
    // each new direction. If "Up" is missed and "Down" succeeds, the report says "false" then
    // "true" and the status is 1.
    m_directionMissed = m_directionCompleteUnsuccessfully = true;
    m_arrowView->hideArrow();
    closeTurnAfterCheckMark();
}

void DARotackViewController::noInputTimedOut()
{
    // Set before the animation, so that scroll events are already ignored while the check mark and
    // alert are up.
    m_turnState = TurnState::NoInput;
    m_arrowView->hideArrow();
    m_checkAnimationView->playCheckAnimationWithCompletion([step = guarded([this] {
        m_checkAnimationView->hideCheck();
        // The first choice resets without adding a record, so the same turn is repeated. The
        // second records the turn with no ticks and with null start and end times.
        presentNoInputAlert([this] { resetEverything(); },
                            [this] {
                                m_directionMissed = m_directionCompleteUnsuccessfully = true;
                                checkForNextDirection();
                            });
    })](bool) { step(); });
}

void DARotackViewController::checkForNextDirection()
{
    m_checkAnimationView->hideCheck();
    // The record has to be built before the reset, which clears the ticks and both times.
    m_rotations.append(core::Dictionary{{"ticks", m_ticks.build()},
                                        {"rotationStarted", m_rotationStarted.value_or(core::Value::null())},
                                        {"rotationEnded", m_rotationEnded.value_or(core::Value::null())}});
    ++m_completedRotations;
    if (m_completedRotations < static_cast<uint32_t>(m_inputs->totalRotations())) {
        resetEverything();
        return;
    }
    // The index must still point at the finished direction here, so it is raised only afterwards.
    // The outcome is stored as text, not as a boolean.
    m_allResults.append(core::Dictionary{{"direction", m_inputs->direction()[m_directionIndex]},
                                         {"rotations", m_rotations.build()},
                                         {"didCompleteSuccessfully", m_directionCompleteUnsuccessfully ? "false" : "true"}});
    ++m_directionIndex;
    if (m_directionIndex < m_inputs->direction().size()) {
        // Has to precede the reset, which draws the ring and arrow from the direction worked out
        // here.
        if (!determineRotackRotateState())
            return;
        m_completedRotations = 0;
        m_directionCompleteUnsuccessfully = false;
        m_rotations.clear();
        resetEverything();
        return;
    }
    endTestWithStatusCode(m_directionMissed ? 1 : 0);
}

void DARotackViewController::presentDirectionArrow()
{
    // Presenting adds to the held path, so the previous arrow is emptied first.
    m_arrowView->hideArrow();
    if (m_fillRingCounterClockwise)
        m_arrowView->presentDownArrow();
    else
        m_arrowView->presentUpArrow();
}

// Prepares a new turn or a retry on the existing views. The finished-turn count and the collected
// records are left alone, so the caller settles those first.
void DARotackViewController::resetEverything()
{
    invalidateTimer();
    m_ticks.clear();
    m_rotationStarted.reset();
    m_rotationEnded.reset();
    m_ringView->fillRingCounterClockwise(m_fillRingCounterClockwise);
    m_ringView->setPercentageFull(0, false);
    presentDirectionArrow();
    m_testLabel->setText(localizedString("ROTATE_ROTACK"));
    renewBacklightAssertion(kBacklightReason, m_inputs->noInputTimeout());
    m_turnState = TurnState::Waiting;
    armTimer(m_inputs->noInputTimeout(), [this] { noInputTimedOut(); });
    m_timerInvalidated = false;
    m_totalRotackSteps = 0;
}

void DARotackViewController::cleanUp()
{
    DAInteractiveTestController::cleanUp();
    // The monitor is a shared instance, not owned by this controller, so it has to be stopped
    // explicitly.
    monitor()->stopMonitoring();
}

void DARotackViewController::endTestWithStatusCode(int64_t code)
{
    // The first code wins; a later call changes nothing.
    if (hasEnded())
        return;
    if (code == -10) {
        log().error("[ERROR] - Unable to find HID Client");
        DAInteractiveTestController::endTestWithStatusCode(code, {}, 0);
        return;
    }
    core::Dictionary data;
    // Only finished directions are in the results: a change of side halfway through "Down" reports
    // "Up" alone.
    if (m_setUpPassed)
        data = core::Dictionary{{"inverted", m_rotackLeftPlacement}, {"directions", m_allResults.build()}};
    DAInteractiveTestController::endTestWithStatusCode(code, data, 1.0);
}

void DARotackViewController::setupView()
{
    const auto& root = view();
    root->setBackgroundColor(ui::Color::blackColor());
    const auto& l = layout();

    m_testLabel = ui::Label::create(root->frame());
    m_testLabel->setOpaque(false);
    m_testLabel->setContentHuggingPriority(251, ui::LayoutAxis::Horizontal);
    m_testLabel->setContentHuggingPriority(251, ui::LayoutAxis::Vertical);
    m_testLabel->setTextAlignment(ui::TextAlignment::Center);
    m_testLabel->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    m_testLabel->setNumberOfLines(2);
    m_testLabel->setText(localizedString("ROTATE_ROTACK"));
    m_testLabel->setFont(ui::Font::systemFont(15));
    m_testLabel->setTextColor(ui::Color::whiteColor());
    // Without this the view's frame would produce constraints of its own that compete with those
    // set later.
    m_testLabel->setTranslatesAutoresizingMaskIntoConstraints(false);

    m_ringView = DAArcView::create(root->frame());
    m_ringView->setArcStart(static_cast<float>(-std::numbers::pi / 2));
    m_ringView->setLineWidth(10);
    m_ringView->setRadius(l.radius);
    m_ringView->fillRingCounterClockwise(m_fillRingCounterClockwise);
    m_ringView->setShouldShowIcon(false);
    m_ringView->setBaseColor(rgb(155, 160, 170));
    m_ringView->setGradientColors({rgb(32, 148, 250), rgb(105, 95, 255)});
    m_ringView->setPercentageFull(0, false);
    m_ringView->setContentHuggingPriority(251, ui::LayoutAxis::Horizontal);
    m_ringView->setContentHuggingPriority(251, ui::LayoutAxis::Vertical);
    m_ringView->setTranslatesAutoresizingMaskIntoConstraints(false);

    m_arrowView = DAArrowView::create(root->frame(), l.scale);
    presentDirectionArrow();
    m_arrowView->setTranslatesAutoresizingMaskIntoConstraints(false);

    m_checkAnimationView = DACheckAnimationView::create(root->frame(), ui::Color::whiteColor(), l.scale);
    m_checkAnimationView->setTranslatesAutoresizingMaskIntoConstraints(false);

    // This only marks the constraints as out of date; they tie the views to the root, so the views
    // must be in its tree when the pass runs.
    root->setNeedsUpdateConstraints();
    root->addSubview(m_testLabel);
    root->addSubview(m_ringView);
    root->addSubview(m_arrowView);
    root->addSubview(m_checkAnimationView);
}

void DARotackViewController::updateViewConstraints()
{
    DAInteractiveTestController::updateViewConstraints();
    // Nothing to place before the screen is built.
    if (!m_testLabel)
        return;
    const auto& root = view();
    const auto& l = layout();
    auto top = topLayoutGuide();
    auto bottom = bottomLayoutGuide();
    // The pass can run more than once, so the previous set is released before a new one replaces
    // it.
    ui::LayoutConstraint::deactivateConstraints(m_constraints);
    // The chain from the top guide down to the bottom guide is taller than the text needs on screens taller than
    // the ring's design: the label's distance to the top gives way, so the ring, the arrow and the check mark
    // keep their places against the bottom and stay together.
    auto labelTop = m_testLabel->bottomAnchor().constraintEqualToAnchor(top->bottomAnchor(), l.labelBottom);
    // The regular chain adds up to 42.5 + 14.5 + 122 + 16 = 195. With the guides 205 apart, the
    // label ends 52.5 below the top instead of 42.5.
    labelTop->setPriority(ui::LayoutConstraint::kPriorityDefaultHigh);
    // The bottom distances start from the lower view and run down to the guide, so a positive
    // constant lifts the view above it.
    m_constraints = {
        m_testLabel->widthAnchor().constraintEqualToConstant(l.labelWidth),
        labelTop,
        m_testLabel->centerXAnchor().constraintEqualToAnchor(root->centerXAnchor()),
        m_ringView->widthAnchor().constraintEqualToConstant(l.ringSize),
        m_ringView->heightAnchor().constraintEqualToConstant(l.ringSize),
        m_ringView->centerXAnchor().constraintEqualToAnchor(root->centerXAnchor()),
        m_ringView->topAnchor().constraintEqualToAnchor(m_testLabel->bottomAnchor(), l.ringTop),
        bottom->topAnchor().constraintEqualToAnchor(m_ringView->bottomAnchor(), l.ringBottom),
        m_checkAnimationView->widthAnchor().constraintEqualToConstant(l.checkWidth),
        m_checkAnimationView->heightAnchor().constraintEqualToConstant(l.checkHeight),
        m_checkAnimationView->centerXAnchor().constraintEqualToAnchor(root->centerXAnchor()),
        bottom->topAnchor().constraintEqualToAnchor(m_checkAnimationView->bottomAnchor(), l.checkBottom),
        m_arrowView->widthAnchor().constraintEqualToConstant(l.arrowWidth),
        m_arrowView->heightAnchor().constraintEqualToConstant(l.arrowHeight),
        m_arrowView->centerXAnchor().constraintEqualToAnchor(root->centerXAnchor()),
        bottom->topAnchor().constraintEqualToAnchor(m_arrowView->bottomAnchor(), l.arrowBottom),
    };
    ui::LayoutConstraint::activateConstraints(m_constraints);
}
