// platform/UI/LayoutSolverRow.cpp
#include <UI/LayoutSolverRow.h>
#include <algorithm>

namespace ui {

// The result is the symbol's own cell or, if it has none, the first cell with a larger id, which
// is where a new cell belongs. With ids 2, 5 and 9, looking for 6 gives the cell of 9, so callers
// compare the id before they take it as a match.
std::vector<LayoutSolverRow::Cell>::iterator LayoutSolverRow::find(LayoutSolverSymbol symbol)
{
    return std::lower_bound(m_cells.begin(), m_cells.end(), symbol,
                            [](const Cell& cell, LayoutSolverSymbol s) { return cell.first.id < s.id; });
}

void LayoutSolverRow::insert(LayoutSolverSymbol symbol, double coefficient)
{
    auto it = find(symbol);
    if (it != m_cells.end() && it->first.id == symbol.id) {
        // Coefficients of the same symbol add up. When they cancel, as 3 and -3 do, the cell goes,
        // so a symbol without a cell reads as coefficient 0.
        it->second += coefficient;
        if (nearZero(it->second))
            m_cells.erase(it);
        return;
    }
    if (!nearZero(coefficient))
        m_cells.insert(it, {symbol, coefficient});
}

void LayoutSolverRow::insert(const LayoutSolverRow& other, double coefficient)
{
    m_constant += other.m_constant * coefficient;
    if (other.m_cells.empty())
        return;
    if (other.m_cells.size() <= 8) {
        // Few cells: insert them in place, without a new list.
        for (const auto& cell : other.m_cells)
            insert(cell.first, cell.second * coefficient);
        return;
    }
    // Merge two sorted cell lists.
    std::vector<Cell> merged;
    merged.reserve(m_cells.size() + other.m_cells.size());
    auto a = m_cells.begin();
    auto b = other.m_cells.begin();
    while (a != m_cells.end() || b != other.m_cells.end()) {
        // The smaller id goes first, which keeps the result sorted. Merging {1: 2, 4: 1} with {1:
        // -1, 3: 2} times 2 drops id 1 (2 - 2 = 0) and gives {3: 4, 4: 1}.
        if (b == other.m_cells.end() || (a != m_cells.end() && a->first.id < b->first.id)) {
            merged.push_back(*a++);
        } else if (a == m_cells.end() || b->first.id < a->first.id) {
            double value = b->second * coefficient;
            if (!nearZero(value))
                merged.push_back({b->first, value});
            ++b;
        } else {
            double value = a->second + b->second * coefficient;
            if (!nearZero(value))
                merged.push_back({a->first, value});
            ++a;
            ++b;
        }
    }
    m_cells.swap(merged);
}

void LayoutSolverRow::remove(LayoutSolverSymbol symbol)
{
    auto it = find(symbol);
    if (it != m_cells.end() && it->first.id == symbol.id)
        m_cells.erase(it);
}

void LayoutSolverRow::reverseSign()
{
    m_constant = -m_constant;
    for (auto& cell : m_cells)
        cell.second = -cell.second;
}

double LayoutSolverRow::coefficientFor(LayoutSolverSymbol symbol) const
{
    auto it = std::lower_bound(m_cells.begin(), m_cells.end(), symbol,
                               [](const Cell& cell, LayoutSolverSymbol s) { return cell.first.id < s.id; });
    return (it != m_cells.end() && it->first.id == symbol.id) ? it->second : 0.0;
}

void LayoutSolverRow::solveFor(LayoutSolverSymbol symbol)
{
    auto it = find(symbol);
    // The symbol must have a cell here. From 0 = 6 + 2x - 4y, solving for x scales the rest by
    // -1/2 and gives x = -3 + 2y.
    double coefficient = -1.0 / it->second;
    m_cells.erase(it);
    m_constant *= coefficient;
    for (auto& cell : m_cells)
        cell.second *= coefficient;
}

void LayoutSolverRow::solveFor(LayoutSolverSymbol lhs, LayoutSolverSymbol rhs)
{
    // `lhs = this` is the same as `0 = this - lhs`, hence the -1. From s = 10 + 2x, solving for x
    // gives x = -5 + 0.5s.
    insert(lhs, -1.0);
    solveFor(rhs);
}

bool LayoutSolverRow::substitute(LayoutSolverSymbol symbol, const LayoutSolverRow& row)
{
    // Most rows do not hold the symbol: a look at the id range settles that before the search.
    if (m_cells.empty() || symbol.id < m_cells.front().first.id || symbol.id > m_cells.back().first.id)
        return false;
    auto it = find(symbol);
    if (it == m_cells.end() || it->first.id != symbol.id)
        return false;
    // The coefficient is copied out because the erase ends the iterator's life. With z = 1 + 3x
    // and x = 2 - y, the row becomes z = 7 - 3y.
    double coefficient = it->second;
    m_cells.erase(it);
    insert(row, coefficient);
    return true;
}

}
