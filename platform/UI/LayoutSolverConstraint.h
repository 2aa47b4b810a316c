// platform/UI/LayoutSolverConstraint.h
#pragma once
#include <UI/LayoutSolverExpression.h>
#include <UI/LayoutSolverStrength.h>
#include <memory>
#include <string>

namespace ui {

enum class LayoutSolverRelation { LessOrEqual, Equal, GreaterOrEqual };

// One linear relation for the solver: `expression <relation> 0` at a strength. Held by shared_ptr; the solver
// knows a constraint by its identity. Only the solver changes the constant of a constraint it holds.
class LayoutSolverConstraint {
public:
    LayoutSolverConstraint(LayoutSolverExpression expression, LayoutSolverRelation relation,
                           LayoutSolverStrength strength)
        : m_expression(std::move(expression)), m_relation(relation), m_strength(strength) {}

    // lhs <relation> rhs
    static std::shared_ptr<LayoutSolverConstraint> create(const LayoutSolverExpression& lhs, LayoutSolverRelation relation,
                                                          const LayoutSolverExpression& rhs,
                                                          LayoutSolverStrength strength = LayoutSolverStrength::required())
    {
        return std::make_shared<LayoutSolverConstraint>(lhs - rhs, relation, strength);
    }

    const LayoutSolverExpression& expression() const { return m_expression; }
    LayoutSolverRelation relation() const { return m_relation; }
    const LayoutSolverStrength& strength() const { return m_strength; }
    bool isSatisfied(double tolerance = 1e-6) const;
    std::string description() const;

private:
    friend class LayoutSolver;
    LayoutSolverExpression m_expression;
    LayoutSolverRelation m_relation;
    LayoutSolverStrength m_strength;
};

}
