// platform/UI/LayoutConstraint.cpp
#include <Core/Log.h>
#include <UI/LayoutConstraint.h>
#include <UI/LayoutConstraintStorage.h>
#include <UI/View.h>
#include <algorithm>
#include <sstream>
#include <unordered_set>

namespace ui {

namespace {
// Relates two layout items, or one item's size and a constant, and moves that relation on and off
// the view tree. Construction settles whether the attributes can be related and clears a
// half-given second item. Activation picks the view to install on and hands the constraint to it;
// the link that isActive() reads is set by that view's storage. Changes to the constant or
// priority update the fields and mark the view for layout, so solving waits for the next pass.
const core::Log& layoutLog()
{
    static const core::Log log(core::Log::kDefaultCategory, "com.tamber.ui.layout");
    return log;
}

// The nearest view that is an ancestor of (or is) both; null when they are in different trees.
View* commonAncestor(View* a, View* b)
{
    if (!a || !b)
        return nullptr;
    // The set holds a and all its superviews, so walking up from b meets the nearest shared view
    // first. When b is inside a, the answer is a itself.
    std::unordered_set<View*> chain;
    for (View* v = a; v; v = v->superviewPointer())
        chain.insert(v);
    for (View* v = b; v; v = v->superviewPointer())
        if (chain.count(v))
            return v;
    return nullptr;
}
}

LayoutConstraint::LayoutConstraint(LayoutAnchorItem firstItem, LayoutAttribute firstAttribute, LayoutRelation relation,
                                   LayoutAnchorItem secondItem, LayoutAttribute secondAttribute, double multiplier,
                                   double constant)
    : m_firstItem(std::move(firstItem)), m_firstAttribute(firstAttribute), m_relation(relation),
      m_secondItem(std::move(secondItem)), m_secondAttribute(secondAttribute), m_multiplier(multiplier),
      m_constant(constant)
{
    LayoutAxisKind first = layoutAttributeAxis(m_firstAttribute);
    bool hasSecond = !m_secondItem.isEmpty() && m_secondAttribute != LayoutAttribute::NotAnAttribute;
    // A size may stand alone against a constant, while a position needs a second item on the same
    // axis: width == 120 is valid, left == 20 alone is not, and left against top is refused.
    if (m_firstItem.isEmpty() || first == LayoutAxisKind::None)
        m_valid = false;
    else if (!hasSecond)
        m_valid = first == LayoutAxisKind::Dimension;
    else
        m_valid = layoutAttributeAxis(m_secondAttribute) == first;
    // A second item without an attribute, or an attribute without an item, is cleared as a pair,
    // so later code can test the item alone.
    if (!hasSecond) {
        m_secondItem = {};
        m_secondAttribute = LayoutAttribute::NotAnAttribute;
    }
    if (!m_valid)
        layoutLog().error("Invalid layout constraint %@: its attributes cannot be related", description());
}

LayoutConstraint::~LayoutConstraint() = default;

std::shared_ptr<LayoutConstraint> LayoutConstraint::constraintWithItem(const LayoutAnchorItem& item1,
                                                                       LayoutAttribute attribute1,
                                                                       LayoutRelation relation,
                                                                       const LayoutAnchorItem& item2,
                                                                       LayoutAttribute attribute2, double multiplier,
                                                                       double constant)
{
    // Shared ownership is needed from the start, since setActive() calls shared_from_this(). The
    // result is inactive.
    return std::make_shared<LayoutConstraint>(item1, attribute1, relation, item2, attribute2, multiplier, constant);
}

void LayoutConstraint::activateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    // Nulls are skipped, and a constraint that fails to activate does not stop the rest.
    for (const auto& c : constraints)
        if (c)
            c->setActive(true);
}

void LayoutConstraint::deactivateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    for (const auto& c : constraints)
        if (c)
            c->setActive(false);
}

void LayoutConstraint::noteChanged() const
{
    if (m_installedOn)
        m_installedOn->setNeedsLayout();
}

void LayoutConstraint::setConstant(double constant)
{
    if (constant == m_constant)
        return;
    // The engine skips a broken constraint, so a new value clears the mark to give it another try.
    // Setting the same value again returns above and leaves it broken.
    m_constant = constant;
    m_broken = false;
    noteChanged();
}

void LayoutConstraint::setPriority(float priority)
{
    // Clamped before comparing, so 0 becomes 1 and 2000 becomes 1000, the required level.
    priority = std::clamp(priority, 1.0f, kPriorityRequired);
    if (priority == m_priority)
        return;
    // While active, 750 to 250 passes but 750 to 1000 does not.
    bool crossesRequired = (priority >= kPriorityRequired) != (m_priority >= kPriorityRequired);
    if (crossesRequired && isActive()) {
        // Changing between required and optional is only allowed while inactive.
        layoutLog().error("Cannot change the priority of active constraint %@ between required and optional",
                          description());
        return;
    }
    m_priority = priority;
    m_broken = false;
    noteChanged();
}

void LayoutConstraint::setActive(bool active)
{
    if (active == isActive())
        return;
    // Held for the rest of the call, as the view's list may own the last other reference.
    auto self = std::static_pointer_cast<LayoutConstraint>(shared_from_this());
    if (!active) {
        m_installedOn->removeConstraint(self);
        return;
    }
    if (!m_valid) {
        layoutLog().error("Cannot activate invalid constraint %@", description());
        return;
    }
    View* first = m_firstItem.hostView();
    View* host = m_secondItem.isEmpty() ? first : commonAncestor(first, m_secondItem.hostView());
    if (!host) {
        layoutLog().error("Cannot activate constraint %@: its items have no common ancestor", description());
        return;
    }
    host->addConstraint(self);
}

std::string LayoutConstraint::description() const
{
    // Relation values run from -1 to 1, so adding 1 gives the index into this table.
    static const char* const relations[] = {"<=", "==", ">="};
    std::ostringstream out;
    out << "<LayoutConstraint ";
    if (!m_identifier.empty())
        out << "'" << m_identifier << "' ";
    out << m_firstItem.description() << "." << layoutAttributeName(m_firstAttribute) << " "
        << relations[static_cast<int>(m_relation) + 1] << " ";
    if (!m_secondItem.isEmpty()) {
        out << m_secondItem.description() << "." << layoutAttributeName(m_secondAttribute);
        if (m_multiplier != 1)
            out << " * " << m_multiplier;
        if (m_constant != 0)
            out << (m_constant < 0 ? " - " : " + ") << std::abs(m_constant);
    } else {
        out << m_constant;
    }
    if (m_priority < kPriorityRequired)
        out << " @" << m_priority;
    out << ">";
    return out.str();
}

}
