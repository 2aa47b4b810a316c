// Diagnostics/Shared/Views/CWPanelStyle.cpp
#include <Diagnostics/Shared/Views/CWPanelStyle.h>
#include <UI/Font.h>
#include <Zestor/ZUICCrownInput.h>
#include <UI/Screen.h>

namespace {

// The settings both labels have in common; the callers add line count and colour on top.
void configureLabel(ui::Label& label)
{
    // The labels are placed by constraints alone. Left on, the autoresizing mask would add
    // constraints of its own that conflict with the widths and centres set in sharedConstraints().
    label.setTranslatesAutoresizingMaskIntoConstraints(false);
    label.setOpaque(false);
    label.setContentMode(ui::ContentMode::Left);
    label.setContentHuggingPriority(251, ui::LayoutAxis::Horizontal);
    label.setContentHuggingPriority(251, ui::LayoutAxis::Vertical);
    label.setTextAlignment(ui::TextAlignment::Center);
    label.setFont(ui::Font::preferredFont(ui::TextStyle::Footnote));
}

}

void CWPanelStyle::configurePanel(ui::ScrollView& panel)
{
    panel.setBackgroundColor(ui::Color::blackColor());
    panel.setShowsHorizontalScrollIndicator(false);
    panel.setShowsVerticalScrollIndicator(false);
    zuic_setCrownInputScrollDirection(panel, 2);
}

void CWPanelStyle::configureTitleLabel(ui::Label& label)
{
    configureLabel(label);
    label.setNumberOfLines(2);
    label.setTextColor(ui::Color::whiteColor());
}

void CWPanelStyle::configureMessageLabel(ui::Label& label, bool shrinksToFit)
{
    configureLabel(label);
    label.setLineSpacing(14);
    // Together with the fixed label width this bounds the message: text that needs more than three
    // lines is cut off or, when shrinking is allowed, first made smaller.
    label.setNumberOfLines(3);
    if (shrinksToFit) {
        label.setAdjustsFontSizeToFitWidth(true);
        label.setMinimumScaleFactor(0.7);
    }
    label.setTextColor(ui::Color::systemGrayColor());
}

void CWPanelStyle::configureButton(ui::Button& button)
{
    button.setTranslatesAutoresizingMaskIntoConstraints(false);
    button.setOpaque(false);
    // Nothing in this class shows the button again; CWMessagePanelView::setButtonTitle() does.
    button.setHidden(true);
}

// Returns the constraints without activating them, so the caller activates them and keeps them to
// deactivate before the next call. The labels get no vertical position here and the button gets no
// height: the caller has to add those, or the layout stays ambiguous.
std::vector<std::shared_ptr<ui::LayoutConstraint>> CWPanelStyle::sharedConstraints(ui::View& panel, ui::View& title,
                                                                                   ui::View& message,
                                                                                   ui::View& button, bool compact)
{
    // Read at each call, so the constants fit the screen only until its size changes. On a screen
    // of 200 by 240 points the button would be 198 wide with its bottom edge 239 points below the
    // panel's top.
    const auto screen = ui::Screen::mainScreen()->bounds().size;
    return {
        title.widthAnchor().constraintEqualToConstant(labelWidth(compact)),
        title.centerXAnchor().constraintEqualToAnchor(panel.centerXAnchor()),
        message.widthAnchor().constraintEqualToConstant(labelWidth(compact)),
        message.centerXAnchor().constraintEqualToAnchor(panel.centerXAnchor()),
        button.widthAnchor().constraintEqualToConstant(screen.width - 2),
        button.bottomAnchor().constraintEqualToAnchor(panel.topAnchor(), screen.height - 1),
        button.centerXAnchor().constraintEqualToAnchor(panel.centerXAnchor()),
    };
}
