// platform/UI/TouchWearer_test.cpp
#include <UI/TouchWearer.h>

#include <Core/VirtualClock.h>
#include <System/SystemReset.h>
#include <System/WearerDispatch.h>
#include <UI/Touch.h>
#include <UI/Window.h>
#include <gtest/gtest.h>

using namespace ui;

namespace {
// Writes each callback down as "phase finger x,y" in this view's coordinates, cut to whole
// numbers, so a test can compare phase, finger, place and delivery order in one list.
class TouchLog : public View {
public:
    using View::View;
    void touchesBegan(const TouchSet& t, const std::shared_ptr<TouchEvent>&) override { add("began", t); }
    void touchesMoved(const TouchSet& t, const std::shared_ptr<TouchEvent>&) override { add("moved", t); }
    void touchesEnded(const TouchSet& t, const std::shared_ptr<TouchEvent>&) override { add("ended", t); }
    std::vector<std::string> entries;

private:
    void add(const char* phase, const TouchSet& touches)
    {
        for (const auto& t : touches) {
            auto p = t->locationInView(this);
            entries.push_back(std::string(phase) + " " + std::to_string(t->finger()) + " " +
                              std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)));
        }
    }
};

core::Dictionary point(double t, double x, double y)
{
    return core::Dictionary{{"t", t}, {"x", x}, {"y", y}};
}
}

TEST(TouchWearer, TheWearersTouchesArePlayedOnTheKeyWindowInFront)
{
    core::VirtualTime time;
    sys::SystemReset::resetForTesting();
    auto window = Window::create({0, 0, 184, 224});
    auto log = std::make_shared<TouchLog>(Rect{0, 0, 184, 224});
    window->addSubview(log);
    auto dispatch = sys::WearerDispatch::shared();
    EXPECT_EQ(dispatch->deliver({"tap", {{"point", core::Array{10, 20}}}}), 0u) << "no window in front yet";

    window->makeKeyAndVisible();
    EXPECT_EQ(dispatch->deliver({"tap", {{"point", core::Array{10, 20}}, {"hold", 0.1}}}), 1u);
    // Virtual time runs past the 0.1 s hold, so the lift has been played before the log is
    // compared.
    time.advance(0.2);
    EXPECT_EQ(log->entries, (std::vector<std::string>{"began 0 10,20", "ended 0 10,20"}));

    log->entries.clear();
    // Finger 1 is down from 0 to 0.2 s. Finger 2 has a single point at 0.1 s, which is both its
    // touch-down and its lift, so its two entries fall between those of finger 1.
    core::Array fingers{core::Dictionary{{"finger", 1}, {"path", core::Array{point(0, 50, 50), point(0.2, 60, 70)}}},
                        core::Dictionary{{"finger", 2}, {"path", core::Array{point(0.1, 100, 100)}}}};
    dispatch->deliver({"touch", {{"fingers", fingers}}});
    time.advance(0.5);
    // Finger 1 lifts at 60,70 after going down at 50,50, so its last point gives a move and then
    // an end. Finger 2 lifts where it went down and gets no move.
    EXPECT_EQ(log->entries, (std::vector<std::string>{"began 1 50,50", "began 2 100,100", "ended 2 100,100",
                                                      "moved 1 60,70", "ended 1 60,70"}))
        << "a lift somewhere else moves there first";

    log->entries.clear();
    window->setHidden(true);
    EXPECT_EQ(dispatch->deliver({"tap", {{"point", core::Array{10, 20}}}}), 0u) << "a hidden window is not in front";
    sys::SystemReset::resetForTesting();
}

TEST(TouchWearer, ATouchPathBecomesInjectorStepsInTimeOrder)
{
    // The points are given out of order (0.3, 0, 0.1) and must come back sorted by time: the
    // earliest begins the touch, the latest ends it and the one between is a move.
    core::Dictionary fields{{"path", core::Array{point(0.3, 3, 3), point(0, 1, 1), point(0.1, 2, 2)}}};
    auto steps = TouchWearer::touchSteps(fields);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].phase, TouchPhase::Began);
    EXPECT_EQ(steps[0].point.x, 1);
    EXPECT_EQ(steps[1].phase, TouchPhase::Moved);
    EXPECT_EQ(steps[2].phase, TouchPhase::Ended);
    EXPECT_EQ(steps[2].at, 0.3);
    // Malformed fields give an empty result instead of a failure: a path that is text, and below
    // it a point with one coordinate.
    EXPECT_TRUE(TouchWearer::touchSteps({{"path", "nowhere"}}).empty());
    EXPECT_FALSE(TouchWearer::point({{"point", core::Array{1}}}));
}
