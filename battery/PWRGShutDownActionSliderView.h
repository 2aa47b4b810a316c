// battery/PWRGShutDownActionSliderView.h
#pragma once
#include <battery/PWRGUIActionSlider.h>

// The power-reserve slider: the slide-to-act control with its text beside the knob and a knob that shows its
// colour only while the control is enabled.
class PWRGShutDownActionSliderView : public PWRGUIActionSlider {
public:
    // Slides work on an object made here; one built by the constructor alone has no gesture
    // installed.
    static std::shared_ptr<PWRGShutDownActionSliderView> create(const ui::Rect& frame,
                                                                std::shared_ptr<core::Object> vibrantSettings = {});
    using PWRGUIActionSlider::PWRGUIActionSlider;

    // Measures again even when the text is unchanged; the same goes for setTrackFont.
    void setTrackText(const std::string& text) override;
    void setTrackFont(std::shared_ptr<ui::Font> font) override;
    // Uses the stored text size and the resting side of the knob, not the knob's position.
    ui::Rect trackTextRect() const override;
    double trackTextBaselineFromBottom() const override { return 0; }
    // Also repaints the knob, so call it once after setKnobEnabledColor.
    void setEnabled(bool enabled) override;

    std::optional<ui::Color> knobEnabledColor() const { return m_knobEnabledColor; }
    // Stores the colour and paints nothing; the knob takes it at the next setEnabled(true).
    void setKnobEnabledColor(std::optional<ui::Color> color) { m_knobEnabledColor = color; }
    void setEnabledColor(std::optional<ui::Color> color) { m_enabledColor = color; }
    void setDisabledColor(std::optional<ui::Color> color) { m_disabledColor = color; }
    void setEnabledText(std::string text) { m_enabledText = std::move(text); }
    void setDisabledText(std::string text) { m_disabledText = std::move(text); }
    ui::Size textSize() const { return m_textSize; }

private:
    void measureText();

    // Stays at its initial value until setTrackText or setTrackFont is called, since construction
    // does not measure.
    ui::Size m_textSize;
    std::optional<ui::Color> m_enabledColor;
    std::optional<ui::Color> m_disabledColor;
    // When empty, an enabled knob gets no background colour at all.
    std::optional<ui::Color> m_knobEnabledColor;
    std::string m_enabledText;
    std::string m_disabledText;
};
