/*
 * Keeps the measured size of the track text and places the text beside the knob from it, so the
 * text does not shift as the knob moves. The size is taken again whenever text or font is set, and
 * layout in the base class asks trackTextRect for the result.
 */
#include <UI/Label.h>
#include <battery/PWRGShutDownActionSliderView.h>

std::shared_ptr<PWRGShutDownActionSliderView> PWRGShutDownActionSliderView::create(
    const ui::Rect& frame, std::shared_ptr<core::Object> vibrantSettings)
{
    auto slider = std::make_shared<PWRGShutDownActionSliderView>(frame, std::move(vibrantSettings));
    // Needs a shared owner, so it cannot run in the constructor.
    slider->installSlideGesture();
    return slider;
}

void PWRGShutDownActionSliderView::measureText()
{
    // The text's size in the track font, as a label of it measures (every line).
    ui::Label measure;
    measure.setNumberOfLines(0);
    measure.setFont(trackFont());
    measure.setText(trackText());
    m_textSize = measure.sizeThatFits({0, 0});
}

void PWRGShutDownActionSliderView::setTrackText(const std::string& text)
{
    // The base setter goes first because measureText reads the stored text and font back.
    PWRGUIActionSlider::setTrackText(text);
    measureText();
}

void PWRGShutDownActionSliderView::setTrackFont(std::shared_ptr<ui::Font> font)
{
    PWRGUIActionSlider::setTrackFont(std::move(font));
    measureText();
}

ui::Rect PWRGShutDownActionSliderView::trackTextRect() const
{
    // Left to right with a knob of 65 the text starts at 75. Right to left its right edge ends 10
    // before the knob's resting place.
    double x = shouldReverseLayoutDirection() ? bounds().width() - m_textSize.width - knobWidth() - 10 : knobWidth() + 10;
    return {x, 0, m_textSize.width, frame().height()};
}

void PWRGShutDownActionSliderView::setEnabled(bool enabled)
{
    PWRGUIActionSlider::setEnabled(enabled);
    // A disabled control keeps its knob in the layout and paints it clear.
    setKnobColor(enabled ? m_knobEnabledColor : std::optional<ui::Color>(ui::Color::clearColor()));
    knobView()->setNeedsDisplay();
}
