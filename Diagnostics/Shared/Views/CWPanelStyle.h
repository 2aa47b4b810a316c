// Diagnostics/Shared/Views/CWPanelStyle.h
#pragma once
#include <UI/Button.h>
#include <UI/Label.h>
#include <UI/LayoutConstraint.h>
#include <UI/ScrollView.h>
#include <memory>
#include <vector>

// What both forms of the message panel share: how the panel and its labels look, and the constraints that
// place the labels' widths and centres and the button's width and bottom edge.
class CWPanelStyle {
public:
    static double labelWidth(bool compact) { return compact ? 128 : 148; }
    static double buttonHeight(bool compact) { return compact ? 37.5 : 40; }

    static void configurePanel(ui::ScrollView& panel);
    static void configureTitleLabel(ui::Label& label);
    // `shrinksToFit`: the message font shrinks down to 0.7 of its size to fit the width.
    static void configureMessageLabel(ui::Label& label, bool shrinksToFit);
    static void configureButton(ui::Button& button);

    // Label widths and centring, and the button's width, bottom (1 point above the end of the first
    // screenful) and centring, for the main screen's size now.
    static std::vector<std::shared_ptr<ui::LayoutConstraint>> sharedConstraints(ui::View& panel, ui::View& title,
                                                                                ui::View& message,
                                                                                ui::View& button, bool compact);
};
