// platform/UI/LayoutAnchor.cpp
#include <UI/LayoutAnchor.h>
#include <UI/LayoutConstraint.h>
#include <UI/LayoutGuide.h>
#include <UI/View.h>

namespace ui {

// Sorts attributes by what they measure, so callers can tell which may be related. Width and
// Height share one kind, while Left and Top differ.
LayoutAxisKind layoutAttributeAxis(LayoutAttribute attribute)
{
    switch (attribute) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Right:
    case LayoutAttribute::Leading:
    case LayoutAttribute::Trailing:
    case LayoutAttribute::CenterX:
        return LayoutAxisKind::Horizontal;
    case LayoutAttribute::Top:
    case LayoutAttribute::Bottom:
    case LayoutAttribute::CenterY:
    case LayoutAttribute::FirstBaseline:
    case LayoutAttribute::LastBaseline:
        return LayoutAxisKind::Vertical;
    case LayoutAttribute::Width:
    case LayoutAttribute::Height:
        return LayoutAxisKind::Dimension;
    // The switch has no default, so compilers can warn when a new enumerator is left out.
    // NotAnAttribute, and a value outside the enum, end up as None.
    case LayoutAttribute::NotAnAttribute:
        break;
    }
    return LayoutAxisKind::None;
}

// The results are string literals: they live for the whole program and must not be freed. A value
// outside the enum gives "?".
const char* layoutAttributeName(LayoutAttribute attribute)
{
    switch (attribute) {
    case LayoutAttribute::NotAnAttribute: return "notAnAttribute";
    case LayoutAttribute::Left: return "left";
    case LayoutAttribute::Right: return "right";
    case LayoutAttribute::Top: return "top";
    case LayoutAttribute::Bottom: return "bottom";
    case LayoutAttribute::Leading: return "leading";
    case LayoutAttribute::Trailing: return "trailing";
    case LayoutAttribute::Width: return "width";
    case LayoutAttribute::Height: return "height";
    case LayoutAttribute::CenterX: return "centerX";
    case LayoutAttribute::CenterY: return "centerY";
    case LayoutAttribute::LastBaseline: return "lastBaseline";
    case LayoutAttribute::FirstBaseline: return "firstBaseline";
    }
    return "?";
}

// An item names either a view or a guide; the constructor used leaves the other pointer empty.
// Both are empty in a default-made item, which stands for no item at all.
LayoutAnchorItem::LayoutAnchorItem(const std::shared_ptr<View>& view) : m_view(view) {}
LayoutAnchorItem::LayoutAnchorItem(const std::shared_ptr<LayoutGuide>& guide) : m_guide(guide) {}

// Recovers shared ownership from a plain reference through the object's weak reference. The const
// is cast away because the constructor takes a mutable view. If no shared pointer owns the view
// yet, as in its own constructor, the item comes out empty.
LayoutAnchorItem LayoutAnchorItem::of(const View& view)
{
    auto object = view.weak_from_this().lock();
    return LayoutAnchorItem(std::const_pointer_cast<View>(std::static_pointer_cast<const View>(object)));
}

// A guide answers with the view that owns it, so both kinds of item lead to a view. The returned
// pointer keeps nothing alive; null means the item names nothing that still exists.
View* LayoutAnchorItem::hostView() const
{
    if (auto v = view())
        return v.get();
    if (auto g = guide())
        return g->owningView();
    return nullptr;
}

// Two pointers are the same when neither orders before the other. owner_before compares control
// blocks rather than addresses, so it works even for expired weak pointers. Two empty items are
// equal; a view item never equals a guide item that holds an object.
bool LayoutAnchorItem::sameAs(const LayoutAnchorItem& other) const
{
    return !m_view.owner_before(other.m_view) && !other.m_view.owner_before(m_view) &&
           !m_guide.owner_before(other.m_guide) && !other.m_guide.owner_before(m_guide);
}

std::string LayoutAnchorItem::description() const
{
    if (auto v = view())
        return v->description();
    if (auto g = guide())
        return g->description();
    return "(none)";
}

// All the constraint makers below end here. A null other becomes an empty item with
// NotAnAttribute, the form used for a constraint against a constant.
std::shared_ptr<LayoutConstraint> LayoutAnchor::make(LayoutRelation relation, const LayoutAnchor* other,
                                                     double multiplier, double constant) const
{
    return LayoutConstraint::constraintWithItem(m_item, m_attribute, relation, other ? other->m_item : LayoutAnchorItem(),
                                                other ? other->m_attribute : LayoutAttribute::NotAnAttribute,
                                                multiplier, constant);
}

// The multiplier is fixed at 1: constraintEqualToAnchor(b, 8) passes b's item and attribute,
// multiplier 1 and constant 8.
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualToAnchor(const LayoutAnchor& anchor, double constant) const
{
    return make(LayoutRelation::Equal, &anchor, 1, constant);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintGreaterThanOrEqualToAnchor(const LayoutAnchor& anchor,
                                                                                     double constant) const
{
    return make(LayoutRelation::GreaterThanOrEqual, &anchor, 1, constant);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintLessThanOrEqualToAnchor(const LayoutAnchor& anchor,
                                                                                  double constant) const
{
    return make(LayoutRelation::LessThanOrEqual, &anchor, 1, constant);
}
// With two numbers the multiplier comes first: (b, 0.5, 10) passes multiplier 0.5 and constant 10.
// Swapping them still compiles, as both are doubles.
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualToAnchor(const LayoutAnchor& anchor, double multiplier,
                                                                        double constant) const
{
    return make(LayoutRelation::Equal, &anchor, multiplier, constant);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintGreaterThanOrEqualToAnchor(const LayoutAnchor& anchor,
                                                                                     double multiplier,
                                                                                     double constant) const
{
    return make(LayoutRelation::GreaterThanOrEqual, &anchor, multiplier, constant);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintLessThanOrEqualToAnchor(const LayoutAnchor& anchor,
                                                                                  double multiplier,
                                                                                  double constant) const
{
    return make(LayoutRelation::LessThanOrEqual, &anchor, multiplier, constant);
}
// No second anchor is involved: a constant of 44 reaches make with a null other, multiplier 1 and
// constant 44. The two inequality forms below differ only in the relation.
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualToConstant(double constant) const
{
    return make(LayoutRelation::Equal, nullptr, 1, constant);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintGreaterThanOrEqualToConstant(double constant) const
{
    return make(LayoutRelation::GreaterThanOrEqual, nullptr, 1, constant);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintLessThanOrEqualToConstant(double constant) const
{
    return make(LayoutRelation::LessThanOrEqual, nullptr, 1, constant);
}

}
