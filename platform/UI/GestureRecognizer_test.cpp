// platform/UI/GestureRecognizer_test.cpp
#include <Core/VirtualClock.h>
#include <UI/Control.h>
#include <UI/LongPressGestureRecognizer.h>
#include <UI/PanGestureRecognizer.h>
#include <UI/TapGestureRecognizer.h>
#include <UI/TouchInjector.h>
#include <UI/View.h>
#include <gtest/gtest.h>

using namespace ui;

namespace {
using State = GestureRecognizerState;

// A root view 200 x 200 with a target view inset by (50, 40).
struct Screen {
    // The target covers x 50 to 150 and y 40 to 160 in root coordinates, which is how the injected
    // points below are given. A touch at (70, 70) hits it and one at (10, 10) misses it.
    std::shared_ptr<View> root = std::make_shared<View>(Rect{0, 0, 200, 200});
    std::shared_ptr<View> target = std::make_shared<View>(Rect{50, 40, 100, 120});
    Screen() { root->addSubview(target); }
};

// The states a recognizer's actions saw, in order.
struct StateLog {
    std::vector<State> states;
    // The returned lambda holds a plain pointer to this log, so the log must stay where it is and
    // outlive every delivery. The tests declare it before the recognizer that uses it.
    GestureRecognizer::Action action()
    {
        return [this](GestureRecognizer& r) { states.push_back(r.state()); };
    }
};

// Vetoes each recognizer that asks it, to show what happens when a gesture meets its conditions
// but may not begin.
class Refusing : public GestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return false; }
};
}

// Records state, translation, velocity and location at each action, then compares them with values
// worked out by hand from the injected moves.
TEST(PanGestureRecognizer, TranslationAndVelocityFromInjectedTouches)
{
    core::VirtualTime time;
    Screen screen;
    std::vector<State> states;
    std::vector<Point> translations, velocities, locations;
    auto pan = PanGestureRecognizer::create();
    // The downcast holds because this action is added to the pan alone. Values are captured inside
    // the action because the recognizer resets after the gesture.
    pan->addAction([&](GestureRecognizer& r) {
        auto& p = static_cast<PanGestureRecognizer&>(r);
        states.push_back(p.state());
        translations.push_back(p.translationInView(screen.root.get()));
        velocities.push_back(p.velocityInView(screen.root.get()));
        locations.push_back(p.locationInView(screen.target.get()));
    });
    screen.target->addGestureRecognizer(pan);
    TouchInjector touches(screen.root);
    // 10 moves of 10 points every 0.05 s: 200 points per second to the right, 40 per second down.
    touches.drag({60, 50}, {160, 70}, 0.5, 10);
    // Advancing by the drag's whole length takes the clock to its last step, so the lift has been
    // delivered before the checks.
    time.advance(0.5);

    // Must be an ASSERT: it leaves the test on failure, where front() and back() on an empty
    // vector would be undefined.
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), State::Began);
    EXPECT_EQ(states.back(), State::Ended);
    // Written as i + 1 < size() because size() - 1 would wrap around for an empty unsigned size.
    for (size_t i = 1; i + 1 < states.size(); ++i)
        EXPECT_EQ(states[i], State::Changed);
    // It began at the first move past the 10-point hysteresis (10.2 points out): one action per move, then
    // the end.
    EXPECT_EQ(states.size(), 11u);
    // Translation counts from the touch-down point, not from where the hysteresis was passed: the
    // first move already reports its full 10 points.
    EXPECT_NEAR(translations.front().x, 10, 1e-9);
    EXPECT_NEAR(translations.back().x, 100, 1e-9);
    EXPECT_NEAR(translations.back().y, 20, 1e-9);
    // Each move covers (10, 2) in 0.05 s, which gives 10 / 0.05 = 200 and 2 / 0.05 = 40 points per
    // second.
    EXPECT_NEAR(velocities.back().x, 200, 1e-6);
    EXPECT_NEAR(velocities.back().y, 40, 1e-6);
    // Location in the target's own coordinates: the lift point less the target's origin.
    EXPECT_NEAR(locations.back().x, 110, 1e-9);
    // (160, 70) less (50, 40) is (110, 30). The x lies beyond the target's width of 100, so the
    // pan goes on following a finger that has left its view.
    EXPECT_NEAR(locations.back().y, 30, 1e-9);
    EXPECT_EQ(pan->state(), State::Possible);   // reset after the gesture

    // Velocity is that of the latest moves: slow for half a second (40 pt/s), then fast (400 pt/s).
    std::vector<TouchInjector::Step> steps{{0, TouchPhase::Began, {60, 100}}};
    // x and t are running sums: ten steps of 2 bring x to 80, four steps of 20 bring it to 160. An
    // average over the whole 0.7 s would be about 143 points per second, so the expected 400
    // proves that only recent moves count.
    double x = 60, t = 0;
    for (int i = 0; i < 10; ++i)
        steps.push_back({t += 0.05, TouchPhase::Moved, {x += 2, 100}});
    for (int i = 0; i < 4; ++i)
        steps.push_back({t += 0.05, TouchPhase::Moved, {x += 20, 100}});
    // The lift shares its time with the last move, so no pause lowers the final velocity.
    steps.push_back({t, TouchPhase::Ended, {x, 100}});
    touches.play(steps);
    time.advance(t);
    EXPECT_NEAR(velocities.back().x, 400, 1e-6);
    EXPECT_NEAR(translations.back().x, 100, 1e-9);
}

