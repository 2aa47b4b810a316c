// platform/UI/LayoutSolver.cpp
#include <UI/LayoutSolver.h>
#include <limits>

namespace ui {

namespace {
// Keeps a simplex tableau in which each row gives one basic symbol as a constant plus terms in
// nonbasic symbols, which stand at zero. addConstraint turns a constraint into such a row, finds
// it a basic symbol and lets optimize lower the objective; removeConstraint undoes this with the
// tag stored beside the constraint. Edits and stays are preferences whose constant moves through
// setConstant, where shiftMarker may push rows negative and dualOptimize repairs them. Pivots go
// through substitute, which keeps rows and objective levels free of basic symbols. Solved values
// reach the variables only in updateVariables.
constexpr double kEps = LayoutSolverRow::kEpsilon;
constexpr int kMaxPivots = 1'000'000;   // guard against cycling in degenerate tableaux
}

const char* layoutSolverStatusName(LayoutSolverStatus status)
{
    switch (status) {
    case LayoutSolverStatus::Ok: return "ok";
    case LayoutSolverStatus::DuplicateConstraint: return "duplicate constraint";
    case LayoutSolverStatus::UnknownConstraint: return "unknown constraint";
    case LayoutSolverStatus::Unsatisfiable: return "unsatisfiable constraint";
    case LayoutSolverStatus::DuplicateEditVariable: return "duplicate edit variable";
    case LayoutSolverStatus::UnknownEditVariable: return "unknown edit variable";
    case LayoutSolverStatus::BadRequiredStrength: return "a required strength is not allowed here";
    case LayoutSolverStatus::InternalError: return "internal solver error";
    }
    return "?";
}

LayoutSolver::LayoutSolver() = default;
LayoutSolver::~LayoutSolver() = default;

// Leaves m_nextSymbol running, so ids handed out later do not repeat earlier ones. Variables keep
// the values last written to them.
void LayoutSolver::reset()
{
    m_variables.clear();
    m_constraints.clear();
    m_edits.clear();
    m_stays.clear();
    m_rows.clear();
    m_objective.clear();
    m_artificial = nullptr;
    m_infeasibleRows.clear();
}

LayoutSolverSymbol LayoutSolver::newSymbol(Symbol::Kind kind) { return Symbol{m_nextSymbol++, kind}; }

LayoutSolverSymbol LayoutSolver::symbolFor(const LayoutSolverVariable& variable)
{
    auto it = m_variables.find(variable.identity());
    if (it == m_variables.end())
        it = m_variables.emplace(variable.identity(), VariableEntry{variable, newSymbol(Symbol::Kind::External), 0}).first;
    // Counts one use per nonzero term, so x + x counts two; releaseVariables must walk the same
    // terms to give them back.
    ++it->second.uses;
    return it->second.symbol;
}

// Dummies stay at zero, so when this holds the row's constant alone decides whether the equation
// is met.
bool LayoutSolver::allDummies(const Row& row)
{
    for (const auto& cell : row.cells())
        if (!cell.first.isDummy())
            return false;
    return true;
}

// Turn `expression <relation> 0` into a tableau row over nonbasic symbols, adding the slack, error or dummy
// symbols that make it an equation, and the error terms of a preference to its level of the objective.
LayoutSolverRow LayoutSolver::createRow(const LayoutSolverConstraint& constraint, Tag& tag)
{
    const auto& expression = constraint.expression();
    Row row(expression.constant());
    for (const auto& term : expression.terms()) {
        if (Row::nearZero(term.coefficient))
            continue;
        Symbol symbol = symbolFor(term.variable);
        auto basic = m_rows.find(symbol.id);
        // A basic variable is replaced by its row, since a new row may name only nonbasic symbols.
        // With x = 10 + s held, the term 2x adds 20 + 2s.
        if (basic != m_rows.end())
            row.insert(basic->second.row, term.coefficient);
        else
            row.insert(symbol, term.coefficient);
    }

    const auto& strength = constraint.strength();
    switch (constraint.relation()) {
    case LayoutSolverRelation::LessOrEqual:
    case LayoutSolverRelation::GreaterOrEqual: {
        // The slack takes up the distance to the bound: expression + slack = 0 for <=, expression
        // - slack = 0 for >=, with slack at zero or more.
        double coefficient = constraint.relation() == LayoutSolverRelation::LessOrEqual ? 1.0 : -1.0;
        Symbol slack = newSymbol(Symbol::Kind::Slack);
        tag.marker = slack;
        tag.markerCoefficient = coefficient;
        row.insert(slack, coefficient);
        // The error enters with the opposite sign and absorbs a violation at a price. For x <= 10
        // at weight 2, x = 15 needs an error of 5 and adds 10 to its level.
        if (!strength.isRequired()) {
            Symbol error = newSymbol(Symbol::Kind::Error);
            tag.other = error;
            row.insert(error, -coefficient);
            m_objective[strength.priority].insert(error, strength.weight);
        }
        break;
    }
    case LayoutSolverRelation::Equal:
        if (strength.isRequired()) {
            // Both searches for an entering symbol skip dummies, so this one stays at zero and
            // forces equality; it marks the constraint's traces in the tableau for removal.
            Symbol dummy = newSymbol(Symbol::Kind::Dummy);
            tag.marker = dummy;
            tag.markerCoefficient = 1.0;
            row.insert(dummy, 1.0);
        } else {
            // expression - plus + minus = 0 splits the miss into two nonnegative parts, so being
            // off by 3 in either direction costs 3 times the weight.
            Symbol plus = newSymbol(Symbol::Kind::Error);
            Symbol minus = newSymbol(Symbol::Kind::Error);
            tag.marker = plus;
            tag.markerCoefficient = -1.0;
            tag.other = minus;
            row.insert(plus, -1.0);
            row.insert(minus, 1.0);
            auto& level = m_objective[strength.priority];
            level.insert(plus, strength.weight);
            level.insert(minus, strength.weight);
        }
        break;
    }
    // Flipping every sign leaves the equation unchanged, and chooseSubject relies on a nonnegative
    // constant. The tag keeps the coefficient from before the flip, which matches the unflipped
    // constant that shiftMarker's delta refers to.
    if (row.constant() < 0)
        row.reverseSign();
    return row;
}

// The symbol to make basic for a new row: an external one if any, else a new slack or error symbol with a
// negative coefficient (so that it starts feasible).
LayoutSolverSymbol LayoutSolver::chooseSubject(const Row& row, const Tag& tag) const
{
    for (const auto& cell : row.cells())
        if (cell.first.isExternal())
            return cell.first;
    // From 20 - s = 0 follows s = 20, which is allowed; from 20 + s = 0 follows s = -20, which is
    // not. A preference brings two new symbols with opposite signs, so one of them qualifies, and
    // only required constraints go on to the artificial variable.
    if (tag.marker.isPivotable() && row.coefficientFor(tag.marker) < 0)
        return tag.marker;
    if (tag.other.isPivotable() && row.coefficientFor(tag.other) < 0)
        return tag.other;
    return {};
}

LayoutSolverStatus LayoutSolver::addConstraint(const std::shared_ptr<LayoutSolverConstraint>& constraint)
{
    if (!constraint)
        return LayoutSolverStatus::UnknownConstraint;
    if (m_constraints.count(constraint.get()))
        return LayoutSolverStatus::DuplicateConstraint;

    Tag tag;
    Row row = createRow(*constraint, tag);
    Symbol subject = chooseSubject(row, tag);
    // Only dummies are left, so the held required equations already fix the expression. With x ==
    // 10 held, x == 12 leaves the constant 2 and is refused, while a second x == 10 leaves 0 and
    // is kept with its dummy as the basic symbol.
    if (!subject.isValid() && allDummies(row)) {
        if (!Row::nearZero(row.constant())) {
            releaseVariables(*constraint);
            return LayoutSolverStatus::Unsatisfiable;
        }
        subject = tag.marker;
    }
    if (!subject.isValid()) {
        if (!addWithArtificialVariable(row)) {
            releaseVariables(*constraint);
            return LayoutSolverStatus::Unsatisfiable;
        }
    } else {
        // Substitute before storing: subject must vanish from the other rows, and the new row must
        // not be rewritten by itself.
        row.solveFor(subject);
        substitute(subject, row);
        m_rows[subject.id] = BasicRow{subject, std::move(row)};
    }
    m_constraints[constraint.get()] = ConstraintEntry{constraint, tag};
    return optimize(m_objective);
}

// Find a feasible place for a row that has no natural subject: minimize an artificial variable standing for
// the row. When it cannot reach zero the required constraints conflict and the tableau is left as it was
// (the artificial row is dropped; the other rows only went through equivalent pivots).
bool LayoutSolver::addWithArtificialVariable(const Row& row)
{
    Symbol art = newSymbol(Symbol::Kind::Slack);
    m_rows[art.id] = BasicRow{art, row};
    Objective artificial;
    artificial[LayoutSolverStrength::kRequired] = row;
    // While this is set, substitute rewrites the artificial objective along with m_objective;
    // without it enteringSymbol would read coefficients from before the pivot.
    m_artificial = &artificial;
    LayoutSolverStatus status = optimize(artificial);
    m_artificial = nullptr;
    bool success = status == LayoutSolverStatus::Ok && Row::nearZero(artificial.begin()->second.constant());

    auto it = m_rows.find(art.id);
    if (!success) {
        if (it != m_rows.end())
            m_rows.erase(it);
        else
            for (auto& [id, basic] : m_rows)
                basic.row.remove(art);
        // The pivots served the artificial objective and may have left the real one above its
        // minimum.
        optimize(m_objective);
        return false;
    }
    if (it != m_rows.end()) {
        // Still basic but at zero: pivot it out on a slack or error symbol so that its column can
        // be dropped below.
        Row artRow = std::move(it->second.row);
        m_rows.erase(it);
        if (artRow.empty())
            return true;
        Symbol entering;
        for (const auto& cell : artRow.cells())
            if (cell.first.isPivotable()) {
                entering = cell.first;
                break;
            }
        if (!entering.isValid())
            return false;
        artRow.solveFor(art, entering);
        substitute(entering, artRow);
        m_rows[entering.id] = BasicRow{entering, std::move(artRow)};
    }
    for (auto& [id, basic] : m_rows)
        basic.row.remove(art);
    for (auto& [priority, level] : m_objective)
        level.remove(art);
    return true;
}

// Puts row in place of symbol wherever it occurs. Restricted rows that turn negative are queued
// for dualOptimize; a later pivot may repair or remove them, so the queue can hold entries that no
// longer apply.
void LayoutSolver::substitute(Symbol symbol, const Row& row)
{
    for (auto& [id, basic] : m_rows) {
        if (basic.row.substitute(symbol, row) && basic.symbol.isRestricted() && basic.row.constant() < -kEps)
            m_infeasibleRows.push_back(basic.symbol);
    }
    for (auto& [priority, level] : m_objective)
        level.substitute(symbol, row);
    if (m_artificial)
        for (auto& [priority, level] : *m_artificial)
            level.substitute(symbol, row);
}

// The nonbasic symbol whose increase lowers the objective: negative at some level and zero at every higher
// one (a positive coefficient above means that level is already at its best and would get worse).
LayoutSolverSymbol LayoutSolver::enteringSymbol(const Objective& objective) const
{
    // Levels run from the highest priority down. A symbol with 0 at the higher level and -1 at the
    // lower one may enter; with 2 and -5 it is blocked, since no gain below pays for a loss above.
    for (auto level = objective.begin(); level != objective.end(); ++level) {
        for (const auto& [symbol, coefficient] : level->second.cells()) {
            if (coefficient >= -kEps || symbol.isDummy())
                continue;
            bool blocked = false;
            for (auto higher = objective.begin(); higher != level && !blocked; ++higher)
                blocked = higher->second.coefficientFor(symbol) > kEps;
            if (!blocked)
                return symbol;
        }
    }
    return {};
}

// Ratio test: how far entering can grow before a restricted basic symbol falls to zero. Rows with
// constants 10 and 6 and coefficients -2 and -1 allow 5 and 6, so the first leaves. Empty when no
// row limits the growth.
std::optional<uint64_t> LayoutSolver::leavingRow(Symbol entering) const
{
    double best = std::numeric_limits<double>::max();
    std::optional<uint64_t> found;
    for (const auto& [id, basic] : m_rows) {
        if (basic.symbol.isExternal())
            continue;
        double coefficient = basic.row.coefficientFor(entering);
        if (coefficient < 0) {
            double ratio = -basic.row.constant() / coefficient;
            // m_rows has no fixed order, so equal ratios go to the smaller id to keep the choice
            // repeatable.
            if (ratio < best || (ratio == best && found && id < *found)) {
                best = ratio;
                found = id;
            }
        }
    }
    return found;
}

void LayoutSolver::pivot(uint64_t leavingId, Symbol entering)
{
    auto node = m_rows.extract(leavingId);
    BasicRow basic = std::move(node.mapped());
    basic.row.solveFor(basic.symbol, entering);
    substitute(entering, basic.row);
    m_rows[entering.id] = BasicRow{entering, std::move(basic.row)};
}

// Pivots until no symbol can lower the objective. The coefficients change only through substitute,
// so the argument must be m_objective or the objective m_artificial points to.
LayoutSolverStatus LayoutSolver::optimize(Objective& objective)
{
    for (int i = 0; i < kMaxPivots; ++i) {
        Symbol entering = enteringSymbol(objective);
        if (!entering.isValid())
            return LayoutSolverStatus::Ok;
        auto leaving = leavingRow(entering);
        if (!leaving)
            return LayoutSolverStatus::InternalError;   // unbounded objective
        pivot(*leaving, entering);
    }
    return LayoutSolverStatus::InternalError;
}

// For an infeasible row, the symbol to bring in that keeps the objective optimal: the smallest ratio of
// objective coefficient (compared level by level) to row coefficient.
LayoutSolverSymbol LayoutSolver::dualEnteringSymbol(const Row& row) const
{
    Symbol best;
    std::vector<double> bestRatio;
    std::vector<double> ratio;
    for (const auto& [symbol, coefficient] : row.cells()) {
        if (coefficient <= kEps || symbol.isDummy())
            continue;
        ratio.clear();
        for (const auto& [priority, level] : m_objective)
            ratio.push_back(level.coefficientFor(symbol) / coefficient);
        bool less = !best.isValid();
        for (size_t i = 0; !less && i < ratio.size(); ++i) {
            // The first level that differs by more than the tolerance decides: ratios (0, 1) beat
            // (0, 3), and a full tie keeps the earlier symbol.
            if (ratio[i] < bestRatio[i] - kEps) {
                less = true;
            } else if (ratio[i] > bestRatio[i] + kEps) {
                break;
            }
        }
        if (less) {
            best = symbol;
            bestRatio = ratio;
        }
    }
    return best;
}

// Works off the queue of negative rows; its pivots may add to it through substitute. The objective
// must be optimal on entry, because dualEnteringSymbol preserves that state but does not create
// it.
LayoutSolverStatus LayoutSolver::dualOptimize()
{
    int pivots = 0;
    while (!m_infeasibleRows.empty()) {
        Symbol leaving = m_infeasibleRows.back();
        m_infeasibleRows.pop_back();
        auto it = m_rows.find(leaving.id);
        if (it == m_rows.end() || it->second.row.constant() >= -kEps)
            continue;
        Symbol entering = dualEnteringSymbol(it->second.row);
        if (!entering.isValid() || ++pivots > kMaxPivots) {
            m_infeasibleRows.clear();
            return LayoutSolverStatus::InternalError;
        }
        pivot(leaving.id, entering);
    }
    return LayoutSolverStatus::Ok;
}

// Picks the row from which a nonbasic marker is pivoted into the basis. Restricted rows that fall
// as the marker grows come first, then those that rise, each group by smallest ratio. An external
// row is the last resort, since losing it leaves that variable nonbasic and so at zero.
std::optional<uint64_t> LayoutSolver::markerLeavingRow(Symbol marker) const
{
    const double none = std::numeric_limits<double>::max();
    double r1 = none, r2 = none;
    std::optional<uint64_t> first, second, third;
    for (const auto& [id, basic] : m_rows) {
        double c = basic.row.coefficientFor(marker);
        if (c == 0)
            continue;
        if (basic.symbol.isExternal()) {
            if (!third || id < *third)
                third = id;
        } else if (c < 0) {
            double r = -basic.row.constant() / c;
            if (r < r1 || (r == r1 && id < *first)) {
                r1 = r;
                first = id;
            }
        } else {
            double r = basic.row.constant() / c;
            if (r < r2 || (r == r2 && id < *second)) {
                r2 = r;
                second = id;
            }
        }
    }
    if (first)
        return first;
    if (second)
        return second;
    return third;
}

// Takes weight times the error back out of its level. A basic error is not named there but spread
// over its row's symbols, so the row itself is subtracted, and this must run while the row still
// exists.
void LayoutSolver::removeMarkerEffects(Symbol marker, const LayoutSolverStrength& strength)
{
    auto levelIt = m_objective.find(strength.priority);
    if (levelIt == m_objective.end())
        return;
    auto basic = m_rows.find(marker.id);
    if (basic != m_rows.end())
        levelIt->second.insert(basic->second.row, -strength.weight);
    else
        levelIt->second.insert(marker, -strength.weight);
    if (levelIt->second.empty())
        m_objective.erase(levelIt);
}

LayoutSolverStatus LayoutSolver::removeTagged(const ConstraintEntry& entry)
{
    const Tag& tag = entry.tag;
    const auto& strength = entry.constraint->strength();
    if (tag.marker.kind == Symbol::Kind::Error)
        removeMarkerEffects(tag.marker, strength);
    if (tag.other.kind == Symbol::Kind::Error)
        removeMarkerEffects(tag.other, strength);

    auto basic = m_rows.find(tag.marker.id);
    if (basic != m_rows.end()) {
        m_rows.erase(basic);
    } else if (auto leaving = markerLeavingRow(tag.marker)) {
        // Solve the chosen row for the marker and substitute it everywhere, but do not store the
        // row: the constraint goes with it.
        auto node = m_rows.extract(*leaving);
        BasicRow row = std::move(node.mapped());
        row.row.solveFor(row.symbol, tag.marker);
        substitute(tag.marker, row.row);
    }
    // The constraint's own symbols must not linger in the objective.
    for (auto it = m_objective.begin(); it != m_objective.end();) {
        it->second.remove(tag.marker);
        if (tag.other.isValid())
            it->second.remove(tag.other);
        it = it->second.empty() ? m_objective.erase(it) : std::next(it);
    }
    return optimize(m_objective);
}

LayoutSolverStatus LayoutSolver::removeConstraint(const std::shared_ptr<LayoutSolverConstraint>& constraint)
{
    auto it = m_constraints.find(constraint.get());
    if (it == m_constraints.end())
        return LayoutSolverStatus::UnknownConstraint;
    // Moved out first: the tag and the shared pointer are still needed after the map entry is
    // erased.
    ConstraintEntry entry = std::move(it->second);
    m_constraints.erase(it);
    LayoutSolverStatus status = removeTagged(entry);
    releaseVariables(*entry.constraint);
    return status;
}

// A variable no held constraint names is free: its row (when basic) only defines it, so it goes with it.
void LayoutSolver::releaseVariables(const LayoutSolverConstraint& constraint)
{
    for (const auto& term : constraint.expression().terms()) {
        if (Row::nearZero(term.coefficient))
            continue;
        auto it = m_variables.find(term.variable.identity());
        if (it == m_variables.end() || --it->second.uses > 0)
            continue;
        Symbol symbol = it->second.symbol;
        m_variables.erase(it);
        if (m_rows.erase(symbol.id))
            continue;
        // A nonbasic symbol stands at zero, so removing its column leaves the constants as they
        // are.
        for (auto& [id, basic] : m_rows)
            basic.row.remove(symbol);
        for (auto& [priority, level] : m_objective)
            level.remove(symbol);
    }
}

bool LayoutSolver::hasConstraint(const std::shared_ptr<LayoutSolverConstraint>& constraint) const
{
    return constraint && m_constraints.count(constraint.get());
}

// The constraint's expression constant changed by delta. The tableau stays valid for the new constraint once
// its marker column is shifted: marker_new = marker - delta / markerCoefficient. Rows that turn negative are
// made feasible again by the dual simplex, which keeps the objective optimal.
void LayoutSolver::shiftMarker(const Tag& tag, double delta)
{
    // When x <= 100 becomes x <= 90 the constant goes from -100 to -90: delta is 10, the
    // coefficient 1, and a basic slack of 25 drops to 15.
    double shift = delta / tag.markerCoefficient;
    auto basic = m_rows.find(tag.marker.id);
    if (basic != m_rows.end()) {
        if (basic->second.row.add(-shift) < -kEps)
            m_infeasibleRows.push_back(tag.marker);
        return;
    }
    // Here the marker is nonbasic and equals the new marker plus shift, so a row holding c times
    // the marker gains c * shift.
    for (auto& [id, row] : m_rows) {
        double c = row.row.coefficientFor(tag.marker);
        if (c != 0 && row.row.add(c * shift) < -kEps && row.symbol.isRestricted())
            m_infeasibleRows.push_back(row.symbol);
    }
}

LayoutSolverStatus LayoutSolver::setConstant(const std::shared_ptr<LayoutSolverConstraint>& constraint, double constant)
{
    auto it = m_constraints.find(constraint.get());
    if (it == m_constraints.end())
        return LayoutSolverStatus::UnknownConstraint;
    double old = constraint->m_expression.constant();
    if (old == constant)
        return LayoutSolverStatus::Ok;
    // Adding the constraint again is what detects a conflict with the other required ones; on
    // refusal the old constant is restored before it is put back.
    if (constraint->strength().isRequired()) {
        removeConstraint(constraint);
        constraint->m_expression.setConstant(constant);
        if (addConstraint(constraint) == LayoutSolverStatus::Ok)
            return LayoutSolverStatus::Ok;
        constraint->m_expression.setConstant(old);
        addConstraint(constraint);
        return LayoutSolverStatus::Unsatisfiable;
    }
    shiftMarker(it->second.tag, constant - old);
    constraint->m_expression.setConstant(constant);
    return dualOptimize();
}

// Starts as the preference that the variable equal its current value, so it pulls toward where the
// variable already is until suggestValue moves it.
LayoutSolverStatus LayoutSolver::addEditVariable(const LayoutSolverVariable& variable, LayoutSolverStrength strength)
{
    if (m_edits.count(variable.identity()))
        return LayoutSolverStatus::DuplicateEditVariable;
    if (strength.isRequired())
        return LayoutSolverStatus::BadRequiredStrength;
    double current = variable.value();
    auto constraint = LayoutSolverConstraint::create(variable, LayoutSolverRelation::Equal, current, strength);
    LayoutSolverStatus status = addConstraint(constraint);
    if (status != LayoutSolverStatus::Ok)
        return status;
    m_edits[variable.identity()] = EditEntry{variable, constraint, current};
    return LayoutSolverStatus::Ok;
}

LayoutSolverStatus LayoutSolver::removeEditVariable(const LayoutSolverVariable& variable)
{
    auto it = m_edits.find(variable.identity());
    if (it == m_edits.end())
        return LayoutSolverStatus::UnknownEditVariable;
    auto constraint = it->second.constraint;
    m_edits.erase(it);
    return removeConstraint(constraint);
}

bool LayoutSolver::hasEditVariable(const LayoutSolverVariable& variable) const
{
    return m_edits.count(variable.identity()) > 0;
}

LayoutSolverStatus LayoutSolver::suggestValue(const LayoutSolverVariable& variable, double value)
{
    auto it = m_edits.find(variable.identity());
    if (it == m_edits.end())
        return LayoutSolverStatus::UnknownEditVariable;
    it->second.constant = value;
    // The constraint is held as variable - value == 0, so suggesting 90 sets the constant to -90.
    // The variable shows the result after updateVariables.
    return setConstant(it->second.constraint, -value);
}

// Works like addEditVariable but with its own map, so one variable can have both a stay and an
// edit. It starts from the value last written to the variable.
LayoutSolverStatus LayoutSolver::addStay(const LayoutSolverVariable& variable, LayoutSolverStrength strength)
{
    if (m_stays.count(variable.identity()))
        return LayoutSolverStatus::DuplicateEditVariable;
    if (strength.isRequired())
        return LayoutSolverStatus::BadRequiredStrength;
    auto constraint = LayoutSolverConstraint::create(variable, LayoutSolverRelation::Equal, variable.value(), strength);
    LayoutSolverStatus status = addConstraint(constraint);
    if (status != LayoutSolverStatus::Ok)
        return status;
    m_stays[variable.identity()] = EditEntry{variable, constraint, variable.value()};
    return LayoutSolverStatus::Ok;
}

LayoutSolverStatus LayoutSolver::removeStay(const LayoutSolverVariable& variable)
{
    auto it = m_stays.find(variable.identity());
    if (it == m_stays.end())
        return LayoutSolverStatus::UnknownEditVariable;
    auto constraint = it->second.constraint;
    m_stays.erase(it);
    return removeConstraint(constraint);
}

// The variables are written before and after the loop but not within it, so the stays all take
// their values from one solution, whatever order the map gives. The second write publishes what
// re-optimizing changed.
void LayoutSolver::refreshStays()
{
    updateVariables();
    for (auto& [id, stay] : m_stays) {
        double value = stay.variable.value();
        if (value == stay.constant)
            continue;
        stay.constant = value;
        setConstant(stay.constraint, -value);
    }
    updateVariables();
}

void LayoutSolver::updateVariables()
{
    // Variables without a row are nonbasic and get 0. One the solver has forgotten is no longer in
    // m_variables and keeps its last value.
    for (auto& [id, entry] : m_variables) {
        auto row = m_rows.find(entry.symbol.id);
        entry.variable.setValue(row != m_rows.end() ? row->second.row.constant() : 0.0);
    }
}

}
