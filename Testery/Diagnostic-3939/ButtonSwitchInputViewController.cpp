/*
 * Runs an interactive button or ringer-switch test from its inputs to its release. Setup fetches
 * the sprite sheet, builds the state machine and record list and then starts the event monitor;
 * start shows the first segment. An event goes from the monitor's callback to the main queue,
 * where the state machine judges it, a record is appended and the segment index may move on. A
 * refused event or a skipped segment sets a failure flag that is read when the segments run out.
 * Teardown has to follow a failed setup too, because the timer and backlight assertion may already
 * be held.
 */
#include <Testery/Diagnostic-3939/ButtonSwitchInputViewController.h>

#include <Core/Clock.h>
#include <Core/DispatchQueue.h>
#include <Core/Semaphore.h>
#include <Merrow/MRLSDeviceOrientation.h>
#include <Testery/Diagnostic-3939/DARingerSwitchStateReader.h>
#include <Testery/Diagnostic-3939/DASpriteImage.h>
#include <cmath>

uint64_t ButtonSwitchInputViewController::buttonMaskForIdentifier(const std::string& identifier)
{
    uint32_t pair = DAButtonSwitchState::eventMaskForIdentifier(identifier);
    // An identifier without a pair gives 0, which as a mask would select no event, so the low 32
    // bits are set instead; handleButtonEvent works with the same width.
    return pair ? pair : 0xFFFFFFFFull;
}

std::optional<core::Array> ButtonSwitchInputViewController::allResults() const
{
    if (!m_allResults)
        return std::nullopt;
    return m_allResults->build();
}

void ButtonSwitchInputViewController::setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs,
                                                      std::shared_ptr<VKResponder> responder)
{
    m_inputs = std::dynamic_pointer_cast<ButtonSwitchInputs>(inputs);
    // Comes before the checks, so the time spent fetching the sheet counts towards the time-out.
    setupTest();
    // Inputs of another class become null in the cast above and end the test in the same way as a
    // missing description.
    if (!m_inputs || !m_inputs->buttonSwitchSpecification()) {
        log().error("Failed to parse Specification");
        endTestWithStatusCode(-2);
        return;
    }

    const auto& asset = m_inputs->buttonSwitchSpecification()->asset();
    std::optional<core::Data> data;
    if (responder) {
        auto arrived = core::Semaphore::create();
        // The callback shares ownership of this slot and of the semaphore. It writes before it
        // signals, so the waiting thread reads a finished value. That thread blocks until the
        // responder answers, so the answer must not depend on it.
        auto received = std::make_shared<std::optional<core::Data>>();
        responder->getAsset(asset->name(), [arrived, received](std::optional<core::Data> bytes) {
            *received = std::move(bytes);
            arrived->signal();
        });
        arrived->wait();
        data = *received;
    }
    if (!data) {
        log().error("Failed to download asset %@", asset->name());
        endTestWithStatusCode(-4);
        return;
    }
    // Bytes that are no image leave the sheet empty: the test runs on without frames.
    m_spriteImage = ui::Image::fromPNGData(data->bytes(), data->size(), 1.0);

    // The machine and the record list exist before the monitor can hand over an event.
    if (m_inputs->isSwitchTest())
        m_buttonSwitchState = std::make_shared<DAButtonSwitchState>(m_inputs->identifier(),
                                                                     m_inputs->switchParameters()->startingState());
    else
        m_buttonSwitchState = std::make_shared<DAButtonSwitchState>(m_inputs->identifier());
    m_buttonFailure = false;
    m_allResults = core::MutableArray();

    const uint64_t mask = buttonMaskForIdentifier(m_inputs->identifier());
    m_buttonEventMonitor = VBHardwareButtonEventMonitor::create();
    // The controller holds the monitor, so the monitor's callbacks refer back weakly; strong
    // references there could keep the two alive through each other.
    std::weak_ptr<ButtonSwitchInputViewController> weak =
        std::static_pointer_cast<ButtonSwitchInputViewController>(sharedSelf());
    auto monitor = m_buttonEventMonitor;
    monitor->startWithPriority(kMonitorPriority, [weak, monitor, mask] {
        auto self = weak.lock();
        if (!self)
            return;
        monitor->addTarget(
            self,
            [weak](uint64_t event) {
                if (auto test = weak.lock())
                    test->didReceiveButtonEvent(event);
            },
            mask, false);
    });

    MRLSDeviceOrientation::sharedDeviceOrientation();
    // Unlike the monitor's callbacks, the observer holds the controller strongly, so it stays
    // alive until cleanUpWithCompletion removes the observer.
    auto self = std::static_pointer_cast<ButtonSwitchInputViewController>(sharedSelf());
    m_orientationNotification = core::NotificationCenter::defaultCenter()->addObserver(
        MRLSDeviceOrientationInvertedDidChangeNotification, nullptr, core::DispatchQueue::main(),
        [self](const core::Notification&) {
            // A second end would be ignored anyway; leaving here also keeps the error out of the
            // log once the test is over.
            if (self->hasEnded())
                return;
            log().error("[ERROR] - Button/Switch Input Test: Orientation changed. Failing the test");
            self->endTestWithStatusCode(-1);
        });

    if (testAutomationEnabled())
        postConfiguration({{"parameters", m_inputs->parameters()},
                           {"predicates", m_inputs->predicates()},
                           {"specifications", m_inputs->specifications()}});
}

