/*
 * Drives crown scrolling from end to end with a simulated HID system and virtual time: events
 * enter at the service, and the tests look at the scroll view's offset and its delegate. The
 * fixture shares its own HID system and drops any installed crown scrolling, so each watch starts
 * with a fresh client. The first test checks which scroll view may move, the second when a turn
 * ends.
 */
#include <Core/VirtualClock.h>
#include <Hardware/HIDEventSystem.h>
#include <UI/Application.h>
#include <UI/ScrollView.h>
#include <UI/Window.h>
#include <Zestor/ZUICCrownInput.h>
#include <Zestor/ZUICCrownScrolling.h>
#include <gtest/gtest.h>

namespace {

// Counts how often the scroll view reports coming to rest, which is how the tests see the end of a
// turn.
class RestLog : public ui::ScrollViewDelegate {
public:
    int rests = 0;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override { ++rests; }
};

// A watch with a crown service, a key window holding a paged scroll view of five 100-point pages.
struct CrownWatch {
    core::VirtualTime time;
    std::shared_ptr<hw::HIDEventSystem> system = hw::HIDEventSystem::create();
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 100, 100});
    std::shared_ptr<ui::ScrollView> scroll = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 100, 100});
    std::shared_ptr<RestLog> log = std::make_shared<RestLog>();

    CrownWatch()
    {
        system->addService(hw::HIDService::create({{"PrimaryUsagePage", 0xFF0B}, {"PrimaryUsage", 1}}, 7));
        hw::HIDEventSystem::setShared(system);
        // An instance left installed would keep its client of the earlier system, and
        // ensureInstalled would return early without connecting to this one.
        ZUICCrownScrolling::resetForTesting();
        scroll->setContentSize({100, 500});
        scroll->setPagingEnabled(true);
        scroll->setDelegate(log);
        window->addSubview(scroll);
        window->makeKeyAndVisible();
    }
    ~CrownWatch()
    {
        ZUICCrownScrolling::resetForTesting();
        scroll->resignFirstResponder();
        window->setHidden(true);
        hw::HIDEventSystem::setShared({});
    }
    void turn(double steps, uint32_t type = hw::kHIDEventTypeScroll)
    {
        // The steps are the event's second value, the field with index 1 that the callback reads.
        system->dispatchEventFrom({{"PrimaryUsagePage", 0xFF0B}, {"PrimaryUsage", 1}},
                                  hw::HIDEvent::create(type, {0.0, steps}));
        // The event passes through the client's queue and then the main queue. The two advances
        // add up to 0.02 seconds, far below kStopDelay, so consecutive turns count as one.
        time.advance(0.01);
        time.advance(0.01);
    }
};

}

TEST(ZUICCrownScrolling, CrownStepsScrollTheKeyWindowsCrownScrollingFirstResponder)
{
    struct Case {
        const char* what;
        int direction;          // for zuic_setCrownInputScrollDirection
        bool firstResponder;
        bool keyWindow;
        double steps;
        double offset;          // after the steps, before the stop
    };
    // Offsets start at 0 for every case. Ten steps give 20 points; ten steps back would give -20,
    // but the content stays at its start.
    const Case cases[] = {
        {"vertical, first responder", 2, true, true, 10, 10 * ZUICCrownScrolling::kPointsPerStep},
        {"turned back", 2, true, true, -10, 0},
        {"not the first responder", 2, false, true, 10, 0},
        {"crown scrolling off", 0, true, true, 10, 0},
        {"window not key", 2, true, false, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CrownWatch watch;
        zuic_setCrownInputScrollDirection(*watch.scroll, c.direction);
        // With direction 0 the call above installs nothing, so this makes sure the crown is
        // running and only the scroll view's setting keeps it still.
        ZUICCrownScrolling::ensureInstalled();
        if (c.firstResponder) {
            ASSERT_TRUE(watch.scroll->becomeFirstResponder());
        }
        if (!c.keyWindow) {
            // Making another window key leaves the first responder of the watch's window in place,
            // as checked below.
            auto other = ui::Window::create({0, 0, 100, 100});
            other->makeKeyAndVisible();
            watch.turn(c.steps);
            other->setHidden(true);
        } else {
            watch.turn(c.steps);
        }
        EXPECT_DOUBLE_EQ(watch.scroll->contentOffset().y, std::max(0.0, c.offset));
        EXPECT_EQ(watch.window->firstResponder() == watch.scroll, c.firstResponder);
    }
}

TEST(ZUICCrownScrolling, APauseAfterTheLastStepBringsThePagesToRest)
{
    CrownWatch watch;
    zuic_setCrownInputScrollDirection(*watch.scroll, 2);
    ASSERT_TRUE(watch.scroll->becomeFirstResponder());
    watch.turn(20);   // 40 points
    watch.turn(10);   // 60 points: past the middle of the first page
    watch.turn(0.0, 1);   // not a scroll event: nothing
    EXPECT_DOUBLE_EQ(watch.scroll->contentOffset().y, 60);
    // Adds 0.125 seconds to the few hundredths the turns took, still short of the 0.25 that ends a
    // turn.
    watch.time.advance(ZUICCrownScrolling::kStopDelay / 2);
    EXPECT_EQ(watch.log->rests, 0) << "still turning";
    watch.time.advance(ZUICCrownScrolling::kStopDelay);
    EXPECT_EQ(watch.log->rests, 1);
    // 60 of 100 points is past the middle, so paging settles on the second page, at 100.
    EXPECT_DOUBLE_EQ(watch.scroll->contentOffset().y, 100);
    watch.time.advance(1);
    EXPECT_EQ(watch.log->rests, 1) << "one rest per turn";
}
