// platform/UI/LayoutSolver.h
#pragma once
#include <UI/LayoutSolverConstraint.h>
#include <UI/LayoutSolverRow.h>
#include <UI/LayoutSolverStrength.h>
#include <UI/LayoutSolverVariable.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ui {

enum class LayoutSolverStatus {
    Ok,
    DuplicateConstraint,
    UnknownConstraint,
    Unsatisfiable,          // a required constraint conflicts with the required ones already held; not added
    DuplicateEditVariable,
    UnknownEditVariable,
    BadRequiredStrength,    // edit variables and stays cannot be required
    InternalError,
};
const char* layoutSolverStatusName(LayoutSolverStatus);

// An incremental linear-constraint solver: a simplex tableau kept in solved form, to which constraints are
// added and from which they are removed one at a time, each change re-optimizing from the current solution.
// Non-required constraints become error terms of a per-priority objective; required ones must hold exactly.
// Edit variables are weak-to-strong constraints `v == value` whose value moves cheaply (`suggestValue`), and
// stays keep a variable near its last solved value. After changes, `updateVariables` writes the solution.
//
//     LayoutSolver solver;
//     LayoutSolverVariable left, width;
//     solver.addConstraint(LayoutSolverConstraint::create(left + width, LayoutSolverRelation::Equal, 100));
//     solver.addConstraint(LayoutSolverConstraint::create(width, LayoutSolverRelation::GreaterOrEqual, 30));
//     solver.addEditVariable(left, LayoutSolverStrength::strong());
//     solver.suggestValue(left, 90);   // width would be 10; the required minimum wins: left = 70
//     solver.updateVariables();
class LayoutSolver {
public:
    LayoutSolver();
    ~LayoutSolver();
    LayoutSolver(const LayoutSolver&) = delete;
    LayoutSolver& operator=(const LayoutSolver&) = delete;

    LayoutSolverStatus addConstraint(const std::shared_ptr<LayoutSolverConstraint>& constraint);
    LayoutSolverStatus removeConstraint(const std::shared_ptr<LayoutSolverConstraint>& constraint);
    bool hasConstraint(const std::shared_ptr<LayoutSolverConstraint>& constraint) const;
    // Give a held constraint a new expression constant. Preferences move incrementally; a required constraint
    // is taken out and put back, and when the new value conflicts it keeps its old value (Unsatisfiable).
    LayoutSolverStatus setConstant(const std::shared_ptr<LayoutSolverConstraint>& constraint, double constant);

    LayoutSolverStatus addEditVariable(const LayoutSolverVariable& variable, LayoutSolverStrength strength);
    LayoutSolverStatus removeEditVariable(const LayoutSolverVariable& variable);
    bool hasEditVariable(const LayoutSolverVariable& variable) const;
    LayoutSolverStatus suggestValue(const LayoutSolverVariable& variable, double value);

    LayoutSolverStatus addStay(const LayoutSolverVariable& variable,
                               LayoutSolverStrength strength = LayoutSolverStrength::weak());
    LayoutSolverStatus removeStay(const LayoutSolverVariable& variable);
    // Move every stay to its variable's current solved value.
    void refreshStays();

    // Write the solved values into the variables the solver knows.
    void updateVariables();
    void reset();

    size_t constraintCount() const { return m_constraints.size(); }
    size_t rowCount() const { return m_rows.size(); }
    size_t variableCount() const { return m_variables.size(); }

private:
    using Symbol = LayoutSolverSymbol;
    using Row = LayoutSolverRow;

    struct Tag {
        Symbol marker;
        Symbol other;
        double markerCoefficient = 1;   // the marker's coefficient in the constraint's original row
    };
    struct ConstraintEntry {
        std::shared_ptr<LayoutSolverConstraint> constraint;
        Tag tag;
    };
    struct EditEntry {
        LayoutSolverVariable variable;
        std::shared_ptr<LayoutSolverConstraint> constraint;
        double constant = 0;
    };
    struct BasicRow {
        Symbol symbol;
        Row row;
    };
    // One objective per priority level, highest first; the artificial objective has a single level.
    using Objective = std::map<double, Row, std::greater<double>>;

    Symbol newSymbol(Symbol::Kind kind);
    Symbol symbolFor(const LayoutSolverVariable& variable);
    Row createRow(const LayoutSolverConstraint& constraint, Tag& tag);
    Symbol chooseSubject(const Row& row, const Tag& tag) const;
    bool addWithArtificialVariable(const Row& row);
    void substitute(Symbol symbol, const Row& row);
    LayoutSolverStatus optimize(Objective& objective);
    LayoutSolverStatus dualOptimize();
    Symbol enteringSymbol(const Objective& objective) const;
    Symbol dualEnteringSymbol(const Row& row) const;
    std::optional<uint64_t> leavingRow(Symbol entering) const;
    std::optional<uint64_t> markerLeavingRow(Symbol marker) const;
    void pivot(uint64_t leavingId, Symbol entering);
    void removeMarkerEffects(Symbol marker, const LayoutSolverStrength& strength);
    void shiftMarker(const Tag& tag, double delta);
    LayoutSolverStatus removeTagged(const ConstraintEntry& entry);
    static bool allDummies(const Row& row);
    void releaseVariables(const LayoutSolverConstraint& constraint);

    uint64_t m_nextSymbol = 1;
    struct VariableEntry {
        LayoutSolverVariable variable;
        Symbol symbol;
        int uses = 0;   // terms of held constraints that name it; at zero the solver forgets it
    };
    std::unordered_map<uintptr_t, VariableEntry> m_variables;
    std::unordered_map<const LayoutSolverConstraint*, ConstraintEntry> m_constraints;
    std::unordered_map<uintptr_t, EditEntry> m_edits;
    std::unordered_map<uintptr_t, EditEntry> m_stays;
    std::unordered_map<uint64_t, BasicRow> m_rows;
    Objective m_objective;
    Objective* m_artificial = nullptr;
    std::vector<Symbol> m_infeasibleRows;
};

}
