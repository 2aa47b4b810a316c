// battery/PWRGUIActionSliderDelegate.h
#pragma once

namespace ui {
class GestureRecognizer;
}
class PWRGUIActionSlider;

// What a slide-to-act control reports about a slide. Every call is optional: the defaults let the slide begin
// and do nothing.
class PWRGUIActionSliderDelegate {
public:
    virtual ~PWRGUIActionSliderDelegate() = default;
    virtual bool actionSliderGestureRecognizerShouldBegin(PWRGUIActionSlider& slider, ui::GestureRecognizer& recognizer)
    {
        (void)slider, (void)recognizer;
        return true;
    }
    virtual void actionSliderDidBeginSlide(PWRGUIActionSlider& slider) { (void)slider; }
    virtual void actionSliderDidUpdateSlideWithValue(PWRGUIActionSlider& slider, double position)
    {
        (void)slider, (void)position;
    }
    virtual void actionSliderDidCompleteSlide(PWRGUIActionSlider& slider) { (void)slider; }
    virtual void actionSliderDidCancelSlide(PWRGUIActionSlider& slider) { (void)slider; }
};
