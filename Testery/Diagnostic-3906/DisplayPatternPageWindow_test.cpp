/*
 * Checks the page found for a scroll offset and the load and unload lists of moves. Offsets are
 * tried on both sides of half-way points, and moves run as whole paths because the lists depend on
 * what earlier moves left loaded.
 */
#include <Testery/Diagnostic-3906/DisplayPatternPageWindow.h>
#include <gtest/gtest.h>

#include <cmath>

using Pages = std::vector<int32_t>;

TEST(DisplayPatternPageWindow, ThePageChangesHalfWayBetweenTwoPages)
{
    struct Case {
        double y;
        int32_t page;
    };
    // Pages are 224 high, so the changes fall at -112, 112 and 336. At -112 the result is
    // floor(-1) + 1 = 0, and at -112.1 it is floor(-1.0004) + 1 = -1. The 1e300 rows reach the
    // clamp.
    const Case cases[] = {{0, 0},      {111.9, 0}, {112, 1},     {224, 1},      {335.9, 1},
                          {336, 2},    {-112, 0},  {-112.1, -1}, {-336.1, -2},  {1e300, INT32_MAX},
                          {-1e300, INT32_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(DisplayPatternPageWindow::pageForOffset(c.y, 224), c.page) << c.y;
    // A zero height would be a division by zero and a NaN offset lies on no page, so both give
    // page 0.
    EXPECT_EQ(DisplayPatternPageWindow::pageForOffset(500, 0), 0);
    EXPECT_EQ(DisplayPatternPageWindow::pageForOffset(std::nan(""), 224), 0);
}

TEST(DisplayPatternPageWindow, OnlyTheShownPageAndItsNeighboursStayLoaded)
{
    struct Case {
        const char* what;
        std::vector<int32_t> path;   // pages moved to, from page 0
        Pages load, unload;          // of the last move
        Pages loaded;
    };
    // With six images, page 6 is the confirmation page, and its window of 5 to 7 keeps only image
    // 5. Going from 3 back to 2 turns {2, 3, 4} into {1, 2, 3}, hence load 1 and unload 4.
    const Case cases[] = {
        {"0 to 1", {1}, {2}, {}, {0, 1, 2}},
        {"3 back to 2", {1, 2, 3, 2}, {1}, {4}, {1, 2, 3}},
        {"to the last image", {1, 2, 3, 4, 5}, {}, {3}, {4, 5}},
        {"to the confirmation page", {1, 2, 3, 4, 5, 6}, {}, {4}, {5}},
        {"a jump of four", {4}, {3, 4, 5}, {0, 1}, {3, 4, 5}},
        {"a jump back", {5, 1}, {0, 1, 2}, {4, 5}, {0, 1, 2}},
        {"overscroll above the first", {-1}, {}, {1}, {0}},
        {"back from -1 to 0", {-1, 0}, {1}, {}, {0, 1}},
        {"far above", {-5}, {}, {0, 1}, {}},
        {"from far above to 2", {-5, 2}, {1, 2, 3}, {}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        DisplayPatternPageWindow window(6);
        DisplayPatternPageWindow::Move move;
        // The same move is overwritten at each step, so the checks after the loop see the last
        // one.
        for (int32_t page : c.path)
            ASSERT_TRUE(window.moveTo(page, &move)) << c.what;
        EXPECT_EQ(move.to, c.path.back()) << c.what;
        EXPECT_EQ(move.load, c.load) << c.what;
        EXPECT_EQ(move.unload, c.unload) << c.what;
        EXPECT_EQ(Pages(window.loaded().begin(), window.loaded().end()), c.loaded) << c.what;
    }
}

TEST(DisplayPatternPageWindow, StayingOnThePageOrHavingOneImage)
{
    DisplayPatternPageWindow window(3);
    EXPECT_EQ(Pages(window.loaded().begin(), window.loaded().end()), (Pages{0, 1}));
    // Page 0 is shown from the start, so this is no move; a caller may pass null when it does not
    // want the lists.
    EXPECT_FALSE(window.moveTo(0, nullptr));
    DisplayPatternPageWindow one(1);
    EXPECT_EQ(Pages(one.loaded().begin(), one.loaded().end()), (Pages{0}));
    // The window around page 1 covers 0 to 2, and of these only image 0 exists, so it stays
    // loaded.
    DisplayPatternPageWindow::Move move;
    ASSERT_TRUE(one.moveTo(1, &move));   // the confirmation page: nothing to load
    EXPECT_TRUE(move.load.empty());
    EXPECT_TRUE(move.unload.empty());
}
