// platform/UI/LayoutSolverExpression.cpp
#include <UI/LayoutSolverExpression.h>
#include <sstream>

namespace ui {

// Evaluates linear expressions, prints them and combines them. The compound operators do the work
// by editing one object's terms and constant, and the free operators call them on a copy. Like
// terms are not merged, so x + x holds two terms and value adds both.
double LayoutSolverExpression::value() const
{
    double sum = m_constant;
    for (const auto& term : m_terms)
        sum += term.coefficient * term.variable.value();
    return sum;
}

std::string LayoutSolverExpression::description() const
{
    std::ostringstream out;
    bool first = true;
    for (const auto& term : m_terms) {
        if (!first)
            out << " + ";
        out << term.coefficient << "*" << (term.variable.name().empty() ? "v" : term.variable.name());
        first = false;
    }
    // A zero constant is printed only when there are no terms, so an empty expression reads 0
    // instead of nothing.
    if (first || m_constant != 0)
        out << (first ? "" : " + ") << m_constant;
    return out.str();
}

LayoutSolverExpression& LayoutSolverExpression::operator+=(const LayoutSolverExpression& other)
{
    m_terms.insert(m_terms.end(), other.m_terms.begin(), other.m_terms.end());
    m_constant += other.m_constant;
    return *this;
}

LayoutSolverExpression& LayoutSolverExpression::operator-=(const LayoutSolverExpression& other)
{
    for (const auto& term : other.m_terms)
        m_terms.push_back({term.variable, -term.coefficient});
    m_constant -= other.m_constant;
    return *this;
}

LayoutSolverExpression& LayoutSolverExpression::operator*=(double factor)
{
    for (auto& term : m_terms)
        term.coefficient *= factor;
    m_constant *= factor;
    return *this;
}

// The left operand is taken by value, so the caller's expression stays as it was.
LayoutSolverExpression operator+(LayoutSolverExpression a, const LayoutSolverExpression& b) { return a += b; }
LayoutSolverExpression operator-(LayoutSolverExpression a, const LayoutSolverExpression& b) { return a -= b; }
LayoutSolverExpression operator*(LayoutSolverExpression a, double factor) { return a *= factor; }
LayoutSolverExpression operator*(double factor, LayoutSolverExpression a) { return a *= factor; }
LayoutSolverExpression operator-(LayoutSolverExpression a) { return a *= -1; }

}
