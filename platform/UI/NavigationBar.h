// platform/UI/NavigationBar.h
#pragma once
#include <UI/View.h>
#include <memory>
#include <string>

namespace ui {

class Label;

// The bar of a navigation stack: the top screen's title along the top of the screen, in the tint colour, over
// the status bar's strip. Touches pass through it to the screen below.
class NavigationBar : public View {
public:
    explicit NavigationBar(const Rect& frame = {});

    std::string title() const;
    void setTitle(const std::string& title);
    const std::shared_ptr<Label>& titleLabel() const { return m_titleLabel; }

    void layoutSubviews() override;
    void tintColorDidChange() override;

private:
    std::shared_ptr<Label> m_titleLabel;
};

}
