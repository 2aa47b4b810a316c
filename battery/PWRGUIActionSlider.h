// battery/PWRGUIActionSlider.h
#pragma once
#include <Core/Object.h>
#include <UI/Control.h>
#include <UI/Font.h>
#include <UI/GestureRecognizer.h>
#include <UI/Image.h>
#include <UI/Path.h>
#include <battery/MRLUIActionSliderTrackComponentView.h>
#include <battery/PWRGUIActionSliderDelegate.h>
#include <functional>
#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
class PanGestureRecognizer;
}

// A slide-to-act control: a pill-shaped track with a round knob at its leading end and a text in the track. The
// wearer drags the knob along the track; the slide completes when the knob travels far enough
// (minSlideCompletionPercentage of the travel), or fast enough (150 points per second) and far enough
// (minFastSlideCompletionPercentage); otherwise the knob springs back. In right-to-left layout the knob starts
// at the right end and travels left. A track without room to travel never completes a slide. Main thread only.
class PWRGUIActionSlider : public ui::Control, public ui::GestureRecognizerDelegate {
public:
    // One reading of the slide gesture: its state, the touch's x in the control and the horizontal velocity
    // (points per second, positive to the right).
    struct SlideSample {
        ui::GestureRecognizerState state = ui::GestureRecognizerState::Possible;
        double locationX = 0;
        double velocityX = 0;
    };
    static constexpr double kFastSlideVelocity = 150;
    static constexpr double kRoundingScale = 2;
    static constexpr double kTrackLabelDelay = 0.15;
    static constexpr double kDefaultAnimationDuration = 0.25;

    static std::shared_ptr<PWRGUIActionSlider> create(const ui::Rect& frame,
                                                      std::shared_ptr<core::Object> vibrantSettings = {});
    PWRGUIActionSlider(const ui::Rect& frame, std::shared_ptr<core::Object> vibrantSettings);

    // Knob
    std::shared_ptr<ui::Image> knobImage() const;
    void setKnobImage(std::shared_ptr<ui::Image> image);
    std::string knobText() const;
    void setKnobText(const std::string& text);
    const std::shared_ptr<ui::Label>& knobLabel() const { return m_knobLabel; }
    std::optional<ui::Color> knobColor() const;
    void setKnobColor(std::optional<ui::Color> color);
    ui::Size knobImageOffset() const { return m_knobImageOffset; }
    void setKnobImageOffset(ui::Size offset);
    double knobPosition() const { return m_knobPosition; }
    void setKnobPosition(double position);
    double knobWidth() const { return m_knobWidth; }
    void setKnobWidth(double width);
    ui::EdgeInsets knobInsets() const { return m_knobInsets; }
    void setKnobInsets(ui::EdgeInsets insets);

    // Track
    const std::string& trackText() const { return m_trackText; }
    virtual void setTrackText(const std::string& text);
    const std::shared_ptr<ui::Font>& trackFont() const { return m_trackFont; }
    virtual void setTrackFont(std::shared_ptr<ui::Font> font);
    ui::Size trackSize() const { return m_trackSize; }
    void setTrackSize(ui::Size size);
    double trackAlpha() const;
    void setTrackAlpha(double alpha);
    // The solid track's colour.
    std::optional<ui::Color> backgroundColor() const;
    void setBackgroundColor(std::optional<ui::Color> color) override;

