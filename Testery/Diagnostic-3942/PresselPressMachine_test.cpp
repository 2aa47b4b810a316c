/*
 * Runs the press machine without a screen or device: made-up forces go in as path updates, and the
 * outcomes, cell statuses and result entries are compared with expected ones. The tests don't wait
 * for timers; they call the two timeout methods themselves when one should fire. A run goes from
 * setUp through touches or a timeout to a closed point, and checkForNextTarget must then be called
 * before the next point accepts touches. The helpers turn cell numbers back into device positions,
 * so a test can mostly speak of cells and forces.
 */
#include <Core/VirtualClock.h>
#include <Testery/Diagnostic-3942/PresselPressMachine.h>
#include <Vexbase/VBColor.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using Machine = PresselPressMachine;
using Update = PresselPressMachine::Update;

constexpr ui::Size kScreen{184, 224};

// Rows come before columns, so (1, 3) is a single row of three cells. The checks are EXPECT
// because the ASSERT macros can't be used in a function that returns a value.
std::shared_ptr<PresselInputs> inputs(int64_t rows, int64_t columns, core::Array points = {100},
                                      std::optional<core::Array> coordinates = std::nullopt, bool randomize = false)
{
    auto in = std::make_shared<PresselInputs>();
    EXPECT_TRUE(in->validateAndInitializeSpecifications(
        {{"startingCircleRatio", 0.3}, {"endingCircleRatio", 1.0}, {"gridRows", rows}, {"gridColumns", columns}}));
    core::Dictionary parameters{{"pressurePoints", points}, {"presselSensitivityText", "Press"},
                                {"randomizeCoordinates", randomize}};
    // The key is added only when coordinates are given; without it the targets are all the cells
    // of the grid, row by row.
    if (coordinates) {
        auto entries = parameters.entries();
        entries.push_back({"testCoordinates", *coordinates});
        parameters = core::Dictionary(entries);
    }
    EXPECT_TRUE(in->validateAndInitializeParameters(parameters));
    return in;
}

// x is the column and y the row, both counted from 0 at the top-left, unlike a touch's y.
core::Dictionary entry(int64_t x, int64_t y, const char* starting = "112233", const char* success = "445566",
                       const char* failed = "778899")
{
    return {{"x", x}, {"y", y}, {"startingColor", starting}, {"successColor", success}, {"failedColor", failed}};
}

// A touch on a cell's centre, as the device reports it (y from the bottom).
hw::MTTouch on(const Machine& m, uint32_t cell, float force, int32_t state = hw::MTTouch::kStateTouching)
{
    ui::Point c = m.testCoordinate(cell);
    // In a 3 x 3 grid, cell 0 has its centre at about (30.7, 37.3), which becomes (0.17, 0.83).
    // The leading 1 is the same in all touches here, so they count as one finger.
    return {1, state, static_cast<float>(c.x / kScreen.width), static_cast<float>(1 - c.y / kScreen.height), force};
}

// The position stays on the cell, so a lift is an on-target update too: before the point is
// reached it returns Pressing, not Lifted.
hw::MTTouch lift(const Machine& m, uint32_t cell)
{
    return on(m, cell, 0, hw::MTTouch::kStateLifted);
}

// Reaches the current point of the current target and lifts.
void reach(Machine& m)
{
    uint32_t t = m.currentTarget();
    double point = m.currentPoint().doubleValue();
    // A force of 1 is far below the points used here (100 and up), so the first update can't reach
    // the point by itself. The second is exactly the point, a ratio of 1, which is enough.
    EXPECT_EQ(m.pathUpdate(on(m, t, 1)).update, Update::FirstTouch);
    EXPECT_EQ(m.pathUpdate(on(m, t, static_cast<float>(point))).update, Update::Reached);
    // The lift ends the point and leaves the machine closing; the caller still has to call
    // checkForNextTarget.
    EXPECT_EQ(m.pathUpdate(lift(m, t)).update, Update::Lifted);
}

}