// The injector is driven by hand here, without advancing the clock, so each state can be checked
// straight after the touch that causes it.
TEST(PanGestureRecognizer, TouchCountsAxesAndTranslationReset)
{
    core::VirtualTime time;
    Screen screen;
    auto pan = PanGestureRecognizer::create();
    pan->setMaximumNumberOfTouches(2);
    StateLog log;
    size_t touchesAtBegin = 0;
    pan->addAction([&](GestureRecognizer& r) {
        log.states.push_back(r.state());
        if (r.state() == State::Began)
            touchesAtBegin = r.numberOfTouches();
    });
    screen.target->addGestureRecognizer(pan);
    TouchInjector touches(screen.root);

    // Two fingers: the centroid moves 15 points, so the pan begins with two touches.
    touches.down({60, 60}, 0);
    // The centroid starts at x = 70. Moving finger 0 takes it to 77.5, still within the
    // hysteresis; moving finger 1 takes it to 85, which is the 15 points expected below.
    touches.down({80, 60}, 1);
    touches.move({75, 60}, 0);
    touches.move({95, 60}, 1);
    EXPECT_EQ(touchesAtBegin, 2u);
    EXPECT_NEAR(pan->translationInView(nullptr).x, 15, 1e-9);
    // Setting the translation to zero makes the current centroid the new origin. Finger 1 then
    // moves 5 points, which shifts the centroid of two fingers by 2.5.
    pan->setTranslation({0, 0}, nullptr);
    touches.move({100, 60}, 1);
    EXPECT_NEAR(pan->translationInView(nullptr).x, 2.5, 1e-9);
    // One finger lifts: the translation does not jump, the pan goes on.
    touches.up(1);
    // The centroid itself drops from 87.5 to 75 when finger 1 leaves. The recognizer has to absorb
    // that 12.5-point shift, or content dragged by it would jump.
    EXPECT_NEAR(pan->translationInView(nullptr).x, 2.5, 1e-9);
    EXPECT_EQ(pan->state(), State::Changed);
    touches.up(0);
    EXPECT_EQ(log.states.back(), State::Ended);

    // Horizontal only: a vertical drag fails it; a horizontal one works.
    pan->setAllowedAxes(PanAxes::Horizontal);
    log.states.clear();
    touches.down({100, 60});
    // A move of (2, 20) is clearly vertical. The pan stays Failed while the finger is down and
    // sends no action, which the empty log confirms.
    touches.move({102, 80});
    EXPECT_EQ(pan->state(), State::Failed);
    touches.up(0);
    EXPECT_TRUE(log.states.empty());
    touches.down({100, 60});
    // A move of (12, 3) is about 12.4 points long and mainly horizontal, so it begins despite the
    // small vertical part.
    touches.move({112, 63});
    EXPECT_EQ(pan->state(), State::Began);
    touches.up(0);
}

