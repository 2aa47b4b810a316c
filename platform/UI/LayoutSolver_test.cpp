// platform/UI/LayoutSolver_test.cpp
#include <UI/LayoutSolver.h>
#include <gtest/gtest.h>
#include <map>
#include <random>

using namespace ui;

namespace {
using R = LayoutSolverRelation;
using S = LayoutSolverStrength;

// Leaving out the strength makes a required constraint, so a test that wants a mere preference has
// to name one.
std::shared_ptr<LayoutSolverConstraint> make(const LayoutSolverExpression& lhs, R relation, const LayoutSolverExpression& rhs,
                                             S strength = S::required())
{
    return LayoutSolverConstraint::create(lhs, relation, rhs, strength);
}
}

TEST(LayoutSolver, EditVariableMovesWithinRequiredBounds)
{
    LayoutSolver solver;
    LayoutSolverVariable left("left"), width("width");
    ASSERT_EQ(solver.addConstraint(make(left + width, R::Equal, 100)), LayoutSolverStatus::Ok);
    ASSERT_EQ(solver.addConstraint(make(width, R::GreaterOrEqual, 30)), LayoutSolverStatus::Ok);
    ASSERT_EQ(solver.addEditVariable(left, S::strong()), LayoutSolverStatus::Ok);

    struct Case { double suggested, left, width; };
    // Width is 100 - left and at least 30, so left can't pass 70: a suggestion of 90 stops there.
    // Nothing bounds left from below, so -50 is taken as it is and width grows to 150.
    const Case cases[] = {{20, 20, 80}, {90, 70, 30}, {70, 70, 30}, {-50, -50, 150}, {0, 0, 100}};
    for (const auto& c : cases) {
        // One solver takes all the suggestions in turn, so each case starts from the solution of
        // the one before, including the step back from the bound at 70.
        ASSERT_EQ(solver.suggestValue(left, c.suggested), LayoutSolverStatus::Ok);
        solver.updateVariables();
        EXPECT_NEAR(left.value(), c.left, 1e-9) << "suggested " << c.suggested;
        EXPECT_NEAR(width.value(), c.width, 1e-9) << "suggested " << c.suggested;
    }
}

TEST(LayoutSolver, HigherPriorityBeatsAnyNumberOfLowerOnes)
{
    // Three constraints at 250 pull x to 0; one at 251 pulls it to 100. Priorities are ranked, not summed.
    struct Case { double highPriority, lowPriority, lowWeight; double expected; };
    // In the second case x = 100 costs 3 x 1000 x 100 = 300000 at level 250 and must still win,
    // because weight counts only within its level. The fourth case turns the levels round, so the
    // three constraints at 251 win and x is 0.
    const Case cases[] = {
        {251, 250, 1, 100},
        {251, 250, 1000, 100},
        {750, 250, 1, 100},
        {250, 251, 1, 0},
        {999, 1, 50, 100},
    };
    for (const auto& c : cases) {
        LayoutSolver solver;
        LayoutSolverVariable x("x");
        solver.addConstraint(make(x, R::Equal, 100, S(c.highPriority)));
        for (int i = 0; i < 3; ++i)
            solver.addConstraint(make(x, R::Equal, 0, S(c.lowPriority, c.lowWeight)));
        solver.updateVariables();
        EXPECT_NEAR(x.value(), c.expected, 1e-9) << c.highPriority << " vs 3 x " << c.lowPriority;
    }
}

TEST(LayoutSolver, SameLevelErrorsAddUpByWeight)
{
    LayoutSolver solver;
    LayoutSolverVariable x("x");
    // The total error is |x - 10| + 2|x - 40|: 60 at x = 10 and 30 at x = 40. Between them each
    // step towards 40 costs 1 and saves 2, so the answer is 40 itself and not the weighted mean of
    // 30.
    solver.addConstraint(make(x, R::Equal, 10, S(500, 1)));
    solver.addConstraint(make(x, R::Equal, 40, S(500, 2)));
    solver.updateVariables();
    EXPECT_NEAR(x.value(), 40, 1e-9);
}

