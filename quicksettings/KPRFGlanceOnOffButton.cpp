/*
 * A button with separate on, off and disabled looks, each an image over a platter background. The
 * on and off looks share the control's normal state: the setters store them, and the one matching
 * the current state is applied. The platters are drawn for one size, so a change of size through
 * bounds or frame makes all three again. In store demo mode the button stays disabled.
 */
#include <UI/Application.h>
#include <UI/Control.h>
#include <quicksettings/KPRFGlanceOnOffButton.h>
#include <quicksettings/KPRFPlatter.h>

const ui::Color& KPRFGlanceOnOffButton::whitePlatterColor()
{
    static const ui::Color white = ui::Color::whiteColor();
    return white;
}

const ui::Color& KPRFGlanceOnOffButton::offPlatterColor()
{
    static const ui::Color off{242 / 255.0, 244 / 255.0, 252 / 255.0, 0.15};
    return off;
}

KPRFGlanceOnOffButton::KPRFGlanceOnOffButton(const ui::Rect& frame)
    : ui::Button(ui::ButtonType::Custom, frame), m_onStatePlatterColor(whitePlatterColor())
{
    // Calls the base directly, with the same demo mode rule that setEnabled() applies later.
    ui::Button::setEnabled(!ui::Application::shared()->isStoreDemoMode());
    setOnStateBackground(KPRFMakePlatter(frame.size, m_onStatePlatterColor));
    setOffStateBackground(KPRFMakePlatter(frame.size, offPlatterColor()));
    setDisabledStateBackground(KPRFMakePlatter(frame.size, offPlatterColor()));
}

std::shared_ptr<KPRFGlanceOnOffButton> KPRFGlanceOnOffButton::create(const ui::Rect& frame)
{
    return std::make_shared<KPRFGlanceOnOffButton>(frame);
}

void KPRFGlanceOnOffButton::setEnabled(bool enabled)
{
    // Demo mode wins: setEnabled(true) still leaves the button disabled there.
    ui::Button::setEnabled(enabled && !ui::Application::shared()->isStoreDemoMode());
}

void KPRFGlanceOnOffButton::setOnOffState(bool on)
{
    // Setting the same state again swaps nothing and asks for no redraw.
    if (on == m_onOffState)
        return;
    m_onOffState = on;
    setImage(on ? m_onStateImage : m_offStateImage, ui::ControlState::Normal);
    setBackgroundImage(on ? m_onStateBackground : m_offStateBackground, ui::ControlState::Normal);
    setNeedsDisplay();
}

void KPRFGlanceOnOffButton::setOnStateImage(std::shared_ptr<ui::Image> image)
{
    if (image != m_onStateImage)
        m_onStateImage = std::move(image);
    // While the button is off the image is only stored, and setOnOffState(true) brings it up
    // later. Applying it now would put the on look on a button that is off.
    if (m_onOffState) {
        setImage(m_onStateImage, ui::ControlState::Normal);
        setNeedsDisplay();
    }
}

void KPRFGlanceOnOffButton::setOnStateBackground(std::shared_ptr<ui::Image> image)
{
    if (image != m_onStateBackground)
        m_onStateBackground = std::move(image);
    if (m_onOffState) {
        setBackgroundImage(m_onStateBackground, ui::ControlState::Normal);
        setNeedsDisplay();
    }
}

void KPRFGlanceOnOffButton::setOffStateImage(std::shared_ptr<ui::Image> image)
{
    if (image != m_offStateImage)
        m_offStateImage = std::move(image);
    // The mirror case: applied at once while off, otherwise kept until the button is switched off.
    if (!m_onOffState) {
        setImage(m_offStateImage, ui::ControlState::Normal);
        setNeedsDisplay();
    }
}

void KPRFGlanceOnOffButton::setOffStateBackground(std::shared_ptr<ui::Image> image)
{
    if (image != m_offStateBackground)
        m_offStateBackground = std::move(image);
    if (!m_onOffState) {
        setBackgroundImage(m_offStateBackground, ui::ControlState::Normal);
        setNeedsDisplay();
    }
}

void KPRFGlanceOnOffButton::setDisabledStateImage(std::shared_ptr<ui::Image> image)
{
    // The disabled look has a control state of its own, so it is applied whatever the on/off
    // state, and an unchanged image can return early.
    if (image == m_disabledStateImage)
        return;
    m_disabledStateImage = std::move(image);
    setImage(m_disabledStateImage, ui::ControlState::Disabled);
    setNeedsDisplay();
}

void KPRFGlanceOnOffButton::setDisabledStateBackground(std::shared_ptr<ui::Image> image)
{
    if (image == m_disabledStateBackground)
        return;
    m_disabledStateBackground = std::move(image);
    setBackgroundImage(m_disabledStateBackground, ui::ControlState::Disabled);
    setNeedsDisplay();
}

void KPRFGlanceOnOffButton::setOnStatePlatterColor(const ui::Color& color)
{
    // The colour is kept as well as drawn, because makePlatters() needs it again after a resize.
    m_onStatePlatterColor = color;
    setOnStateBackground(KPRFMakePlatter(bounds().size, color));
}

// Replaces all three backgrounds, so one set by hand lasts only until the next change of size.
void KPRFGlanceOnOffButton::makePlatters(const ui::Size& size)
{
    setOnStateBackground(KPRFMakePlatter(size, m_onStatePlatterColor));
    setOffStateBackground(KPRFMakePlatter(size, offPlatterColor()));
    setDisabledStateBackground(KPRFMakePlatter(size, offPlatterColor()));
}

void KPRFGlanceOnOffButton::setBounds(const ui::Rect& bounds)
{
    if (bounds == this->bounds())
        return;
    // Worked out before the base call, after which bounds() would already return the new size.
    bool resized = bounds.size != this->bounds().size;
    ui::Button::setBounds(bounds);
    if (resized)
        makePlatters(bounds.size);
}

void KPRFGlanceOnOffButton::setFrame(const ui::Rect& frame)
{
    // A frame of a new size reaches the bounds: the platters follow it.
    ui::Size old = bounds().size;
    ui::Button::setFrame(frame);
    // Going from 66.5 to 135 points wide makes new platters; a move that keeps the size reuses the
    // old ones.
    if (bounds().size != old)
        makePlatters(bounds().size);
}
