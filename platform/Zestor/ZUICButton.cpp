/*
 * Builds a button whose look depends on a type fixed at construction: a platter gets rounded
 * clipping, a background plate and a fixed height, while any other type keeps the system button's
 * own. Colours are applied on construction and when the destructive flag changes, and the plate's
 * colour again on every state change. Metrics come from the current ZUICLayout.
 */
#include <Zestor/ZUICButton.h>

#include <UI/Font.h>
#include <Zestor/ZUICLayout.h>

ZUICButton::ZUICButton(int64_t zuicButtonType, const ui::Rect& frame)
    : ui::Button(zuicButtonType == kTypePlatter ? ui::ButtonType::Custom : ui::ButtonType::System, frame),
      m_zuicType(zuicButtonType)
{
    const auto& layout = ZUICLayout::current();
    titleLabel()->setFont(ui::Font::systemFont(layout.bodyFontSize + 1, ui::FontWeight::Regular));
    if (m_zuicType == kTypePlatter) {
        layer()->setCornerRadius(layout.cornerRadius);
        setClipsToBounds(true);
    }
    // Needs m_zuicType, which the initializer list has already set.
    applyColors();
}

std::shared_ptr<ZUICButton> ZUICButton::buttonWithType(int64_t zuicButtonType)
{
    return std::make_shared<ZUICButton>(zuicButtonType);
}

ui::Color ZUICButton::platterColor() { return ui::Color::white(0.2); }
ui::Color ZUICButton::highlightedPlatterColor() { return ui::Color::white(0.35); }

void ZUICButton::setDestructive(bool destructive)
{
    m_destructive = destructive;
    applyColors();
}

void ZUICButton::applyColors()
{
    setTitleColor(m_destructive ? ui::Color::systemRedColor() : ui::Color::whiteColor(), ui::ControlState::Normal);
    setTitleColor(ui::Color::lightGrayColor(), ui::ControlState::Disabled);
    if (m_zuicType == kTypePlatter)
        setBackgroundColor(isHighlighted() ? highlightedPlatterColor() : platterColor());
}

void ZUICButton::stateDidChange()
{
    // The base class handles the change first; only then is the plate recoloured for the new
    // highlight state.
    ui::Button::stateDidChange();
    if (m_zuicType == kTypePlatter)
        setBackgroundColor(isHighlighted() ? highlightedPlatterColor() : platterColor());
}

ui::Size ZUICButton::intrinsicContentSize() const
{
    ui::Size size = ui::Button::intrinsicContentSize();
    // Only the height is overridden, so the width still follows the base button's content.
    if (m_zuicType == kTypePlatter)
        size.height = ZUICLayout::current().buttonHeight;
    return size;
}

ui::Size ZUICButton::sizeThatFits(const ui::Size& size) const
{
    ui::Size fitted = ui::Button::sizeThatFits(size);
    // Kept in step with intrinsicContentSize, so both ways of sizing give a platter the same
    // height.
    if (m_zuicType == kTypePlatter)
        fitted.height = ZUICLayout::current().buttonHeight;
    return fitted;
}
