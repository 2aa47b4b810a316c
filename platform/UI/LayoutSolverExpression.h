// platform/UI/LayoutSolverExpression.h
#pragma once
#include <UI/LayoutSolverVariable.h>
#include <string>
#include <vector>

namespace ui {

// Models a linear formula as a list of variables with coefficients plus a constant, so that layout
// relations can be written as ordinary arithmetic. Variables and numbers convert to expressions
// implicitly, and the operators build larger ones from them.
struct LayoutSolverTerm {
    LayoutSolverVariable variable;
    double coefficient = 1;
};

// A linear expression: the sum of coefficient x variable terms plus a constant.
class LayoutSolverExpression {
public:
    LayoutSolverExpression() = default;
    // Implicit so that a number can be passed where an expression is expected; it becomes one
    // without terms.
    LayoutSolverExpression(double constant) : m_constant(constant) {}   // NOLINT: reads naturally in formulas
    LayoutSolverExpression(const LayoutSolverVariable& variable) { m_terms.push_back({variable, 1}); }   // NOLINT
    LayoutSolverExpression(std::vector<LayoutSolverTerm> terms, double constant)
        : m_terms(std::move(terms)), m_constant(constant) {}

    const std::vector<LayoutSolverTerm>& terms() const { return m_terms; }
    double constant() const { return m_constant; }
    void setConstant(double constant) { m_constant = constant; }

    // The value with the variables' current values.
    double value() const;
    std::string description() const;

    LayoutSolverExpression& operator+=(const LayoutSolverExpression& other);
    LayoutSolverExpression& operator-=(const LayoutSolverExpression& other);
    LayoutSolverExpression& operator*=(double factor);

private:
    // May name one variable more than once; its total factor is the sum of those coefficients, and
    // code that walks the terms meets each one.
    std::vector<LayoutSolverTerm> m_terms;
    double m_constant = 0;
};

LayoutSolverExpression operator+(LayoutSolverExpression a, const LayoutSolverExpression& b);
LayoutSolverExpression operator-(LayoutSolverExpression a, const LayoutSolverExpression& b);
LayoutSolverExpression operator*(LayoutSolverExpression a, double factor);
LayoutSolverExpression operator*(double factor, LayoutSolverExpression a);
LayoutSolverExpression operator-(LayoutSolverExpression a);

}