TEST(PresselPressMachine, GridCentresAndTheCellsOfPositions)
{
    core::VirtualTime time;
    Machine one;
    // setUp returns an empty optional on success, so ASSERT_FALSE is the check that it worked.
    ASSERT_FALSE(one.setUp(*inputs(1, 1), kScreen));
    EXPECT_EQ(one.testCoordinate(0), (ui::Point{92, 112})) << "a 1 x 1 grid's cell is the screen's centre";
    for (float x : {0.0f, 0.5f, 0.999f})
        EXPECT_EQ(one.cellAt(x, 0.5f), 0u);

    Machine m;
    ASSERT_FALSE(m.setUp(*inputs(3, 3), kScreen));
    EXPECT_EQ(m.gridIndexes(), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8})) << "row by row from the top-left";
    struct Case {
        float x, y;
        uint64_t cell;
    };
    // The expected number is column + 3 × row. At (0.9, 0.5) the column is 2 (2.7 rounded down)
    // and the row 1, giving 5. An x of 1.0 gives column 3 in row 0, so 3, which is also the number
    // of the second row's first cell.
    const Case cases[] = {
        {0.1f, 0.99f, 0},                 // y near the top: row 0
        {0.1f, 0.01f, 6},                 // y near the bottom: row 2
        {0.5f, 0.5f, 4},
        {0.9f, 0.5f, 5},
        {-3.0f, 2.0f, 0},                 // negative positions count as 0
        {std::nanf(""), std::nanf(""), 0},
        {1.0f, 0.99f, 3},                 // the right edge lies past the row
        {0.5f, -1e30f, 1 + 3ull * 4294967295ull},   // far below the grid, without wrapping onto a cell
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.cellAt(c.x, c.y), c.cell) << c.x << ", " << c.y;
    // Cell 5 is column 2, row 1, so its centre lies 2.5 cell widths and 1.5 cell heights from the
    // top-left: about (153.3, 112).
    EXPECT_FLOAT_EQ(static_cast<float>(m.testCoordinate(5).x), 184.0f / 3 * 2.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(m.testCoordinate(5).y), 224.0f / 3 * 1.5f);
}

