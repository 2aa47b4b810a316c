/*
 * Builds a sheet with one group of actions under a message, using a disabled table cell as the
 * header. The cell's height is estimated from the text before any layout, then rounded up to whole
 * lines.
 */
#include <UI/Screen.h>
#include <WristPreferences/WPEstimatedTextHeight.h>
#include <WristPreferences/WPLayoutConstants.h>
#include <Zestor/ZUICActionSheetGroup.h>
#include <algorithm>
#include <cmath>
#include <quicksettings/KPRFActionSheetController.h>

std::shared_ptr<KPRFActionSheetController> KPRFActionSheetController::actionSheetControllerWithActions(
    Items actions, std::optional<std::string> title, const std::string& message)
{
    (void)title;
    auto sheet = std::make_shared<KPRFActionSheetController>();
    sheet->setGroups({ZUICActionSheetGroup::groupWithActions(std::move(actions), actionControllerWarningViewWithText(message))});
    sheet->setShowsCancelButton(false);
    return sheet;
}

double KPRFActionSheetController::headerHeightForText(const std::string& text)
{
    const auto& constants = WPLayoutConstantsForCurrentDevice();
    // The same width as the cell gets in actionControllerWarningViewWithText; if only one of the
    // two changes, the estimate no longer fits the text.
    double width = ui::Screen::mainScreen()->bounds().width() - constants.leadingInset - constants.trailingInset;
    double textHeight = WPEstimatedTextHeight(text, ui::TextStyle::Body, width);
    // Part of a line counts as a full one. With a line height of 20 and an inset of 8, an estimate
    // of 24 gives 2 lines and a height of 8 + 40 + 4 = 52.
    double lines = std::ceil(textHeight / constants.lineHeight);
    // A negative inset counts as 0, so it cannot cut into the lines.
    return std::max(constants.verticalInset, 0.0) + constants.lineHeight * lines + 4;
}

std::shared_ptr<ZUICTableViewCell> KPRFActionSheetController::actionControllerWarningViewWithText(const std::string& text)
{
    const auto& constants = WPLayoutConstantsForCurrentDevice();
    double width = ui::Screen::mainScreen()->bounds().width() - constants.leadingInset - constants.trailingInset;
    auto cell = std::make_shared<ZUICTableViewCell>(ui::TableViewCellStyle::Default, std::string());
    cell->setFrame({0, 0, width, headerHeightForText(text)});
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
    cell->textLabel()->setText(text);
    // No line limit, so the text can use all the height worked out for it.
    cell->textLabel()->setNumberOfLines(0);
    cell->textLabel()->setLineBreakMode(ui::LineBreakMode::WordWrap);
    // The header is a table cell, so without this it would take taps like a row.
    cell->setUserInteractionEnabled(false);
    return cell;
}
