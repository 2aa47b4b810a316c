// Diagnostics/Shared/Views/QPProgressIndicatorView.h
#pragma once
#include <Diagnostics/Shared/Views/QPProgressIndicatorViewDelegate.h>
#include <UI/AnimationDelegate.h>
#include <UI/AnimationKeyframe.h>
#include <UI/Color.h>
#include <UI/Image.h>
#include <UI/ResourceBundle.h>
#include <UI/View.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The spinning progress ring. It draws nothing itself: its content view shows one frame of a sprite sheet and
// plays frame sequences by animating which part of the sheet is visible.
//
// States: 0 at rest, 1 spinning up, 2 spinning, 3 turning into the determinate ring, 4 (unused), 5 determinate,
// 6 spinning down, 7 fading away. `nextState` is entered when the running animation finishes, so a change asked
// for mid-cycle waits for the cycle's end:
//
//     0 -> 1 -> 2 (repeating spins) -> 3 -> 5 (determinate) -> 7 -> 0        the determinate road
//     2 -> 6 -> 0 (styles 1 and 2), or 2 -> 0 at once                         an indeterminate run ends
class QPProgressIndicatorView : public ui::View, public ui::AnimationDelegate {
public:
    enum State : unsigned {
        NotAnimating = 0, Beginning = 1, Indeterminate = 2, TransitionToDeterminate = 3,
        TransitionToIndeterminate = 4, Determinate = 5, Ending = 6, Fading = 7,
    };
    static constexpr int kIndeterminateFrames = 23;
    static constexpr int kTransitionFrames = 33;
    static constexpr int kDeterminateFrames = 135;
    static constexpr const char* kIndeterminateSheet = "QPProgress-Indeterminate@2x.png";
    static constexpr const char* kTransitionSheet = "QPProgress-Transition@2x.png";
    static constexpr const char* kDeterminateSheet = "QPProgress-Determinate@2x.png";
    static constexpr const char* kMediumSheet = "activity-medium@2x.png";
    static constexpr const char* kSmallSheet = "activity-small@2x.png";

    // initWithProgressIndicatorViewStyle:; `createWithFrame` is initWithFrame: (the frame is ignored, style 0).
    static std::shared_ptr<QPProgressIndicatorView> create(int style = 0);
    static std::shared_ptr<QPProgressIndicatorView> createWithFrame(const ui::Rect& frame) { (void)frame; return create(0); }
    explicit QPProgressIndicatorView(int style);

    // Where the sheets are loaded from: the main bundle unless set (test seam; empty: the main bundle again).
    static void setSheetBundle(std::shared_ptr<ui::ResourceBundle> bundle);
    static ui::Size sizeForStyle(int style);
    // The sheet's name for a state and style; empty when that style has none.
    static std::string sheetNameFor(unsigned state, int style);

    void setAnimating(bool animating);
    void setAnimating(bool animating, bool skipBeginOrEndAnimations, bool determinateState);
    void setPercentComplete(int percent);

    bool isAnimating() const { return m_state != NotAnimating && m_state != Ending; }
    int percentComplete() const { return m_percentComplete; }
    int previousPercentComplete() const { return m_previousPercentComplete; }
    unsigned state() const { return m_state; }
    unsigned nextState() const { return m_nextState; }
    int activityIndicatorViewStyle() const { return m_style; }
    void setActivityIndicatorViewStyle(int style);
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);
    const std::optional<ui::Color>& color() const { return m_color; }
    void setColor(std::optional<ui::Color> color);
    std::shared_ptr<QPProgressIndicatorViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<QPProgressIndicatorViewDelegate> delegate) { m_delegate = std::move(delegate); }
    bool ignoreViewHierarchyChange() const { return m_ignoreViewHierarchyChange; }
    void setIgnoreViewHierarchyChange(bool ignore) { m_ignoreViewHierarchyChange = ignore; }
    const std::shared_ptr<ui::View>& contentView() const { return m_contentView; }

    ui::Size sizeThatFits(const ui::Size& size) const override;
    ui::Size intrinsicContentSize() const override;
    void layoutSubviews() override;
    void didMoveToWindow() override;
    void _removeAllAnimations(bool includeSubviews) override;
    void animationDidStop(const std::shared_ptr<ui::Animation>& animation, bool finished) override;
    std::string description() const override;
    static const char* stateText(unsigned state);

    // A frame sequence from frame a to frame b of an n-frame sheet at r frames per second.
    std::shared_ptr<ui::AnimationKeyframe> frameSequence(int a, int b, int n, double r);
    static ui::Rect frameRect(int frame, int frames);

private:
    void animationDidFinish();
    void refreshSheet();
    void goToImageFrame(int frame);
    void addSequence(const std::shared_ptr<ui::AnimationKeyframe>& sequence, const std::string& key);
    void addFadeOut();
    void setContentOpacity(double opacity);

    // The steps the transition tables are made of.
    void beginSpinUp();
    void spinNow();
    void beginSpinDown();
    void fadeDeterminateRing();
    void stopNow();
    void didAnimateOut();
    void transitionToDeterminate();
    void spinToFirstDeterminateValue();
    void spinToNextDeterminateValue();
    void buildDeterminateSequence();

    int m_style;
    unsigned m_state = NotAnimating;
    unsigned m_nextState = NotAnimating;
    int m_percentComplete = -1;
    int m_previousPercentComplete = -1;
    bool m_hidesWhenStopped = false;
    bool m_ignoreViewHierarchyChange = false;
    std::optional<ui::Color> m_color;
    std::weak_ptr<QPProgressIndicatorViewDelegate> m_delegate;
    std::shared_ptr<ui::View> m_contentView;
};