TEST(PresselPressMachine, ExplicitCoordinatesTable)
{
    core::VirtualTime time;
    struct Case {
        const char* name;
        core::Array coordinates;
        std::optional<int64_t> failure;
        std::vector<uint32_t> targets;
    };
    // Coordinates (2, 0) and (0, 1) give 2 + 3 × 0 = 2 and 0 + 3 × 1 = 3, in the order listed and
    // not sorted. A repeated cell stays in the list twice. A single bad entry fails the whole
    // set-up, even after a good one.
    const Case cases[] = {
        {"two cells", {entry(2, 0), entry(0, 1)}, std::nullopt, {2, 3}},
        {"a repeated cell", {entry(1, 1), entry(1, 1, "FFFFFF")}, std::nullopt, {4, 4}},
        {"x equal to the columns", {entry(3, 0)}, Machine::kStatusBadCoordinate, {}},
        {"y missing", {core::Dictionary{{"x", 1}, {"startingColor", "112233"}, {"successColor", "112233"},
                                        {"failedColor", "112233"}}},
         Machine::kStatusBadCoordinate, {}},
        {"a colour of 8 characters", {entry(0, 0, "11223344")}, Machine::kStatusBadCoordinate, {}},
        {"not a hex colour", {entry(0, 0, "zzzzzz")}, Machine::kStatusBadCoordinate, {}},
        {"the second entry bad", {entry(0, 0), entry(-1, 0)}, Machine::kStatusBadCoordinate, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        auto failure = m.setUp(*inputs(3, 3, {100}, c.coordinates), kScreen);
        EXPECT_EQ(failure, c.failure);
        if (!c.failure) {
            EXPECT_EQ(m.gridIndexes(), c.targets);
        }
    }
    Machine m;
    ASSERT_FALSE(m.setUp(*inputs(3, 3, {100}, core::Array{entry(2, 0), entry(0, 1, "FF0000")}), kScreen));
    // Cell 3 is (0, 1), whose FF starting red gives 1.0; cell 2 has the helper's default, 0x11 =
    // 17 of 255. Cell 0 is named by no entry.
    EXPECT_EQ(m.colors(3).starting().red, 1.0);
    EXPECT_EQ(m.colors(2).starting().red, 0x11 / 255.0);
    EXPECT_EQ(m.colors(0).starting().red, colorWithHexValue("2094FA", nullptr)->red) << "the default colours";

    Machine bad;
    auto grid = inputs(1, 1);
    // The zero is set after the inputs were validated, so it is setUp's own check that has to
    // refuse it.
    grid->setGrid(0, 3);
    EXPECT_EQ(bad.setUp(*grid, kScreen), Machine::kStatusBadGrid);
    // A machine starts out in Ended and a failed setUp opens no point, so even a force of 5 in
    // mid-screen does nothing.
    EXPECT_EQ(bad.pathUpdate(hw::MTTouch{1, 1, 0.5f, 0.5f, 5}).update, Update::Ignored) << "nothing to press";
}

TEST(PresselPressMachine, ShuffleGivesEveryOrderOfTheTargets)
{
    core::VirtualTime time;
    std::set<std::vector<uint32_t>> orders;
    auto random = Machine::defaultRandom();
    // Three cells have six orders. With even draws, the chance that a given order is absent after
    // 400 runs is (5/6)^400, about 2 in 10^32, so a failure here points to the shuffle and not to
    // bad luck.
    for (int i = 0; i < 400; ++i) {
        Machine m;
        ASSERT_FALSE(m.setUp(*inputs(1, 3, {100}, std::nullopt, true), kScreen, random));
        auto order = m.gridIndexes();
        // Sorting a copy shows that no cell was lost or doubled, whatever the order.
        std::sort(order.begin(), order.end());
        EXPECT_EQ(order, (std::vector<uint32_t>{0, 1, 2}));
        orders.insert(m.gridIndexes());
    }
    EXPECT_EQ(orders.size(), 6u);
    // A fixed draw: always the last remaining entry.
    Machine m;
    // The result fits swapping from the front: 0 1 2 becomes 2 1 0, then the last of the remaining
    // 1 0 is swapped in, giving 2 0 1. Taking entries out and closing the gap would give 2 1 0
    // instead.
    ASSERT_FALSE(m.setUp(*inputs(1, 3, {100}, std::nullopt, true), kScreen, [](uint64_t n) { return n - 1; }));
    EXPECT_EQ(m.gridIndexes(), (std::vector<uint32_t>{2, 0, 1}));
}

TEST(PresselPressMachine, StatusOfTheTargetUnderUpdates)
{
    core::VirtualTime time;
    struct Step {
        const char* what;
        int cell;   // -1: off target (cell 0), else the target
        float force;
        int32_t state;
        Update update;
        uint32_t status;
    };
    // Target cell 4 of a 3 x 3 grid, point 100.
    const Step steps[] = {
        {"off target first", -1, 50, 1, Update::OffTarget, Machine::kIdle},
        {"first touch", 4, 10, 1, Update::FirstTouch, Machine::kPressing},
        {"pressing", 4, 60, 4, Update::Pressing, Machine::kPressing},
        {"slides off", -1, 60, 4, Update::OffTarget, Machine::kIdle},
        {"comes back: from 0 again", 4, 20, 4, Update::FirstTouch, Machine::kPressing},
        {"lifts before the point", 4, 0, 7, Update::Pressing, Machine::kPressing},
        {"the next touch continues", 4, 90, 1, Update::Pressing, Machine::kPressing},
        {"exactly the point", 4, 100, 4, Update::Reached, Machine::kReached},
        {"still down, off target", -1, 120, 4, Update::Held, Machine::kReached},
        {"lifts", 4, 0, 7, Update::Lifted, Machine::kDone},
        {"after the point's end", 4, 300, 4, Update::Ignored, Machine::kDone},
    };
    Machine m;
    // Entry (1, 1) is cell 1 + 3 × 1 = 4 and the only target, so a touch on cell 0 is off target.
    ASSERT_FALSE(m.setUp(*inputs(3, 3, {100}, core::Array{entry(1, 1)}), kScreen));
    bool armed = false;
    int firstTouches = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        auto touch = on(m, s.cell < 0 ? 0 : 4, s.force, s.state);
        auto outcome = m.pathUpdate(touch);
        EXPECT_EQ(outcome.update, s.update);
        // The target's status is read after off-target touches as well, since sliding off is what
        // takes it from pressing back to idle.
        EXPECT_EQ(m.gridStatus(4), s.status);
        if (outcome.update == Update::FirstTouch) {
            ++firstTouches;
            armed = armed || outcome.armPartialInputTimer;
            // Two steps return FirstTouch, because sliding off resets the status, but the second
            // must not restart the partial timer: otherwise sliding off and on would put the
            // timeout off again and again.
            EXPECT_EQ(outcome.armPartialInputTimer, firstTouches == 1) << "the partial timer is armed once a point";
        }
    }
    EXPECT_TRUE(armed);
    // The 120 comes from the off-target update after the point was reached. The later 300 was
    // ignored and doesn't count.
    EXPECT_FLOAT_EQ(m.maximumPressure(), 120) << "the largest force, also while reached";
    EXPECT_EQ(m.detectedPressurePoints().size(), 1u);
    EXPECT_EQ(m.phase(), Machine::Phase::Closing);
    EXPECT_EQ(m.checkForNextTarget(), Machine::Next::Ended);
    EXPECT_EQ(m.finalStatus(), 0);
    // Only targets that missed a point get a result entry, so a full pass leaves the list empty.
    EXPECT_EQ(m.allResults().size(), 0u);
}