// Table test: each case plays timed touches on a fresh recognizer and says whether exactly one
// Recognized action must result.
TEST(TapGestureRecognizer, TapsAndWhatMakesThemFail)
{
    struct Case {
        const char* name;
        int tapsRequired;
        std::vector<TouchInjector::Step> steps;
        bool recognized;
    };
    using P = TouchPhase;
    // Step times are seconds from the start of playing. The wobble is (6, 4), about 7.2 points,
    // and is tolerated; 15 points is not. For the double tap, 0.25 s from lift to next touch is in
    // time and 0.45 s is too late.
    const Case cases[] = {
        {"a tap", 1, {{0, P::Began, {70, 70}}, {0.1, P::Ended, {70, 70}}}, true},
        {"a small wobble", 1, {{0, P::Began, {70, 70}}, {0.05, P::Moved, {76, 74}}, {0.1, P::Ended, {76, 74}}}, true},
        {"moved too far", 1, {{0, P::Began, {70, 70}}, {0.05, P::Moved, {85, 70}}, {0.1, P::Ended, {85, 70}}}, false},
        {"cancelled", 1, {{0, P::Began, {70, 70}}, {0.05, P::Cancelled, {}}}, false},
        {"outside its view", 1, {{0, P::Began, {10, 10}}, {0.1, P::Ended, {10, 10}}}, false},
        {"double tap in time", 2,
         {{0, P::Began, {70, 70}}, {0.05, P::Ended, {70, 70}}, {0.3, P::Began, {70, 70}}, {0.35, P::Ended, {70, 70}}},
         true},
        {"second tap too late", 2,
         {{0, P::Began, {70, 70}}, {0.05, P::Ended, {70, 70}}, {0.5, P::Began, {70, 70}}, {0.55, P::Ended, {70, 70}}},
         false},
        {"two fingers for a one-finger tap", 1,
         {{0, P::Began, {70, 70}, 0}, {0.01, P::Began, {90, 70}, 1}, {0.1, P::Ended, {70, 70}, 0},
          {0.1, P::Ended, {90, 70}, 1}},
         false},
    };
    // Clock, views, log and recognizer are built anew for each case, so a failed or half-finished
    // tap cannot affect the next one.
    for (const auto& c : cases) {
        core::VirtualTime time;
        Screen screen;
        StateLog log;
        auto tap = TapGestureRecognizer::create(log.action());
        tap->setNumberOfTapsRequired(c.tapsRequired);
        screen.target->addGestureRecognizer(tap);
        TouchInjector touches(screen.root);
        touches.play(c.steps);
        // One second goes past the longest case (0.55 s) and leaves time for a pending wait for
        // another tap to run out.
        time.advance(1);
        EXPECT_EQ(log.states == std::vector<State>{State::Recognized}, c.recognized) << c.name;
        EXPECT_EQ(tap->state(), State::Possible) << c.name;   // ready for the next one
    }
}

TEST(LongPressGestureRecognizer, HoldLongEnoughThenLift)
{
    // moveBy selects the movement: above 0 the finger moves that many points at 0.1 s, before the
    // minimum; below 0 it moves to (90, 70) at 0.1 s after the minimum; 0 means no movement.
    struct Case { const char* name; double minimum; double hold; double moveBy; std::vector<State> states; };
    const Case cases[] = {
        {"held past the minimum", 0.5, 0.8, 0, {State::Began, State::Ended}},
        {"lifted too soon", 0.5, 0.3, 0, {}},
        {"moved too far first", 0.5, 0.8, 15, {}},
        {"moves after it began change it", 0.5, 0.8, -1, {State::Began, State::Changed, State::Ended}},
        {"no minimum: begins at touch-down", 0, 0.2, 0, {State::Began, State::Ended}},
    };
    for (const auto& c : cases) {
        core::VirtualTime time;
        Screen screen;
        StateLog log;
        // Stays -1 unless a Began action arrives, so a press that never begins cannot pass for one
        // that began at time 0.
        double beganAt = -1;
        double start = time.monotonic();
        auto press = LongPressGestureRecognizer::create(log.action());
        // A second action beside the log's: both are called, and this one notes the virtual time
        // at which the press begins.
        press->addAction([&](GestureRecognizer& r) {
            if (r.state() == State::Began)
                beganAt = time.monotonic() - start;
        });
        press->setMinimumPressDuration(c.minimum);
        screen.target->addGestureRecognizer(press);
        TouchInjector touches(screen.root);
        std::vector<TouchInjector::Step> steps{{0, TouchPhase::Began, {70, 70}}};
        if (c.moveBy > 0)
            steps.push_back({0.1, TouchPhase::Moved, {70 + c.moveBy, 70}});
        // With a minimum of 0.5 s this move comes at 0.6 s, after the press has begun and before
        // the lift at 0.8 s, which keeps the steps in time order.
        if (c.moveBy < 0)
            steps.push_back({c.minimum + 0.1, TouchPhase::Moved, {90, 70}});
        steps.push_back({c.hold, TouchPhase::Ended, c.moveBy < 0 ? Point{90, 70} : Point{70, 70}});
        touches.play(steps);
        time.advance(1);
        EXPECT_EQ(log.states, c.states) << c.name;
        // Every non-empty expected list starts with Began, so only those cases have a begin time
        // to compare. It must equal the minimum, 0.5 s for example, and not the time of the lift.
        if (!c.states.empty()) {
            EXPECT_NEAR(beganAt, c.minimum, 1e-9) << c.name;
        }
    }
    // With no minimum the press has begun by the time the touch-down has been delivered.
    core::VirtualTime time;
    Screen screen;
    auto press = LongPressGestureRecognizer::create();
    press->setMinimumPressDuration(0);
    screen.target->addGestureRecognizer(press);
    TouchInjector touches(screen.root);
    touches.down({70, 70});
    // The clock has not moved since down(), so the begin cannot have come from a timer that still
    // had to fire.
    EXPECT_EQ(press->state(), State::Began);
    touches.up(0);
}

