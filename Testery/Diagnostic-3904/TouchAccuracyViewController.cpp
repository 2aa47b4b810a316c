/*
 * Runs the tap test from set-up to result. The positions are shuffled once and stored back in the
 * inputs; start() then shows one square, and each completed press is recorded and moves it on. The
 * number of completed taps doubles as the index of the current position, for placing targets and
 * for listing the untapped ones. handleTouchBegan() decides hit or miss, handleTouchEnded() counts
 * and records it, and m_touchStatus links the two. setupWithInputs() has to run before start(),
 * which reads the inputs.
 */
#include <Testery/Diagnostic-3904/TouchAccuracyViewController.h>

#include <Testery/Diagnostic-3904/TouchAccuracyConstants.h>
#include <UI/Color.h>
#include <UI/Layer.h>
#include <UI/LongPressGestureRecognizer.h>
#include <Vexbase/VBColor.h>
#include <random>
#include <utility>
#include <vector>

namespace {

// Falls back to black when the colour text gives no colour, so there is a colour to draw with in
// either case.
ui::Color targetColor()
{
    return colorWithHexValue(TouchAccuracyViewController::kTargetColor, nullptr).value_or(ui::Color::blackColor());
}

// Rounds to single precision and widens again, so 0.1 becomes about 0.100000001. Reported numbers
// then match the precision in which touch points and coordinates are kept.
core::Value floatNumber(double value)
{
    return core::Value(static_cast<double>(static_cast<float>(value)));
}

// One generator per thread, seeded from the system's entropy: no caller gives a seed.
std::mt19937_64& generator()
{
    thread_local std::mt19937_64 engine{std::random_device{}()};
    return engine;
}

}

// A Fisher-Yates shuffle on a copy: with three entries, step 0 picks among offsets 0 to 2 and step
// 1 among 0 to 1, which makes all six orders equally likely.
core::Array TouchAccuracyViewController::shuffledPositions(const core::Array& positions)
{
    std::vector<core::Value> list = positions.values();
    const size_t n = list.size();
    auto& engine = generator();
    // Written as i + 1 < n because n - 1 would wrap around for an empty list.
    for (size_t i = 0; i + 1 < n; ++i) {
        std::uniform_int_distribution<size_t> below(0, n - i - 1);
        std::swap(list[i], list[i + below(engine)]);
    }
    return core::Array(std::move(list));
}

void TouchAccuracyViewController::shufflePositions()
{
    m_inputs->setPositions(shuffledPositions(m_inputs->positions()));
}

void TouchAccuracyViewController::setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs,
                                                  std::shared_ptr<VKResponder>)
{
    // Null inputs or inputs of another type end up as a default TouchAccuracyInputs, so m_inputs
    // is not null after set-up.
    m_inputs = std::dynamic_pointer_cast<TouchAccuracyInputs>(inputs);
    if (!m_inputs)
        m_inputs = std::make_shared<TouchAccuracyInputs>();
    m_goodTaps = m_badTaps = 0;
    m_allResults.clear();
    m_touchStatus = kNoPress;
    setUpTouchTest(m_inputs->connectedToPowerRequired(), m_inputs->noInputTimeout());
    // Shuffling comes before posting, so the posted configuration lists the positions in the order
    // in which they are shown.
    shufflePositions();
    postConfiguration({
        {kDABlockWidth, static_cast<double>(m_inputs->blockWidth())},
        {kDABlockHeight, static_cast<double>(m_inputs->blockHeight())},
        {kDAPositions, m_inputs->positions()},
        {kDANoInputTimeoutTouchAccuracy, m_inputs->noInputTimeout()},
        {kDAPartialInputTimeout, m_inputs->partialInputTimeout()},
        {kDAConnectedToPowerRequiredTouchAccuracy, m_inputs->connectedToPowerRequired()},
    });
}

void TouchAccuracyViewController::start()
{
    // The test can end between set-up and start, for example on power loss; no view or timer is
    // set up then.
    if (hasEnded())
        return;
    takeBacklightAssertion(m_inputs->noInputTimeout());
    setupView();
    // The controller owns the recognizer and the recognizer owns the callback, so a strong capture
    // here would be a cycle that keeps both alive.
    std::weak_ptr<TouchAccuracyViewController> weak =
        std::dynamic_pointer_cast<TouchAccuracyViewController>(sharedSelf());
    auto press = ui::LongPressGestureRecognizer::create();
    // With no minimum duration the press begins at touch-down, so even a quick tap is reported.
    press->setMinimumPressDuration(0);
    press->addTarget(weak, [weak](ui::GestureRecognizer& recognizer) {
        if (auto self = weak.lock())
            self->handleTouch(recognizer);
    });
    m_pressRecognizer = press;
    view()->addGestureRecognizer(press);
    armNoInputTimer();
    watchPower();
}

void TouchAccuracyViewController::setupView()
{
    view()->setBackgroundColor(ui::Color::whiteColor());
    m_targetView = ui::View::create(ui::Rect{{0, 0}, {m_inputs->blockWidth(), m_inputs->blockHeight()}});
    m_targetView->layer()->setBorderColor(targetColor());
    m_targetView->layer()->setBorderWidth(kBorderWidth);
    m_targetView->setBackgroundColor(ui::Color::clearColor());
    view()->addSubview(m_targetView);
    placeNextTarget(*m_targetView);
}