bool ButtonSwitchInputViewController::setupTest()
{
    m_parameters = m_inputs ? m_inputs->parameterRecord() : nullptr;
    if (!m_parameters)
        return false;
    m_currentSegment = -1;
    m_isSecondEvent = false;
    // The listen time-out wins when both are set: with 20 and 10, the timer armed here runs 20
    // seconds and ends the test instead of asking.
    if (m_parameters->listenForInputTimeout() != 0)
        armTimer(m_parameters->listenForInputTimeout(), [this] { timedOut(); });
    else if (m_parameters->noInputTimeout() != 0)
        armTimer(m_parameters->noInputTimeout(), [this] { noInputTimedOut(); });
    // An unset time-out adds 0, so the sum covers whichever timer was armed: 0 and 10 give 10, 20
    // and 10 give 30.
    takeBacklightAssertion(kBacklightReason, m_parameters->noInputTimeout() + m_parameters->listenForInputTimeout());
    return true;
}

void ButtonSwitchInputViewController::start()
{
    // Setup may have ended with -2, in which case there are no inputs or no description for
    // setupView to read.
    if (hasEnded())
        return;
    setupView();
}

void ButtonSwitchInputViewController::setupView()
{
    view()->setBackgroundColor(ui::Color::blackColor());
    m_testImage = std::make_shared<ui::ImageView>(m_inputs->buttonSwitchSpecification()->position());
    view()->addSubview(m_testImage);

    if (m_inputs->isSwitchTest()) {
        if (checkCurrentSwitchState() != m_inputs->switchParameters()->startingState()) {
            endTestWithStatusCode(900);
            return;
        }
        // The first state is the starting position, which the switch already holds, so the call
        // below moves on to index 1. Three states thus ask for two moves, and a single state
        // passes at once. A button test goes from -1 to 0.
        m_currentSegment = 0;
    }
    m_takingEvents = true;
    showNextSegment();
}

int32_t ButtonSwitchInputViewController::checkCurrentSwitchState()
{
    return DARingerSwitchStateReader::readCurrentState();
}

size_t ButtonSwitchInputViewController::segmentCount() const
{
    return m_inputs->isSwitchTest() ? m_inputs->switchParameters()->states().size()
                                    : m_inputs->buttonParameters()->segments().size();
}

std::shared_ptr<DAStateRange> ButtonSwitchInputViewController::rangeOfSegment(int32_t index) const
{
    // Frames are drawn in a separate main-queue step, and the index may have passed the last
    // segment by then; null makes showSegmentFrames draw nothing.
    if (index < 0 || static_cast<size_t>(index) >= segmentCount())
        return nullptr;
    if (m_inputs->isSwitchTest())
        return m_inputs->switchParameters()->states()[index]->range();
    return m_inputs->buttonParameters()->segments()[index]->range();
}

void ButtonSwitchInputViewController::showNextSegment()
{
    m_currentSegment += 1;
    m_currentSegmentActionCount = 0;
    // A failure does not cut the test short: the remaining segments are still shown, and the flag
    // decides the status only here. With two segments, the end comes when the index reaches 2.
    if (m_currentSegment < 0 || static_cast<size_t>(m_currentSegment) >= segmentCount()) {
        endTestWithStatusCode(m_buttonFailure ? 900 : 0);
        return;
    }
    performOnMain([this] { showSegmentFrames(); });
}

void ButtonSwitchInputViewController::showSegmentFrames()
{
    auto range = rangeOfSegment(m_currentSegment);
    if (!range)
        return;
    const DAFrameRange display = range->displayAssetRange();
    showTransitionWithRange(range->transitionAssetRange(), [this, display] { playFrames(display, 0); });
}

void ButtonSwitchInputViewController::showTransitionWithRange(DAFrameRange range, Step completion)
{
    // Without a transition the display loop starts straight away. Otherwise the transition plays
    // once and the loop waits for its length: 6 frames take 0.1 seconds.
    if (range.length == 0) {
        completion();
        return;
    }
    playFrames(range, 1);
    performAfter(range.length / 60.0, std::move(completion));
}

void ButtonSwitchInputViewController::playFrames(DAFrameRange range, int repeatCount)
{
    const auto& asset = m_inputs->buttonSwitchSpecification()->asset();
    auto frames = DASpriteImage::imagesFromSprite(m_spriteImage, range, asset->width(), asset->height());
    m_testImage->stopAnimating();
    m_testImage->setAnimationImages(frames.value_or(std::vector<std::shared_ptr<ui::Image>>{}));
    m_testImage->setAnimationRepeatCount(repeatCount);
    // Sixty frames a second: a range of 12 frames lasts 0.2 seconds.
    m_testImage->setAnimationDuration(range.length / 60.0);
    m_testImage->startAnimating();
}