TEST(LayoutSolver, ConflictingRequiredConstraintIsRefusedAndTheRestStands)
{
    LayoutSolver solver;
    LayoutSolverVariable x("x"), y("y");
    auto x10 = make(x, R::Equal, 10);
    ASSERT_EQ(solver.addConstraint(x10), LayoutSolverStatus::Ok);
    ASSERT_EQ(solver.addConstraint(make(y, R::Equal, x + 5)), LayoutSolverStatus::Ok);

    // Each conflicts with what is held; none may change the solution.
    const std::shared_ptr<LayoutSolverConstraint> conflicts[] = {
        make(x, R::Equal, 20),
        make(y, R::LessOrEqual, 14),
        make(x + y, R::GreaterOrEqual, 100),
        make(y - x, R::Equal, 6),
    };
    // The held constraints fix x = 10 and y = 15. The four candidates fail in turn because x is
    // not 20, 15 is above 14, the sum 25 is below 100, and the difference is 5 and not 6.
    for (const auto& c : conflicts) {
        EXPECT_EQ(solver.addConstraint(c), LayoutSolverStatus::Unsatisfiable) << c->description();
        EXPECT_FALSE(solver.hasConstraint(c));
        // Solving again after each refusal shows that the failed attempt left nothing behind in
        // the solver, which the next candidate also depends on.
        solver.updateVariables();
        EXPECT_NEAR(x.value(), 10, 1e-9);
        EXPECT_NEAR(y.value(), 15, 1e-9);
    }
    // The solver keeps working: an inequality that fits, then the old anchor swapped for a new one.
    EXPECT_EQ(solver.addConstraint(make(y, R::LessOrEqual, 50)), LayoutSolverStatus::Ok);
    // The old anchor must go first, since x = 10 and x = 30 can't both be required. What stays is
    // y = x + 5 and y <= 50, so the new anchor gives y = 35.
    EXPECT_EQ(solver.removeConstraint(x10), LayoutSolverStatus::Ok);
    EXPECT_EQ(solver.addConstraint(make(x, R::Equal, 30)), LayoutSolverStatus::Ok);
    solver.updateVariables();
    EXPECT_NEAR(y.value(), 35, 1e-9);
    EXPECT_EQ(solver.addConstraint(make(x, R::Equal, 46)), LayoutSolverStatus::Unsatisfiable);
}

TEST(LayoutSolver, RemovingAConstraintRestoresThePreviousAnswer)
{
    LayoutSolver solver;
    LayoutSolverVariable x("x");
    solver.addConstraint(make(x, R::Equal, 10, S::weak()));
    auto strong = make(x, R::Equal, 60, S::strong());
    // This one is required, so it overrules the strong wish for 60; x stops at 80, the allowed
    // value nearest to 60. Taking the constraints away in reverse order then uncovers 60 and
    // finally the weak 10.
    auto floor = make(x, R::GreaterOrEqual, 80);
    solver.addConstraint(strong);
    solver.updateVariables();
    EXPECT_NEAR(x.value(), 60, 1e-9);
    solver.addConstraint(floor);
    solver.updateVariables();
    EXPECT_NEAR(x.value(), 80, 1e-9);
    solver.removeConstraint(floor);
    solver.updateVariables();
    EXPECT_NEAR(x.value(), 60, 1e-9);
    solver.removeConstraint(strong);
    solver.updateVariables();
    EXPECT_NEAR(x.value(), 10, 1e-9);
    // The constraint was already removed above, so a second removal has to be reported and not
    // passed over.
    EXPECT_EQ(solver.removeConstraint(strong), LayoutSolverStatus::UnknownConstraint);
}

