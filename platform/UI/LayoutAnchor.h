// platform/UI/LayoutAnchor.h
#pragma once
#include <memory>
#include <string>

namespace ui {

class LayoutConstraint;
class LayoutGuide;
class View;

// The edge, centre, size or baseline of an item a constraint relates. Leading and trailing are left and right
// (layouts run left to right). Values match the toolkit's numbering.
enum class LayoutAttribute : int {
    NotAnAttribute = 0, Left = 1, Right = 2, Top = 3, Bottom = 4, Leading = 5, Trailing = 6, Width = 7,
    Height = 8, CenterX = 9, CenterY = 10, LastBaseline = 11, FirstBaseline = 12,
};
enum class LayoutAxisKind { Horizontal, Vertical, Dimension, None };
LayoutAxisKind layoutAttributeAxis(LayoutAttribute attribute);
const char* layoutAttributeName(LayoutAttribute attribute);

enum class LayoutRelation : int { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };

// A view or a layout guide, held weakly: constraints never keep the items they relate alive.
class LayoutAnchorItem {
public:
    LayoutAnchorItem() = default;
    LayoutAnchorItem(const std::shared_ptr<View>& view);          // NOLINT: an item is a view or a guide
    LayoutAnchorItem(const std::shared_ptr<LayoutGuide>& guide);  // NOLINT
    static LayoutAnchorItem of(const View& view);                 // for a view held by a shared_ptr

    std::shared_ptr<View> view() const { return m_view.lock(); }
    std::shared_ptr<LayoutGuide> guide() const { return m_guide.lock(); }
    bool isEmpty() const { return !view() && !guide(); }
    // The view that places the item: the view itself, or the guide's owning view.
    View* hostView() const;
    bool sameAs(const LayoutAnchorItem& other) const;
    std::string description() const;

private:
    std::weak_ptr<View> m_view;
    std::weak_ptr<LayoutGuide> m_guide;
};

// One attribute of one item, from which constraints are made:
//
//     label->topAnchor().constraintEqualToAnchor(view->topAnchor(), 8)->setActive(true);
//     label->widthAnchor().constraintEqualToConstant(120)->setActive(true);
//
// Edges and centres of one axis may be related to each other; sizes to sizes (with a multiplier) or to a
// constant. A constraint between anchors that cannot be related is made but logs an error and never activates.
class LayoutAnchor {
public:
    LayoutAnchor(LayoutAnchorItem item, LayoutAttribute attribute) : m_item(std::move(item)), m_attribute(attribute) {}

    const LayoutAnchorItem& item() const { return m_item; }
    LayoutAttribute attribute() const { return m_attribute; }

    std::shared_ptr<LayoutConstraint> constraintEqualToAnchor(const LayoutAnchor& anchor, double constant = 0) const;
    std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualToAnchor(const LayoutAnchor& anchor,
                                                                           double constant = 0) const;
    std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualToAnchor(const LayoutAnchor& anchor,
                                                                        double constant = 0) const;
    // Sizes only: this = anchor x multiplier + constant.
    std::shared_ptr<LayoutConstraint> constraintEqualToAnchor(const LayoutAnchor& anchor, double multiplier,
                                                              double constant) const;
    std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualToAnchor(const LayoutAnchor& anchor,
                                                                           double multiplier, double constant) const;
    std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualToAnchor(const LayoutAnchor& anchor, double multiplier,
                                                                        double constant) const;
    // Sizes only: this = constant.
    std::shared_ptr<LayoutConstraint> constraintEqualToConstant(double constant) const;
    std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualToConstant(double constant) const;
    std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualToConstant(double constant) const;

private:
    std::shared_ptr<LayoutConstraint> make(LayoutRelation relation, const LayoutAnchor* other, double multiplier,
                                           double constant) const;
    LayoutAnchorItem m_item;
    LayoutAttribute m_attribute;
};

}
