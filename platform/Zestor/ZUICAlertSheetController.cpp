/*
 * Sets up an action sheet as an alert: the same groups, selection and dismissal as the base class,
 * with larger label fonts and a white message.
 */
#include <Zestor/ZUICAlertSheetController.h>

#include <UI/Font.h>
#include <Zestor/ZUICLayout.h>

std::shared_ptr<ZUICAlertSheetController> ZUICAlertSheetController::alertSheetControllerWithActions(
    Items actions, std::optional<std::string> title, std::optional<std::string> message, int64_t style)
{
    auto sheet = std::make_shared<ZUICAlertSheetController>();
    // No page is loaded yet, so these setters just store their values.
    sheet->setGroups({ZUICActionSheetGroup::groupWithActions(std::move(actions))});
    sheet->setTitle(title.value_or(""));
    sheet->setMessage(std::move(message));
    sheet->m_style = style;
    return sheet;
}

// Called by loadView() on the new page, before it is installed, to replace the fonts its
// constructor chose.
void ZUICAlertSheetController::styleLabels(ZUICActionSheetView& view)
{
    const auto& layout = ZUICLayout::current();
    view.titleLabel()->setFont(ui::Font::systemFont(layout.titleFontSize + 1, ui::FontWeight::Semibold));
    view.messageLabel()->setFont(ui::Font::systemFont(layout.bodyFontSize + 1, ui::FontWeight::Regular));
    view.messageLabel()->setTextColor(ui::Color::whiteColor());
}