TEST(LayoutSolver, ChangingAHeldConstant)
{
    LayoutSolver solver;
    LayoutSolverVariable top("top"), height("height"), bottom("bottom");
    // bottom = top + height; top = 10 (required, held); height = 50 (strong, held); bottom <= 100.
    solver.addConstraint(make(bottom, R::Equal, top + height));
    // The constant belongs to the expression compared with zero, so top = 10 is held as top - 10 =
    // 0. That is why the cases below give -70 to ask for a height of 70.
    auto topIs = make(top, R::Equal, 10);
    auto heightIs = make(height, R::Equal, 50, S::strong());
    solver.addConstraint(topIs);
    solver.addConstraint(heightIs);
    solver.addConstraint(make(bottom, R::LessOrEqual, 100));

    struct Case { std::shared_ptr<LayoutSolverConstraint> constraint; double constant; LayoutSolverStatus status;
                  double top, height; };
    const Case cases[] = {
        {heightIs, -70, LayoutSolverStatus::Ok, 10, 70},      // height = 70
        {heightIs, -120, LayoutSolverStatus::Ok, 10, 90},     // wants 120, limited by bottom <= 100
        {topIs, -30, LayoutSolverStatus::Ok, 30, 70},         // top = 30 (required, moved)
        {topIs, -130, LayoutSolverStatus::Unsatisfiable, 30, 70},   // bottom would pass 100 with height >= 0
        {heightIs, -20, LayoutSolverStatus::Ok, 30, 20},
    };
    // A lower bound on height makes the top = 130 case conflict for certain.
    solver.addConstraint(make(height, R::GreaterOrEqual, 0));
    // The cases build on each other. In the third, height still wants 120 from the second, but
    // with top at 30 the limit of 100 leaves it 70. The fourth is refused and must leave those
    // values alone, and the last one starts from them.
    for (const auto& c : cases) {
        EXPECT_EQ(solver.setConstant(c.constraint, c.constant), c.status) << c.constant;
        solver.updateVariables();
        EXPECT_NEAR(top.value(), c.top, 1e-9) << c.constant;
        EXPECT_NEAR(height.value(), c.height, 1e-9) << c.constant;
        EXPECT_NEAR(bottom.value(), c.top + c.height, 1e-9) << c.constant;
    }
    EXPECT_EQ(topIs->expression().constant(), -30);   // the refused change left the old constant
}

TEST(LayoutSolver, StaysHoldUnconstrainedVariablesAtTheirLastValue)
{
    LayoutSolver solver;
    LayoutSolverVariable a("a"), b("b");
    // The values are set before the stays are added, because a stay holds the value the variable
    // has at that time.
    a.setValue(5);
    b.setValue(7);
    ASSERT_EQ(solver.addStay(a), LayoutSolverStatus::Ok);
    ASSERT_EQ(solver.addStay(b), LayoutSolverStatus::Ok);
    solver.updateVariables();
    EXPECT_NEAR(a.value(), 5, 1e-9);
    EXPECT_NEAR(b.value(), 7, 1e-9);

    // a + b = 20 at medium beats both weak stays; one of them gives (which one is the solver's choice).
    auto sum = make(a + b, R::Equal, 20, S::medium());
    solver.addConstraint(sum);
    // The checks below read a and b with no updateVariables() in between, so refreshStays() has to
    // write the solved values as well as move the stays to them.
    solver.refreshStays();
    EXPECT_NEAR(a.value() + b.value(), 20, 1e-9);
    // The stays ask for 5 + 7 = 12 and the sum needs 8 more. The accepted answers are 13 and 7 or
    // 5 and 15, each with a weak error of 8.
    EXPECT_TRUE(std::abs(a.value() - 5) < 1e-9 || std::abs(b.value() - 7) < 1e-9);
    double a1 = a.value(), b1 = b.value();
    // Once refreshed, the stays keep the new values after the preference goes.
    solver.removeConstraint(sum);
    solver.updateVariables();
    EXPECT_NEAR(a.value(), a1, 1e-9);
    EXPECT_NEAR(b.value(), b1, 1e-9);

    EXPECT_EQ(solver.addStay(a), LayoutSolverStatus::DuplicateEditVariable);
    // A new variable is used so that the refusal can only come from the strength and not from a
    // stay that exists already.
    EXPECT_EQ(solver.addStay(LayoutSolverVariable(), S::required()), LayoutSolverStatus::BadRequiredStrength);
    EXPECT_EQ(solver.removeStay(a), LayoutSolverStatus::Ok);
    EXPECT_EQ(solver.removeStay(a), LayoutSolverStatus::UnknownEditVariable);
}