TEST(PresselPressMachine, PartialTimeoutWhileDownWaitsForTheLift)
{
    core::VirtualTime time;
    Machine m;
    ASSERT_FALSE(m.setUp(*inputs(1, 1, {100, 200}), kScreen));
    reach(m);
    ASSERT_EQ(m.checkForNextTarget(), Machine::Next::NextPoint);
    EXPECT_EQ(m.gridStatus(0), Machine::kIdle);
    EXPECT_EQ(m.pathUpdate(on(m, 0, 50)).update, Update::FirstTouch);
    EXPECT_EQ(m.partialInputTimedOut(), Machine::Timeout::Delayed);
    // 500 is well above the point of 200, yet once the timeout is waiting an update only reports
    // that it is due; the caller then calls partialInputTimedOut again.
    EXPECT_EQ(m.pathUpdate(on(m, 0, 500)).update, Update::TimeoutDue) << "the force no longer counts";
    EXPECT_EQ(m.partialInputTimedOut(), Machine::Timeout::Delayed) << "still down";
    EXPECT_EQ(m.pathUpdate(lift(m, 0)).update, Update::TimeoutDue);
    // The same call gives the point up now that the finger has lifted.
    EXPECT_EQ(m.partialInputTimedOut(), Machine::Timeout::GivenUp);
    EXPECT_EQ(m.checkForNextTarget(), Machine::Next::Ended);
    EXPECT_EQ(m.finalStatus(), 1);
    auto results = m.allResults();
    ASSERT_EQ(results.size(), 1u);
    const auto& e = *results[0].ifDictionary();
    EXPECT_EQ(*e.find("detectedPressurePoints"), core::Value(core::Array{100}));
    EXPECT_EQ(*e.find("undetectedPressurePoints"), core::Value(core::Array{200}));
    // The times are integers because this target was touched; for an untouched target they are
    // null.
    EXPECT_TRUE(e.find("presselStarted")->isInteger());
    EXPECT_TRUE(e.find("presselEnded")->isInteger());
}