void TouchAccuracyViewController::placeNextTarget(ui::View& target)
{
    const auto index = static_cast<size_t>(totalTaps());
    log().info("Index of the next target: %lu", static_cast<unsigned long>(index));
    const auto& positions = m_inputs->positions();
    // With an empty list the square stays where setupView() made it, at the origin, and no event
    // is posted.
    if (index >= positions.size())
        return;
    const core::Dictionary* position = positions[index].ifDictionary();
    auto coordinate = [position](const char* key) {
        // A missing coordinate, or an entry that is not a dictionary, counts as 0.
        auto value = position ? position->find(key) : nullptr;
        return value ? static_cast<double>(static_cast<float>(value->doubleValue())) : 0.0;
    };
    target.setCenter({coordinate(kDAxPositionTouchAccuracy), coordinate(kDAyPositionTouchAccuracy)});
    auto frame = target.frame();
    postInteractiveTestEvent("TapTargetAppeared", {
                                                      {"width", floatNumber(frame.width())},
                                                      {"height", floatNumber(frame.height())},
                                                      {"x", floatNumber(target.center().x)},
                                                      {"y", floatNumber(target.center().y)},
                                                  });
}

void TouchAccuracyViewController::handleTouch(ui::GestureRecognizer& recognizer)
{
    if (hasEnded())
        return;
    switch (recognizer.state()) {
    case ui::GestureRecognizerState::Began:
        handleTouchBegan(recognizer);
        break;
    case ui::GestureRecognizerState::Ended:
    // A cancelled press still uses up the target, with the hit or miss decided when it began.
    case ui::GestureRecognizerState::Cancelled:
        handleTouchEnded();
        break;
    default:
        break;
    }
}

void TouchAccuracyViewController::handleTouchBegan(ui::GestureRecognizer& recognizer)
{
    // A second press that begins before the first is completed is ignored. This also holds after
    // the last tap, when the status is not reset.
    if (m_touchStatus != kNoPress)
        return;
    auto location = recognizer.locationInView(view().get());
    m_touchLocation = {static_cast<float>(location.x), static_cast<float>(location.y)};
    // Hit or miss is fixed here, where the press begins; sliding on or off the square later has no
    // effect.
    if (view()->hitTest(m_touchLocation) == m_targetView.get()) {
        log().info("#%d Hit!", totalTaps());
        m_touchStatus = kPressInside;
        auto target = m_targetView;
        ui::View::animate(kFillDuration, [target] { target->setBackgroundColor(targetColor()); });
    } else {
        log().info("#%d Missed!", totalTaps());
        m_touchStatus = kPressOutside;
    }
}

void TouchAccuracyViewController::handleTouchEnded()
{
    // An end without an accepted beginning adds no tap.
    if (m_touchStatus == kNoPress)
        return;
    const bool hit = m_touchStatus == kPressInside;
    if (hit)
        ++m_goodTaps;
    else
        ++m_badTaps;
    const auto center = m_targetView->center();
    m_allResults.append(core::Dictionary{
        {"tapX", floatNumber(m_touchLocation.x)},
        {"tapY", floatNumber(m_touchLocation.y)},
        {"targetX", floatNumber(center.x)},
        {"targetY", floatNumber(center.y)},
        {"hit", hit},
    });
    checkForNextTarget();
}

void TouchAccuracyViewController::checkForNextTarget()
{
    // Restarts the full partial-input wait after each tap. The last tap passes here too, but the
    // test then ends in the same call, before the timer can fire.
    armTimer(m_inputs->partialInputTimeout(), [this] { timedOut(); });
    renewBacklightAssertion(m_inputs->partialInputTimeout());
    if (totalTaps() < m_inputs->numberOfBlocks()) {
        m_touchLocation = {0, 0};
        m_touchStatus = kNoPress;
        m_targetView->setBackgroundColor(ui::Color::clearColor());
        placeNextTarget(*m_targetView);
        return;
    }
    endTestWithStatusCode(m_badTaps >= 1 ? 1 : 0);
}

void TouchAccuracyViewController::timedOut()
{
    const auto& positions = m_inputs->positions();
    // Starts at the first position without a completed tap: after two taps of five, entries 2, 3
    // and 4 are added. A press still held down has not been counted, so its target is listed here
    // as untapped.
    for (auto i = static_cast<size_t>(totalTaps()); i < positions.size(); ++i) {
        const core::Dictionary* position = positions[i].ifDictionary();
        auto raw = [position](const char* key) {
            auto value = position ? position->find(key) : nullptr;
            // The given value is passed on unrounded, unlike in handleTouchEnded(), so an integer
            // stays an integer.
            return value ? *value : core::Value::null();
        };
        m_allResults.append(core::Dictionary{
            {"tapX", core::Value::null()},
            {"tapY", core::Value::null()},
            {"targetX", raw(kDAxPositionTouchAccuracy)},
            {"targetY", raw(kDAyPositionTouchAccuracy)},
            {"hit", false},
        });
    }
    endTestWithStatusCode(1);
}

core::Dictionary TouchAccuracyViewController::testResultData() const
{
    return {{"allTaps", m_allResults.build()}};
}
