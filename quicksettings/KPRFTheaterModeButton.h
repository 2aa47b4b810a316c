// quicksettings/KPRFTheaterModeButton.h
#pragma once
#include <UI/Button.h>

// The confirmation's orange button: a platter of its own size behind the title, redrawn when it is resized.
class KPRFTheaterModeButton : public ui::Button {
public:
    KPRFTheaterModeButton() : ui::Button(ui::ButtonType::Custom) {}
    void setBounds(const ui::Rect& bounds) override;
    void setFrame(const ui::Rect& frame) override;
    static std::shared_ptr<ui::Image> _makePlatterWithBounds(const ui::Rect& bounds, const ui::Color& color);

private:
    void platterForSize(const ui::Size& size);
};