    double minSlideCompletionPercentage() const { return m_minSlideCompletionPercentage; }
    void setMinSlideCompletionPercentage(double v) { m_minSlideCompletionPercentage = v; }
    double minFastSlideCompletionPercentage() const { return m_minFastSlideCompletionPercentage; }
    void setMinFastSlideCompletionPercentage(double v) { m_minFastSlideCompletionPercentage = v; }
    virtual double trackTextBaselineFromBottom() const { return m_trackTextBaselineFromBottom; }
    void setTrackTextBaselineFromBottom(double v) { m_trackTextBaselineFromBottom = v; }
    double trackWidthProportion() const { return m_trackWidthProportion; }
    void setTrackWidthProportion(double v) { m_trackWidthProportion = v; }
    bool showingTrackLabel() const { return m_showingTrackLabel; }
    bool animating() const { return m_animating; }
    double cachedTrackMaskWidth() const { return m_cachedTrackMaskWidth; }
    const std::shared_ptr<core::Object>& vibrantSettings() const { return m_vibrantSettings; }
    std::shared_ptr<PWRGUIActionSliderDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<PWRGUIActionSliderDelegate> delegate) { m_delegate = std::move(delegate); }
    int64_t style() const { return m_style; }
    void setStyle(int64_t style);   // 0: colour-dodge track, 1: solid track
    int64_t textStyle() const { return m_textStyle; }
    void setTextStyle(int64_t style);   // 1: the control owns a solid track label
    uint64_t dragStyle() const { return m_dragStyle; }
    void setDragStyle(uint64_t style) { m_dragStyle = style; setNeedsLayout(); }   // 1: the knob stretches

    const std::shared_ptr<ui::PanGestureRecognizer>& slideGestureRecognizer() const { return m_slideGestureRecognizer; }
    ui::Rect knobRect() const;
    ui::Path knobMaskPath() const;
    virtual ui::Rect trackTextRect() const;
    // Throws std::logic_error unless textStyle is 1.
    const std::shared_ptr<ui::Label>& trackLabel();

    // Geometry of the knob's travel.
    ui::Rect trackFrame() const;
    double knobMinimumX() const;   // where the knob rests
    double knobMaximumX() const;
    double availableTravel() const;

    ui::Size sizeThatFits(const ui::Size& size) const override;
    void layoutSubviews() override;
    void didMoveToWindow() override;

    void openTrackAnimated(bool animated);
    void closeTrackAnimated(bool animated);
    void showTrackLabel();
    void hideTrackLabel(bool animated);
    void hideTrackLabelIfNecessary(bool animated);
    bool xPointIsWithinTrack(double x) const;
    bool shouldHideTrackLabelForXPoint(double x) const;
    virtual bool shouldReverseLayoutDirection() const;
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;

    // Track masks
    ui::Path trackMaskPath() const;
    std::shared_ptr<ui::Image> trackMaskImage() const;
    void updateAllTrackMasks();
    // How many mask bitmaps this control has drawn.
    uint64_t trackMaskImagesMade() const { return m_maskImagesMade; }

    // The slide gesture's handling, fed from the pan recognizer (tests feed it directly).
    void handleSlide(const SlideSample& sample);

protected:
    // Builds the recognizer that needs the control held by a shared pointer.
    void installSlideGesture();
    const std::shared_ptr<ui::View>& knobView() const { return m_knobView; }

private:
    void slideCompleted(bool completed);
    static std::function<void(bool)> animationFinished(std::weak_ptr<PWRGUIActionSlider> weak);
    void setMaskPath(const ui::Path& path, ui::View& view);
    void setMaskFromImage(const std::shared_ptr<ui::Image>& image, ui::View& view);
    std::shared_ptr<ui::Label> makeTrackLabel();
    double stretchKnobWidth() const;
    double stretchKnobX() const;
    double knobX() const;

    std::shared_ptr<ui::View> m_contentView;
    std::shared_ptr<MRLUIActionSliderTrackComponentView> m_trackDodgeView;
    std::shared_ptr<ui::View> m_trackBackgroundView;
    std::shared_ptr<ui::View> m_trackBlurView;   // never made; laid out when present
    std::shared_ptr<MRLUIActionSliderTrackComponentView> m_trackSolidView;
    std::shared_ptr<ui::View> m_knobView;
    std::shared_ptr<ui::ImageView> m_knobImageView;
    std::shared_ptr<ui::Label> m_knobLabel;
    std::shared_ptr<ui::Label> m_trackLabel;
    std::shared_ptr<ui::PanGestureRecognizer> m_slideGestureRecognizer;
    ui::Point m_slideGestureInitialPoint;
    double m_knobPosition = 0;
    double m_trackWidthProportion = 1;
    bool m_showingTrackLabel = true;
    bool m_animating = false;
    int64_t m_style = 0;
    int64_t m_textStyle = 0;
    uint64_t m_dragStyle = 0;
    std::string m_trackText;
    std::shared_ptr<ui::Font> m_trackFont;
    double m_minSlideCompletionPercentage = 0.6;
    double m_minFastSlideCompletionPercentage = 0.4;
    double m_trackTextBaselineFromBottom = 0;
    std::weak_ptr<PWRGUIActionSliderDelegate> m_delegate;
    double m_knobWidth = 0;
    double m_cachedTrackMaskWidth = 0;
    std::shared_ptr<core::Object> m_vibrantSettings;
    ui::Size m_knobImageOffset;
    ui::Size m_trackSize;
    ui::EdgeInsets m_knobInsets;
    std::optional<ui::Color> m_solidColor;
    uint64_t m_maskImagesMade = 0;
};
