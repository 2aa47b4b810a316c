/*
 * Draws a table row on a rounded platter and recolours it whenever the highlight or selection
 * changes.
 */
#include <Zestor/ZUICButton.h>
#include <Zestor/ZUICLayout.h>
#include <Zestor/ZUICTableViewCell.h>

ZUICTableViewCell::ZUICTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    setBackgroundColor(ui::Color::clearColor());
    contentView()->layer()->setCornerRadius(ZUICLayout::current().cornerRadius);
    contentView()->setClipsToBounds(true);
    textLabel()->setTextColor(ui::Color::whiteColor());
    // A style without a detail line has no such label.
    if (detailTextLabel())
        detailTextLabel()->setTextColor(ui::Color::lightGrayColor());
    showPlatter();
}

void ZUICTableViewCell::showPlatter()
{
    // Highlight and selection light the platter alike, but a cell whose selection style is None
    // stays dark in both states.
    bool lit = (isHighlighted() || isSelected()) && selectionStyle() != ui::TableViewCellSelectionStyle::None;
    contentView()->setBackgroundColor(lit ? ZUICButton::highlightedPlatterColor() : ZUICButton::platterColor());
}

void ZUICTableViewCell::setHighlighted(bool highlighted, bool animated)
{
    // The base stores the new state first, because showPlatter reads it back through isHighlighted
    // and isSelected.
    ui::TableViewCell::setHighlighted(highlighted, animated);
    showPlatter();
}

void ZUICTableViewCell::setSelected(bool selected, bool animated)
{
    ui::TableViewCell::setSelected(selected, animated);
    showPlatter();
}