TEST(GestureRecognizer, TapAndLongPressOnOneViewShareItsTouches)
{
    core::VirtualTime time;
    Screen screen;
    StateLog taps, presses;
    auto tap = TapGestureRecognizer::create(taps.action());
    auto press = LongPressGestureRecognizer::create(presses.action());
    screen.target->addGestureRecognizer(tap);
    screen.target->addGestureRecognizer(press);
    TouchInjector touches(screen.root);

    touches.tap({70, 70}, 0.1);
    time.advance(0.2);
    EXPECT_EQ(taps.states, (std::vector<State>{State::Recognized}));
    EXPECT_TRUE(presses.states.empty());

    touches.press({70, 70}, 0.9);
    time.advance(1);
    EXPECT_EQ(taps.states.size(), 1u);   // the long press made the tap fail
    EXPECT_EQ(presses.states, (std::vector<State>{State::Began, State::Ended}));
}

TEST(GestureRecognizer, DelegateEnabledFlagAndTheViewsOwnTouches)
{
    core::VirtualTime time;
    Screen screen;
    // In root coordinates the button covers x 60 to 100 and y 50 to 80, so touches at (70, 60)
    // land on it and touches at (120, 100) reach only the target.
    auto button = std::make_shared<Control>(Rect{10, 10, 40, 30});
    screen.target->addSubview(button);
    int upInside = 0, cancels = 0;
    button->addAction([&](Control&) { ++upInside; }, ControlEvent::TouchUpInside);
    button->addAction([&](Control&) { ++cancels; }, ControlEvent::TouchCancel);
    StateLog pans;
    auto pan = PanGestureRecognizer::create(pans.action());
    screen.target->addGestureRecognizer(pan);
    TouchInjector touches(screen.root);

    // A tap on the button reaches it; a drag that starts on it becomes a pan and cancels its touch.
    touches.tap({70, 60});
    time.advance(0.1);
    EXPECT_EQ(upInside, 1);
    touches.drag({70, 60}, {70, 140}, 0.2, 4);
    time.advance(0.2);
    // The count is still the 1 from the tap: the drag's touch was cancelled when the pan began, so
    // its lift counts as no press of the button.
    EXPECT_EQ(upInside, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(pans.states.front(), State::Began);

    // A delegate that refuses: the pan fails without actions and the button keeps its touch.
    auto refusing = std::make_shared<Refusing>();
    // The local variable keeps the delegate alive while it is set, whichever way the recognizer
    // holds it.
    pan->setDelegate(refusing);
    pans.states.clear();
    touches.drag({70, 60}, {75, 140}, 0.2, 4);
    time.advance(0.2);
    EXPECT_TRUE(pans.states.empty());
    EXPECT_EQ(cancels, 1);

    // Disabled in the middle of a pan: it is cancelled.
    pan->setDelegate({});
    touches.down({120, 100});
    touches.move({120, 130});
    EXPECT_EQ(pans.states.back(), State::Began);
    // The Cancelled action arrives during this call, since it is checked before any further touch
    // or clock step.
    pan->setEnabled(false);
    EXPECT_EQ(pans.states.back(), State::Cancelled);
    touches.move({120, 150});
    touches.up(0);
    EXPECT_EQ(pans.states.back(), State::Cancelled);
    // Enabled again only after the finger has lifted, so the next drag starts with a touch of its
    // own and runs through to Ended.
    pan->setEnabled(true);
    touches.drag({120, 100}, {120, 150}, 0.1, 2);
    time.advance(0.1);
    EXPECT_EQ(pans.states.back(), State::Ended);
}
