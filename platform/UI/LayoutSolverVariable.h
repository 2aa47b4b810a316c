// platform/UI/LayoutSolverVariable.h
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace ui {

// An unknown of the layout solver. Copies refer to the same unknown; two variables are the same when they
// were copied from one another. The solver writes the solved value into it (`updateVariables`).
class LayoutSolverVariable {
public:
    LayoutSolverVariable() : m_data(std::make_shared<Data>()) {}
    explicit LayoutSolverVariable(std::string name) : m_data(std::make_shared<Data>()) { m_data->name = std::move(name); }

    const std::string& name() const { return m_data->name; }
    void setName(std::string name) { m_data->name = std::move(name); }
    double value() const { return m_data->value; }
    void setValue(double value) { m_data->value = value; }

    // Identity, stable for the variable's life: the solver keys its tables by it.
    uintptr_t identity() const { return reinterpret_cast<uintptr_t>(m_data.get()); }
    bool operator==(const LayoutSolverVariable& other) const { return m_data == other.m_data; }
    bool operator<(const LayoutSolverVariable& other) const { return m_data < other.m_data; }

private:
    struct Data {
        std::string name;
        double value = 0;
    };
    std::shared_ptr<Data> m_data;
};

}
