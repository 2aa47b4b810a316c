// platform/Zestor/ZUICAlertSheetController.h
#pragma once
#include <Zestor/ZUICActionSheetController.h>
#include <cstdint>

// A sheet that asks: a title and message in larger type above its actions (and the sheet's cancel button).
// Style 0 is the plain alert. Non-window presentation asks for the sheet to be shown inside the presenting
// screen's window; this toolkit presents every sheet that way, so the flag is only kept and reported.
class ZUICAlertSheetController : public ZUICActionSheetController {
public:
    static std::shared_ptr<ZUICAlertSheetController> alertSheetControllerWithActions(
        Items actions, std::optional<std::string> title, std::optional<std::string> message, int64_t style);

    int64_t style() const { return m_style; }
    bool useNonWindowPresentation() const { return m_useNonWindowPresentation; }
    void setUseNonWindowPresentation(bool on) { m_useNonWindowPresentation = on; }

protected:
    void styleLabels(ZUICActionSheetView& view) override;

private:
    int64_t m_style = 0;
    bool m_useNonWindowPresentation = false;
};
