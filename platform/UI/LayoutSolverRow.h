// platform/UI/LayoutSolverRow.h
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

namespace ui {

// A column of the solver's tableau. External symbols stand for the caller's variables; slack, error and dummy
// symbols are the solver's own and are never negative (dummies are always zero).
struct LayoutSolverSymbol {
    enum class Kind : uint8_t { Invalid, External, Slack, Error, Dummy };
    uint64_t id = 0;
    Kind kind = Kind::Invalid;

    bool isValid() const { return kind != Kind::Invalid; }
    bool isExternal() const { return kind == Kind::External; }
    bool isDummy() const { return kind == Kind::Dummy; }
    bool isPivotable() const { return kind == Kind::Slack || kind == Kind::Error; }
    bool isRestricted() const { return kind != Kind::External; }
    bool operator==(const LayoutSolverSymbol& o) const { return id == o.id; }
    bool operator<(const LayoutSolverSymbol& o) const { return id < o.id; }
};

// One row of the tableau, read as `basic = constant + sum(coefficient x symbol)`, or as a bare linear form while
// a constraint is being turned into a row. Cells stay sorted by symbol id, so the solver's choices (and with them
// its answers to ambiguous layouts) are the same on every run.
class LayoutSolverRow {
public:
    using Cell = std::pair<LayoutSolverSymbol, double>;

    LayoutSolverRow() = default;
    explicit LayoutSolverRow(double constant) : m_constant(constant) {}

    double constant() const { return m_constant; }
    const std::vector<Cell>& cells() const { return m_cells; }
    bool empty() const { return m_cells.empty(); }

    double add(double value) { return m_constant += value; }
    void insert(LayoutSolverSymbol symbol, double coefficient);
    void insert(const LayoutSolverRow& other, double coefficient);
    void remove(LayoutSolverSymbol symbol);
    void reverseSign();
    double coefficientFor(LayoutSolverSymbol symbol) const;

    // Rewrite `0 = this` as `symbol = ...` (the symbol's cell goes).
    void solveFor(LayoutSolverSymbol symbol);
    // Rewrite `lhs = this` (lhs not in the row) as `rhs = ...`.
    void solveFor(LayoutSolverSymbol lhs, LayoutSolverSymbol rhs);
    // Replace symbol by the right-hand side of `symbol = row`. Returns whether the symbol was present.
    bool substitute(LayoutSolverSymbol symbol, const LayoutSolverRow& row);

    static bool nearZero(double value) { return value < kEpsilon && value > -kEpsilon; }
    static constexpr double kEpsilon = 1e-8;

private:
    std::vector<Cell>::iterator find(LayoutSolverSymbol symbol);
    double m_constant = 0;
    std::vector<Cell> m_cells;
};

}
