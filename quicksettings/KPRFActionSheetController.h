// quicksettings/KPRFActionSheetController.h
#pragma once
#include <Zestor/ZUICActionSheetController.h>
#include <Zestor/ZUICTableViewCell.h>
#include <memory>
#include <optional>
#include <string>

// A one-group sheet under a text header, without the cancel button: the screen-recording result.
class KPRFActionSheetController : public ZUICActionSheetController {
public:
    // The title is not used: the message is the header.
    static std::shared_ptr<KPRFActionSheetController> actionSheetControllerWithActions(
        Items actions, std::optional<std::string> title, const std::string& message);
    // The header: a table cell as tall as the text's whole lines at the screen's width.
    static std::shared_ptr<ZUICTableViewCell> actionControllerWarningViewWithText(const std::string& text);
    static double headerHeightForText(const std::string& text);
};