// After the last point of the last target has closed — through CONTINUE, a give-up or a reached point —
// further updates, timeouts and answers change nothing and never read past the points.
TEST(PresselPressMachine, MendedNothingCountsFromAPointsEndToTheNext)
{
    core::VirtualTime time;
    struct Case {
        const char* name;
        std::function<void(Machine&)> close;
    };
    const Case cases[] = {
        {"CONTINUE on the last target",
         [](Machine& m) {
             // A failing ASSERT leaves only this lambda, not the test around it.
             ASSERT_TRUE(m.noInputTimedOut());
             ASSERT_TRUE(m.giveUpRemainingPoints());
         }},
        {"a give-up's check mark",
         [](Machine& m) {
             m.pathUpdate(on(m, m.currentTarget(), 5));
             // Without this lift the timeout would be Delayed and the point would stay open.
             m.pathUpdate(lift(m, m.currentTarget()));
             ASSERT_EQ(m.partialInputTimedOut(), Machine::Timeout::GivenUp);
         }},
        {"a reached point's closing", [](Machine& m) { reach(m); }},
        {"the no-input check mark and alert", [](Machine& m) { ASSERT_TRUE(m.noInputTimedOut()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        // Three points leave two unasked when the first closes, so an update that slipped through
        // would have something to detect.
        ASSERT_FALSE(m.setUp(*inputs(1, 1, {100, 200, 300}), kScreen));
        c.close(m);
        auto phase = m.phase();
        auto undetected = m.undetectedPressurePoints().size();
        auto detected = m.detectedPressurePoints().size();
        auto invalidated = m.timerInvalidated();
        // A light press, then a force above all three points, then the lift: none may count. With
        // the finger up again, the timeout below can't be merely delayed.
        EXPECT_EQ(m.pathUpdate(on(m, 0, 5)).update, Update::Ignored);
        EXPECT_EQ(m.pathUpdate(on(m, 0, 1000)).update, Update::Ignored);
        EXPECT_EQ(m.pathUpdate(lift(m, 0)).update, Update::Ignored);
        EXPECT_EQ(m.partialInputTimedOut(), Machine::Timeout::Ignored);
        EXPECT_FALSE(m.noInputTimedOut());
        EXPECT_EQ(m.timerInvalidated(), invalidated) << "no partial timer armed";
        EXPECT_EQ(m.phase(), phase);
        EXPECT_EQ(m.undetectedPressurePoints().size(), undetected);
        EXPECT_EQ(m.detectedPressurePoints().size(), detected);
    }
    // Once ended, nothing at all.
    Machine m;
    ASSERT_FALSE(m.setUp(*inputs(1, 1, {100}), kScreen));
    ASSERT_TRUE(m.noInputTimedOut());
    ASSERT_TRUE(m.giveUpRemainingPoints());
    ASSERT_EQ(m.checkForNextTarget(), Machine::Next::Ended);
    EXPECT_EQ(m.pathUpdate(on(m, 0, 500)).update, Update::Ignored);
    EXPECT_EQ(m.checkForNextTarget(), std::nullopt) << "no second end";
    EXPECT_FALSE(m.retry());
    EXPECT_FALSE(m.giveUpRemainingPoints());
    // The calls after the end added no second entry for the target.
    EXPECT_EQ(m.allResults().size(), 1u);
}

TEST(PresselPressMachine, NoInputThenRetryOrContinue)
{
    core::VirtualTime time;
    Machine retry;
    ASSERT_FALSE(retry.setUp(*inputs(1, 2, {100, 200, 300}), kScreen));
    ASSERT_TRUE(retry.noInputTimedOut());
    EXPECT_FALSE(retry.checkForNextTarget()) << "the alert is answered first";
    // The tap that answers the alert went down under it and lifts after the answer: it starts no press.
    EXPECT_EQ(retry.pathUpdate(on(retry, 0, 5, hw::MTTouch::kStateBegan)).update, Update::Ignored);
    ASSERT_TRUE(retry.retry());
    // The target is idle again here, where an on-target update would start a press; the lift is
    // dropped because its finger went down under the alert. The lift also clears that finger, so
    // its next touch counts.
    EXPECT_EQ(retry.pathUpdate(lift(retry, 0)).update, Update::Ignored);
    EXPECT_FALSE(retry.timerInvalidated());
    EXPECT_EQ(retry.pressureIndex(), 0u);
    EXPECT_EQ(retry.currentTarget(), 0u);
    EXPECT_EQ(retry.pathUpdate(on(retry, 0, 5)).update, Update::FirstTouch) << "the same point is asked again";

    Machine m;
    ASSERT_FALSE(m.setUp(*inputs(1, 2, {100, 200, 300}), kScreen));
    ASSERT_TRUE(m.noInputTimedOut());
    ASSERT_TRUE(m.giveUpRemainingPoints());
    ASSERT_EQ(m.checkForNextTarget(), Machine::Next::NextTarget);
    EXPECT_EQ(m.currentTarget(), 1u);
    EXPECT_EQ(m.pressureIndex(), 0u);
    auto results = m.allResults();
    ASSERT_EQ(results.size(), 1u);
    const auto& e = *results[0].ifDictionary();
    // CONTINUE lists the point that timed out along with the two never asked for.
    EXPECT_EQ(*e.find("undetectedPressurePoints"), core::Value(core::Array{100, 200, 300}));
    EXPECT_TRUE(e.find("presselStarted")->isNull());
    EXPECT_TRUE(e.find("presselEnded")->isNull());
    EXPECT_EQ(e.find("x")->integerValue(), 0);
    EXPECT_EQ(e.find("y")->integerValue(), 0);
}

TEST(PresselPressMachine, TwoFailedTargetsListOnlyTheirOwnPoints)
{
    core::VirtualTime time;
    Machine m;
    ASSERT_FALSE(m.setUp(*inputs(2, 1, {100, 200}), kScreen));
    // Target 0: the first point reached at a force of 150, the second given up.
    m.pathUpdate(on(m, 0, 10));
    // 150 passes the point of 100. The list of detected points records the point, 100, while the
    // maximum records the force.
    m.pathUpdate(on(m, 0, 150));
    m.pathUpdate(lift(m, 0));
    ASSERT_EQ(m.checkForNextTarget(), Machine::Next::NextPoint);
    m.pathUpdate(on(m, 0, 20));
    m.pathUpdate(lift(m, 0));
    ASSERT_EQ(m.partialInputTimedOut(), Machine::Timeout::GivenUp);
    ASSERT_EQ(m.checkForNextTarget(), Machine::Next::NextTarget);
    // Target 1: nothing, then CONTINUE.
    time.advance(2);
    ASSERT_TRUE(m.noInputTimedOut());
    ASSERT_TRUE(m.giveUpRemainingPoints());
    ASSERT_EQ(m.checkForNextTarget(), Machine::Next::Ended);
    auto results = m.allResults();
    ASSERT_EQ(results.size(), 2u);
    const auto& first = *results[0].ifDictionary();
    const auto& second = *results[1].ifDictionary();
    EXPECT_EQ(*first.find("detectedPressurePoints"), core::Value(core::Array{100}));
    EXPECT_EQ(*first.find("undetectedPressurePoints"), core::Value(core::Array{200}));
    // The lists start empty for a new target: the 100 detected on target 0 must not show up here.
    EXPECT_EQ(*second.find("detectedPressurePoints"), core::Value(core::Array{}));
    EXPECT_EQ(*second.find("undetectedPressurePoints"), core::Value(core::Array{100, 200}));
    EXPECT_EQ(second.find("y")->integerValue(), 1);
    // Target 1 was never touched, yet its maximum is at least target 0's 150: the largest force is
    // carried across targets.
    EXPECT_GE(second.find("maximumPressure")->doubleValue(), first.find("maximumPressure")->doubleValue());
    EXPECT_EQ(first.find("maximumPressure")->doubleValue(), 150);
}

// A cell named twice by the explicit coordinates is pressed again on its second visit, not left done.
TEST(PresselPressMachine, MendedARepeatedCellStartsFromIdle)
{
    core::VirtualTime time;
    Machine m;
    ASSERT_FALSE(m.setUp(*inputs(3, 3, {100}, core::Array{entry(1, 1), entry(1, 1)}), kScreen));
    reach(m);
    ASSERT_EQ(m.checkForNextTarget(), Machine::Next::NextTarget);
    EXPECT_EQ(m.currentTarget(), 4u);
    // The first visit left the cell at kDone; without the return to idle, reach would not get its
    // FirstTouch below.
    EXPECT_EQ(m.gridStatus(4), Machine::kIdle);
    reach(m);
    ASSERT_EQ(m.checkForNextTarget(), Machine::Next::Ended);
    EXPECT_EQ(m.finalStatus(), 0);
}
