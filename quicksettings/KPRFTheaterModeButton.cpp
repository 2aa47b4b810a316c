/*
 * Keeps a translucent orange platter behind the title, drawing a new one when a geometry setter
 * changes the button's size.
 */
#include <UI/Control.h>
#include <quicksettings/KPRFPlatter.h>
#include <quicksettings/KPRFTheaterModeButton.h>

std::shared_ptr<ui::Image> KPRFTheaterModeButton::_makePlatterWithBounds(const ui::Rect& bounds, const ui::Color& color)
{
    // The radius is an eighth of the height: a button 40 high gets corners of 5.
    return KPRFMakePlatter(bounds.size, color, 0.125);
}

void KPRFTheaterModeButton::platterForSize(const ui::Size& size)
{
    setBackgroundImage(_makePlatterWithBounds({0, 0, size.width, size.height},
                                              ui::Color::systemOrangeColor().withAlpha(0.15)),
                       ui::ControlState::Normal);
}

void KPRFTheaterModeButton::setBounds(const ui::Rect& bounds)
{
    if (bounds == this->bounds())
        return;
    ui::Button::setBounds(bounds);
    platterForSize(bounds.size);
}

void KPRFTheaterModeButton::setFrame(const ui::Rect& frame)
{
    // Remembered before the base call, so that a mere move draws nothing.
    ui::Size old = bounds().size;
    ui::Button::setFrame(frame);
    if (bounds().size != old)
        platterForSize(bounds().size);
}