TEST(LayoutSolver, EditVariableBookkeeping)
{
    LayoutSolver solver;
    LayoutSolverVariable x("x");
    EXPECT_EQ(solver.suggestValue(x, 3), LayoutSolverStatus::UnknownEditVariable);
    // A refused add must not register x; otherwise the strong one on the next line would come back
    // as a duplicate.
    EXPECT_EQ(solver.addEditVariable(x, S::required()), LayoutSolverStatus::BadRequiredStrength);
    EXPECT_EQ(solver.addEditVariable(x, S::strong()), LayoutSolverStatus::Ok);
    // Another strength does not make it a new edit variable: x is already registered, so the add
    // is refused.
    EXPECT_EQ(solver.addEditVariable(x, S::weak()), LayoutSolverStatus::DuplicateEditVariable);
    EXPECT_TRUE(solver.hasEditVariable(x));
    solver.suggestValue(x, 42);
    solver.updateVariables();
    EXPECT_NEAR(x.value(), 42, 1e-9);
    EXPECT_EQ(solver.removeEditVariable(x), LayoutSolverStatus::Ok);
    EXPECT_FALSE(solver.hasEditVariable(x));
    auto c = make(x, R::Equal, 1);
    // The edit on x is gone by now, so the required x = 1 meets nothing that holds 42. Adding the
    // same object once more is then a duplicate.
    EXPECT_EQ(solver.addConstraint(c), LayoutSolverStatus::Ok);
    EXPECT_EQ(solver.addConstraint(c), LayoutSolverStatus::DuplicateConstraint);
}

namespace {
// Objective value per priority level of a set of constraints at the variables' current values.
std::map<double, double> levelErrors(const std::vector<std::shared_ptr<LayoutSolverConstraint>>& constraints)
{
    std::map<double, double> errors;
    for (const auto& c : constraints) {
        // Required constraints have no objective to compare; the caller checks them with
        // isSatisfied() instead.
        if (c->strength().isRequired())
            continue;
        // Each constraint compares its expression with zero, so the error is how far the value
        // lies on the wrong side. A value of 4 gives 4 for Equal and LessOrEqual but 0 for
        // GreaterOrEqual.
        double v = c->expression().value();
        double error = 0;
        if (c->relation() == R::Equal)
            error = std::abs(v);
        else if (c->relation() == R::LessOrEqual)
            error = std::max(0.0, v);
        else
            error = std::max(0.0, -v);
        errors[c->strength().priority] += error * c->strength().weight;
    }
    return errors;
}
}

