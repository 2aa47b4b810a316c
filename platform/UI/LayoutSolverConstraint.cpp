// platform/UI/LayoutSolverConstraint.cpp
#include <UI/LayoutSolverConstraint.h>
#include <sstream>

namespace ui {

// Tests a constraint against its variables' current values and renders it as text, in both cases
// as an expression compared with zero.
bool LayoutSolverConstraint::isSatisfied(double tolerance) const
{
    double v = m_expression.value();
    switch (m_relation) {
    case LayoutSolverRelation::LessOrEqual:
        return v <= tolerance;
    case LayoutSolverRelation::GreaterOrEqual:
        return v >= -tolerance;
    case LayoutSolverRelation::Equal:
        break;
    }
    return v <= tolerance && v >= -tolerance;
}

std::string LayoutSolverConstraint::description() const
{
    // Indexed by the enum's value, so the order must match LayoutSolverRelation.
    static const char* const relations[] = {"<=", "==", ">="};
    std::ostringstream out;
    out << m_expression.description() << " " << relations[static_cast<int>(m_relation)] << " 0 @" << m_strength.priority;
    return out.str();
}

}
