// platform/UI/LayoutConstraintStorage.h
#pragma once
#include <memory>
#include <vector>

namespace ui {

class LayoutConstraint;
class LayoutGuide;
class View;

// The constraints installed on one view and the layout guides it owns. It lives inside the view and, when the
// view goes, clears the back links of the constraints and guides that outlive it (held by controllers).
class LayoutConstraintStorage {
public:
    explicit LayoutConstraintStorage(View* owner) : m_owner(owner) {}
    ~LayoutConstraintStorage();
    LayoutConstraintStorage(const LayoutConstraintStorage&) = delete;
    LayoutConstraintStorage& operator=(const LayoutConstraintStorage&) = delete;

    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return m_constraints; }
    void add(const std::shared_ptr<LayoutConstraint>& constraint);
    void remove(const std::shared_ptr<LayoutConstraint>& constraint);

    const std::vector<std::shared_ptr<LayoutGuide>>& guides() const { return m_guides; }
    void addGuide(const std::shared_ptr<LayoutGuide>& guide);
    void removeGuide(const std::shared_ptr<LayoutGuide>& guide);

private:
    View* m_owner;
    std::vector<std::shared_ptr<LayoutConstraint>> m_constraints;
    std::vector<std::shared_ptr<LayoutGuide>> m_guides;
};

}