void ButtonSwitchInputViewController::didReceiveButtonEvent(uint64_t event)
{
    const double now = core::Clock::current()->now();
    // Milliseconds, cut to whole ones: 12.3456 seconds become 12345. A clock at or below zero
    // gives 0, since converting a negative double to an unsigned type is undefined.
    const uint64_t timestamp = now > 0 ? static_cast<uint64_t>(now * 1000) : 0;
    auto self = std::static_pointer_cast<ButtonSwitchInputViewController>(sharedSelf());
    performOnMain([self, event, timestamp] { self->handleButtonEvent(static_cast<uint32_t>(event), timestamp); });
}

void ButtonSwitchInputViewController::handleButtonEvent(uint32_t event, uint64_t timestamp)
{
    // The first flag is not lowered again after start, so it is hasEnded that drops late events.
    if (!m_takingEvents || hasEnded())
        return;
    // Done ahead of the verdict, so a refused event restarts the wait as well.
    if (m_parameters->resetTimer())
        performOnMain([this] { resetTimer(); });

    std::string type;
    std::string eventType;
    const bool accepted = m_buttonSwitchState->isEventAcceptable(event, &type, &eventType);
    // Recorded before the verdict is acted on, for two reasons: refused events belong in the
    // report, and showNextSegment may end the test, which builds the report from this list.
    m_allResults->append(core::Dictionary{{"type", type},
                                          {"identifier", m_inputs->identifier()},
                                          {"eventType", eventType},
                                          {"timestamp", static_cast<int64_t>(timestamp)}});
    if (!accepted) {
        m_buttonFailure = true;
        showNextSegment();
        return;
    }
    if (m_inputs->isSwitchTest()) {
        m_currentSegmentActionCount += 1;
        showNextSegment();
        return;
    }
    // An action is a press and its release, so the count rises on the second accepted event of a
    // pair. Two actions need four events: the count is 1 after the second and 2 after the fourth.
    if (m_isSecondEvent) {
        m_currentSegmentActionCount += 1;
        if (m_currentSegmentActionCount >= m_inputs->buttonParameters()->segments()[m_currentSegment]->numberOfActions())
            showNextSegment();
        m_isSecondEvent = false;
    } else {
        m_isSecondEvent = true;
    }
}

void ButtonSwitchInputViewController::resetTimer()
{
    renewBacklightAssertion(kBacklightReason, m_parameters->noInputTimeout() + m_parameters->listenForInputTimeout());
    // This drops a running listen timer too, and only the no-input timer is armed in its place.
    invalidateTimer();
    // A no-input time-out of 0 means none: no alert after every event.
    if (m_parameters->noInputTimeout() > 0)
        armTimer(m_parameters->noInputTimeout(), [this] { noInputTimedOut(); });
}

void ButtonSwitchInputViewController::timedOut()
{
    endTestWithStatusCode(1);
}

void ButtonSwitchInputViewController::noInputTimedOut()
{
    presentNoInputAlert([this] { resetTimer(); },
                        [this] {
                            // Set before moving on: if this was the last segment, showNextSegment
                            // ends the test and picks 900 or 0 from the flag.
                            m_buttonFailure = true;
                            showNextSegment();
                            resetTimer();
                        });
}

void ButtonSwitchInputViewController::endTestWithStatusCode(int64_t code)
{
    // The first end wins. A time-out, an orientation change and the last event can all lead here,
    // and later codes are ignored.
    if (hasEnded())
        return;
    core::Dictionary data;
    if (code == -2)
        log().error("[ERROR] - Button/Switch Input Test: Predicate not found.");
    else if (m_allResults)
        data = core::Dictionary{{"inputEvents", m_allResults->build()}};
    DAInteractiveTestController::endTestWithStatusCode(code, std::move(data));
}

void ButtonSwitchInputViewController::cleanUpWithCompletion(std::function<void()> completion)
{
    auto self = std::static_pointer_cast<ButtonSwitchInputViewController>(sharedSelf());
    auto step = [self, completion = std::move(completion)] {
        // The monitor may complete on another thread, while the timer belongs to the main queue.
        // The hop is asynchronous because teardown may be blocking the main thread, and a
        // synchronous one would then deadlock.
        core::DispatchQueue::main()->async([self] { self->invalidateTimer(); });
        self->releaseBacklightAssertion();
        if (self->m_orientationNotification) {
            core::NotificationCenter::defaultCenter()->removeObserver(self->m_orientationNotification);
            self->m_orientationNotification.reset();
        }
        completion();
    };
    // There is no monitor if setup ended early, so the release runs directly and teardown still
    // gets its signal.
    if (m_buttonEventMonitor)
        m_buttonEventMonitor->stopWithCompletion(step);
    else
        step();
}

void ButtonSwitchInputViewController::teardown()
{
    auto done = core::Semaphore::create();
    cleanUpWithCompletion([done] { done->signal(); });
    // On return the monitor has stopped and the observer is gone, but the timer's cancellation may
    // still be waiting on the main queue.
    done->wait();
}
