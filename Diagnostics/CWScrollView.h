// Diagnostics/CWScrollView.h
#pragma once
#include <UI/ScrollView.h>
#include <algorithm>

// The main screen's root: a scroll view laid out by constraints. Constraints between it and its descendants
// place its content (the edges of its content box), the content size they give becomes its scrolling extent,
// and content narrower than the screen is shown centred.
class CWScrollView : public ui::ScrollView {
public:
    explicit CWScrollView(const ui::Rect& frame = {}) : ui::ScrollView(frame) {}
    bool layoutUsesContentBox() const override { return true; }
    void setLayoutContentSize(const ui::Size& size) override
    {
        setContentSize(size);
        const double side = std::max(0.0, (bounds().width() - size.width) / 2);
        auto insets = contentInset();
        if (insets.left != side || insets.right != side) {
            insets.left = insets.right = side;
            setContentInset(insets);
        }
        if (contentOffset().x != -side)
            setContentOffset({-side, contentOffset().y});
    }
};
