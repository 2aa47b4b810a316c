// platform/UI/LayoutConstraint.h
#pragma once
#include <Core/Object.h>
#include <UI/LayoutAnchor.h>
#include <UI/LayoutSolverConstraint.h>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class View;

// A relation between two items' attributes, or one item's size and a constant:
//     first.attribute <relation> second.attribute x multiplier + constant      (at a priority of 1..1000)
// Active constraints are installed on the nearest common ancestor of their items (the view itself for a
// constant size) and solved by the constraint engine at the tree's next layout pass. The constant may change at
// any time; the priority may change between optional values, and from or to required while inactive.
class LayoutConstraint : public core::Object {
public:
    static constexpr float kPriorityRequired = 1000;
    static constexpr float kPriorityDefaultHigh = 750;
    static constexpr float kPriorityDefaultLow = 250;
    static constexpr float kPriorityFittingSizeLevel = 50;

    LayoutConstraint(LayoutAnchorItem firstItem, LayoutAttribute firstAttribute, LayoutRelation relation,
                     LayoutAnchorItem secondItem, LayoutAttribute secondAttribute, double multiplier, double constant);
    ~LayoutConstraint() override;

    static std::shared_ptr<LayoutConstraint> constraintWithItem(const LayoutAnchorItem& item1,
                                                                LayoutAttribute attribute1, LayoutRelation relation,
                                                                const LayoutAnchorItem& item2,
                                                                LayoutAttribute attribute2, double multiplier,
                                                                double constant);
    static void activateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    static void deactivateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

    const LayoutAnchorItem& firstItem() const { return m_firstItem; }
    LayoutAttribute firstAttribute() const { return m_firstAttribute; }
    LayoutRelation relation() const { return m_relation; }
    const LayoutAnchorItem& secondItem() const { return m_secondItem; }
    LayoutAttribute secondAttribute() const { return m_secondAttribute; }
    double multiplier() const { return m_multiplier; }

    double constant() const { return m_constant; }
    void setConstant(double constant);
    float priority() const { return m_priority; }
    void setPriority(float priority);
    bool isActive() const { return m_installedOn != nullptr; }
    void setActive(bool active);
    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }

    // False for a relation that cannot hold between its attributes (edges of different axes, a size against a
    // position, no first item); such a constraint never activates.
    bool isValid() const { return m_valid; }
    // The view the constraint is installed on while active.
    View* installedOn() const { return m_installedOn; }
    std::string description() const override;

private:
    friend class LayoutConstraintStorage;
    friend class LayoutEngine;
    void noteChanged() const;

    LayoutAnchorItem m_firstItem;
    LayoutAttribute m_firstAttribute;
    LayoutRelation m_relation;
    LayoutAnchorItem m_secondItem;
    LayoutAttribute m_secondAttribute;
    double m_multiplier;
    double m_constant;
    float m_priority = kPriorityRequired;
    std::string m_identifier;
    bool m_valid = true;
    View* m_installedOn = nullptr;   // non-owning; the view's storage clears it when the view goes

    // The engine's form of the constraint, remade when the priority changes or it is activated again.
    std::shared_ptr<LayoutSolverConstraint> m_solverConstraint;
    bool m_broken = false;   // the engine dropped it as conflicting; retried when it changes
};

}