// Incremental adds and removes must land on an optimum as good as solving the same set from scratch, with
// every required constraint met. The required ones are built around a hidden point so the set stays feasible.
TEST(LayoutSolver, IncrementalChangesMatchAFreshSolve)
{
    // The fixed seed gives the same random sequence on each run, so a failure at some step can be
    // repeated.
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> coefficient(-3, 3);
    std::uniform_real_distribution<double> value(-50, 50);
    const int variableCount = 5;
    std::vector<LayoutSolverVariable> vars(variableCount);
    std::vector<double> hidden(variableCount);
    for (auto& h : hidden)
        h = value(random);
    const double priorities[] = {1000, 750, 500, 251, 250};

    LayoutSolver solver;
    std::vector<std::shared_ptr<LayoutSolverConstraint>> held;
    for (int step = 0; step < 300; ++step) {
        // An empty set always gets an add. Otherwise about one step in three removes, so the set
        // grows over the run while old constraints still leave from random places.
        bool remove = !held.empty() && random() % 3 == 0;
        if (remove) {
            size_t index = random() % held.size();
            ASSERT_EQ(solver.removeConstraint(held[index]), LayoutSolverStatus::Ok);
            held.erase(held.begin() + static_cast<long>(index));
        } else {
            LayoutSolverExpression e;
            double atHidden = 0;
            // Both rounds may draw the same variable. Its terms then add up in the expression and
            // in atHidden alike, so atHidden stays the expression's value at the hidden point
            // before the constant.
            for (int k = 0; k < 2; ++k) {
                int v = static_cast<int>(random() % variableCount);
                double c = coefficient(random);
                e += LayoutSolverExpression({{vars[v], c}}, 0);
                atHidden += c * hidden[v];
            }
            double priority = priorities[random() % 5];
            R relation = static_cast<R>(random() % 3);
            // The constant makes each required constraint hold at the hidden point. With atHidden
            // = 12 and a draw of 5, LessOrEqual gets -17 and so the value -5, while GreaterOrEqual
            // gets -7 and the value 5. Preferences may ask for anything, as they can't make the
            // set infeasible.
            double constant = priority >= 1000 ? (relation == R::Equal ? -atHidden
                                                   : relation == R::LessOrEqual ? -atHidden - std::abs(value(random))
                                                                                : -atHidden + std::abs(value(random)))
                                               : value(random);
            e.setConstant(constant);
            auto c = std::make_shared<LayoutSolverConstraint>(e, relation, S(priority));
            ASSERT_EQ(solver.addConstraint(c), LayoutSolverStatus::Ok) << "step " << step;
            held.push_back(c);
        }
        // Steps 9, 19 and so on up to 299 are compared, so ten changes pile up between two
        // comparisons.
        if (step % 10 != 9)
            continue;
        solver.updateVariables();
        for (const auto& c : held) {
            if (c->strength().isRequired()) {
                ASSERT_TRUE(c->isSatisfied(1e-5)) << "step " << step << ": " << c->description();
            }
        }
        // The errors must be taken before the fresh solver runs: both solvers write into the same
        // shared variables, so its updateVariables() overwrites this solution.
        auto incremental = levelErrors(held);

        LayoutSolver fresh;
        for (const auto& c : held)
            ASSERT_EQ(fresh.addConstraint(c), LayoutSolverStatus::Ok);
        fresh.updateVariables();
        // Only the errors are compared, not the variables, because several points can be equally
        // good and the two solvers may settle on different ones.
        auto scratch = levelErrors(held);
        // Compare level by level from the top: equal until the first difference, which must not exist.
        for (const auto& [priority, error] : scratch)
            EXPECT_NEAR(incremental[priority], error, 1e-5 * (1 + error)) << "step " << step << " level " << priority;
    }
}

TEST(LayoutSolver, ForgetsVariablesNoConstraintNames)
{
    LayoutSolver solver;
    LayoutSolverVariable a("a"), b("b"), c("c");
    auto ab = make(a, R::Equal, b + 10);
    auto bc = make(b, R::GreaterOrEqual, c, S::medium());
    auto c5 = make(c, R::Equal, 5);
    solver.addConstraint(ab);
    solver.addConstraint(bc);
    solver.addConstraint(c5);
    EXPECT_EQ(solver.variableCount(), 3u);
    // The refused constraint names c, which is held already, so the count must be neither raised
    // by the attempt nor lowered by undoing it.
    EXPECT_EQ(solver.addConstraint(make(c, R::Equal, 6)), LayoutSolverStatus::Unsatisfiable);
    EXPECT_EQ(solver.variableCount(), 3u);
    solver.removeConstraint(ab);
    EXPECT_EQ(solver.variableCount(), 2u);   // a went; b and c are still named
    solver.updateVariables();
    // With c = 5 any b from 5 up would satisfy b >= c. The test expects the solver to rest on the
    // bound.
    EXPECT_NEAR(b.value(), 5, 1e-9);
    solver.removeConstraint(bc);
    solver.removeConstraint(c5);
    // Once nothing is held, no variable and no row may remain, or a solver in long use would grow
    // with each constraint that came and went.
    EXPECT_EQ(solver.variableCount(), 0u);
    EXPECT_EQ(solver.rowCount(), 0u);
    // The same variables can be used again afterwards.
    solver.addConstraint(make(a, R::Equal, 3));
    solver.updateVariables();
    EXPECT_NEAR(a.value(), 3, 1e-9);
}
