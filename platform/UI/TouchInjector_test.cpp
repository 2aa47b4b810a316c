// platform/UI/TouchInjector_test.cpp
#include <Core/VirtualClock.h>
#include <UI/Touch.h>
#include <UI/TouchInjector.h>
#include <UI/View.h>
#include <gtest/gtest.h>

using namespace ui;

namespace {
// Records the touches it is handed: phase, finger and location in its own coordinates.
class TouchLog : public View {
public:
    using View::View;
    struct Entry {
        TouchPhase phase;
        int finger;
        Point location;
        bool operator==(const Entry&) const = default;
    };
    void touchesBegan(const TouchSet& t, const std::shared_ptr<TouchEvent>&) override { add(t); }
    void touchesMoved(const TouchSet& t, const std::shared_ptr<TouchEvent>&) override { add(t); }
    void touchesEnded(const TouchSet& t, const std::shared_ptr<TouchEvent>&) override { add(t); }
    void touchesCancelled(const TouchSet& t, const std::shared_ptr<TouchEvent>&) override { add(t); }
    std::vector<Entry> entries;

private:
    void add(const TouchSet& touches)
    {
        for (const auto& t : touches)
            entries.push_back({t->phase(), t->finger(), t->locationInView(this)});
    }
};
}

TEST(TouchInjector, TouchesGoToTheViewUnderTheFingerAndStayWithIt)
{
    core::VirtualTime time;
    auto root = std::make_shared<View>(Rect{0, 0, 200, 200});
    auto left = std::make_shared<TouchLog>(Rect{0, 0, 100, 200});
    auto right = std::make_shared<TouchLog>(Rect{100, 0, 100, 200});
    root->addSubview(left);
    root->addSubview(right);
    TouchInjector touches(root);

    touches.down({40, 50});
    touches.move({150, 60});   // moves over the other view: the touch stays with the one it went down on
    touches.up(0);
    using E = TouchLog::Entry;
    EXPECT_EQ(left->entries, (std::vector<E>{{TouchPhase::Began, 0, {40, 50}}, {TouchPhase::Moved, 0, {150, 60}},
                                             {TouchPhase::Ended, 0, {150, 60}}}));
    EXPECT_TRUE(right->entries.empty());
    EXPECT_EQ(touches.activeTouchCount(), 0u);

    // Right and bottom edges are outside a view: x = 100 belongs to the right view.
    touches.tap({100, 10}, 0.1);
    time.advance(0.1);
    ASSERT_EQ(right->entries.size(), 2u);
    EXPECT_EQ(right->entries[0].location, (Point{0, 10}));

    // A hidden view takes no touches; they go to what is under it.
    right->entries.clear();
    right->setHidden(true);
    auto rootLog = std::make_shared<TouchLog>(Rect{0, 0, 200, 200});
    root->insertSubview(rootLog, 0);
    touches.tap({150, 10}, 0.1);
    time.advance(0.1);
    EXPECT_TRUE(right->entries.empty());
    EXPECT_EQ(rootLog->entries.size(), 2u);
}

TEST(TouchInjector, FingersAreTrackedApartAndCancelTogether)
{
    core::VirtualTime time;
    auto root = std::make_shared<View>(Rect{0, 0, 200, 200});
    auto pad = std::make_shared<TouchLog>(Rect{0, 0, 200, 200});
    root->addSubview(pad);
    TouchInjector touches(root);
    touches.down({10, 10}, 0);
    touches.down({20, 20}, 1);
    touches.move({30, 30}, 1);
    EXPECT_EQ(touches.activeTouchCount(), 2u);
    touches.cancelAll();
    EXPECT_EQ(touches.activeTouchCount(), 0u);
    using E = TouchLog::Entry;
    std::vector<E> expected{{TouchPhase::Began, 0, {10, 10}},
                            {TouchPhase::Began, 1, {20, 20}},
                            {TouchPhase::Moved, 1, {30, 30}},
                            {TouchPhase::Cancelled, 0, {10, 10}},
                            {TouchPhase::Cancelled, 1, {30, 30}}};
    EXPECT_EQ(pad->entries, expected);

    // A timed drag plays out only as time advances, and lifting a finger that is not down does nothing.
    pad->entries.clear();
    touches.up(3);
    touches.drag({0, 0}, {100, 0}, 1.0, 4);
    EXPECT_EQ(pad->entries.size(), 1u);   // the touch-down, at once
    time.advance(0.5);
    EXPECT_EQ(pad->entries.size(), 3u);   // moves at 0.25 and 0.5
    EXPECT_EQ(pad->entries.back().location, (Point{50, 0}));
    time.advance(0.5);
    EXPECT_EQ(pad->entries.size(), 6u);
    EXPECT_EQ(pad->entries.back().phase, TouchPhase::Ended);
}
