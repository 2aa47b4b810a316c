// Diagnostics/Shared/Views/QPProgressIndicatorView.cpp
#include <Core/Format.h>
#include <Diagnostics/Shared/Views/QPProgressIndicatorView.h>
#include <UI/AnimationBasic.h>
#include <UI/AnimationTimingFunction.h>
#include <UI/Transaction.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace {

// Runs the ring as a chain of finite animations: a step plays a frame sequence or a fade on the
// content view's layer, and the end of that animation leads to the next step. Requests that arrive
// while something is playing mostly just set m_nextState, which animationDidStop hands to
// animationDidFinish to carry out. The state must be set before refreshSheet, because the sheet is
// chosen from it. Loaded sheets are shared between views through a cache behind a mutex. Leaving a
// window normally drops the animations but keeps the state, from which didMoveToWindow resumes.
constexpr double kSpinRate = 15;
// Frames per second, like the spin rate: the 33 transition frames take 0.55 seconds and a full run
// of 135 ring frames 2.25.
constexpr double kRingRate = 60;
constexpr double kFadeDuration = 0.5;
constexpr const char* kSpinUpKey = "spin-up";
constexpr const char* kSpinKey = "spin";
constexpr const char* kTransitionKey = "transition-to-determinate";
constexpr const char* kDeterminateKey = "spin-determinate";
constexpr const char* kFadeOutKey = "fade-out";

// Guards both the bundle and the cache, which must change together.
std::mutex g_sheetMutex;
std::shared_ptr<ui::ResourceBundle> g_sheetBundle;
std::map<std::string, std::shared_ptr<ui::Image>> g_sheets;   // loaded sheets by name (absent ones too)

std::shared_ptr<ui::Image> loadSheet(const std::string& name)
{
    if (name.empty())
        return {};
    // Held through the load as well, so two threads asking for the same sheet do not both load it.
    std::lock_guard lock(g_sheetMutex);
    auto found = g_sheets.find(name);
    if (found != g_sheets.end())
        return found->second;
    auto bundle = g_sheetBundle ? g_sheetBundle : ui::ResourceBundle::mainBundle();
    auto image = bundle ? bundle->imageNamed(name) : nullptr;
    // A null result is stored too, so an absent sheet is looked for only once until setSheetBundle
    // empties the cache.
    g_sheets[name] = image;
    return image;
}

}

std::shared_ptr<QPProgressIndicatorView> QPProgressIndicatorView::create(int style)
{
    return std::make_shared<QPProgressIndicatorView>(style);
}

QPProgressIndicatorView::QPProgressIndicatorView(int style)
    : ui::View(ui::Rect{})
    , m_style(style)
    , m_contentView(ui::View::create())
{
    sizeToFit();
    // Hides the view right away, since it begins at rest; setAnimating shows it again.
    setHidesWhenStopped(true);
    setAutoresizesSubviews(true);
    setOpaque(false);
    setBackgroundColor(ui::Color::clearColor());
    m_contentView->setClipsToBounds(true);
    addSubview(m_contentView);
    refreshSheet();
    setNeedsLayout();
}

void QPProgressIndicatorView::setSheetBundle(std::shared_ptr<ui::ResourceBundle> bundle)
{
    std::lock_guard lock(g_sheetMutex);
    g_sheetBundle = std::move(bundle);
    // Without this, sheets from the former bundle would still be found. Views keep the image they
    // already hold until their next refreshSheet.
    g_sheets.clear();
}

ui::Size QPProgressIndicatorView::sizeForStyle(int style)
{
    switch (style) {
    case 0: return {27, 29.5};
    case 1: return {13.5, 14.5};
    default: return {9, 10};
    }
}

std::string QPProgressIndicatorView::sheetNameFor(unsigned state, int style)
{
    // The state decides first, and the style counts only outside the transition and ring states.
    // An unknown style gets an empty name and so no image, though sizeForStyle still gives it 9 by
    // 10.
    switch (state) {
    case TransitionToDeterminate: return kTransitionSheet;
    case TransitionToIndeterminate: return kIndeterminateSheet;
    case Determinate: return kDeterminateSheet;
    default: break;
    }
    switch (style) {
    case 0: return kIndeterminateSheet;
    case 1: return kMediumSheet;
    case 2: return kSmallSheet;
    default: return {};
    }
}

const char* QPProgressIndicatorView::stateText(unsigned state)
{
    // Indexed by state, so the order must match the State enum.
    static const char* const texts[] = {
        "not animating",
        "animating (beginning)",
        "animating indeterminate (rotating)",
        "animating transitioning to determinate",
        "animating transitioning to indeterminate",
        "animating determinate (rotating)",
        "ending animation",
        "fading away",
    };
    return state <= Fading ? texts[state] : "";
}

std::string QPProgressIndicatorView::description() const
{
    return core::format("%@ animating:%@", ui::View::description(), stateText(m_state));
}

// ----------------------------------------------------------------------------------------------------------------
// Sheets and frames

void QPProgressIndicatorView::refreshSheet()
{
    auto sheet = loadSheet(sheetNameFor(m_state, m_style));
    // White means the sheet as loaded. Tinting replaces only the local pointer, so the cache keeps
    // the plain sheet for other views.
    if (sheet && m_color && !(*m_color == ui::Color::whiteColor()))
        sheet = sheet->tinted(*m_color);
    m_contentView->layer()->setContents(sheet);
}

// Gives the frame's part of a horizontal strip in unit coordinates: frame 8 of 23 starts at 8/23,
// about 0.348, and is 1/23 wide.
ui::Rect QPProgressIndicatorView::frameRect(int frame, int frames)
{
    double n = frames;
    return {frame / n, 0, (frame + 1) / n - frame / n, 1};
}

void QPProgressIndicatorView::goToImageFrame(int frame)
{
    ui::Transaction::begin();
    // Without this the layer would animate the change implicitly and slide across the strip
    // instead of jumping to the frame.
    ui::Transaction::setDisableActions(true);
    m_contentView->layer()->setContentsRect(frameRect(frame, kIndeterminateFrames));
    ui::Transaction::commit();
}

// Both ends are included, so frames 0 to 7 at 15 per second make 8 values over 0.533 seconds. The
// view makes itself the delegate through shared_from_this, so it must already be owned by a
// shared_ptr; the constructor cannot call this.
std::shared_ptr<ui::AnimationKeyframe> QPProgressIndicatorView::frameSequence(int a, int b, int n, double r)
{
    const int count = b - a + 1;
    auto sequence = ui::AnimationKeyframe::create("contentsRect");
    sequence->setTimingFunction(ui::AnimationTimingFunction::linear());
    sequence->setDuration(count / r);
    sequence->setCalculationMode(ui::AnimationCalculationMode::Discrete);
    sequence->setDelegate(std::dynamic_pointer_cast<ui::AnimationDelegate>(shared_from_this()));
    std::vector<ui::LayerValue> values;
    std::vector<double> keyTimes;
    for (int f = a; f <= b; ++f) {
        values.emplace_back(frameRect(f, n));
        keyTimes.push_back(double(f - a) / count);
    }
    // Discrete mode needs one more key time than values, to say when the last frame ends. Eight
    // frames give 0, 0.125 and so on to 0.875, then 1.
    keyTimes.push_back(1.0);
    sequence->setValues(std::move(values));
    sequence->setKeyTimes(std::move(keyTimes));
    return sequence;
}

void QPProgressIndicatorView::addSequence(const std::shared_ptr<ui::AnimationKeyframe>& sequence,
                                          const std::string& key)
{
    // The layer rests on the sequence's last frame once the sequence ends or is removed.
    if (!sequence->values().empty())
        m_contentView->layer()->setContentsRect(std::get<ui::Rect>(sequence->values().back()));
    m_contentView->layer()->addAnimation(sequence, key);
}

// Callers set the layer's own opacity to 0 first; otherwise the content would reappear once the
// fade is over.
void QPProgressIndicatorView::addFadeOut()
{
    auto fade = ui::AnimationBasic::create("opacity");
    fade->setFromValue(1.0);
    fade->setToValue(0.0);
    fade->setDuration(kFadeDuration);
    fade->setDelegate(std::dynamic_pointer_cast<ui::AnimationDelegate>(shared_from_this()));
    m_contentView->layer()->addAnimation(fade, kFadeOutKey);
}

void QPProgressIndicatorView::setContentOpacity(double opacity)
{
    m_contentView->layer()->setOpacity(opacity);
}

// ----------------------------------------------------------------------------------------------------------------
// Steps

void QPProgressIndicatorView::beginSpinUp()
{
    m_state = Beginning;
    m_nextState = Indeterminate;
    refreshSheet();   // coming back from the ring, the spinner's own sheet
    goToImageFrame(0);
    setContentOpacity(1);
    // Frames 0 to 7 are the lead-in and play once; 8 to 22 are the cycle that spinNow repeats.
    auto spinUp = frameSequence(0, 7, kIndeterminateFrames, kSpinRate);
    auto spin = frameSequence(8, 22, kIndeterminateFrames, kSpinRate);
    spin->setRepeatCount(1);
    // Both sequences are added together, with the spin delayed by the 0.533 seconds of the
    // spin-up, so no gap shows between them.
    spin->setBeginTime(ui::Animation::currentMediaTime() + spinUp->duration());
    if (auto d = delegate())
        d->activityIndicatorViewWillAnimateIn(*this, spinUp->duration());
    // Unlike the other steps, the layer stays on frame 0 here.
    m_contentView->layer()->addAnimation(spinUp, kSpinUpKey);
    m_contentView->layer()->addAnimation(spin, kSpinKey);
}

// Plays a single cycle of 15 frames, one second long. Its end comes back through
// animationDidFinish, so a request left in m_nextState waits for at most about one cycle.
void QPProgressIndicatorView::spinNow()
{
    m_state = Indeterminate;
    m_nextState = Indeterminate;
    refreshSheet();
    setContentOpacity(1);
    auto spin = frameSequence(8, 22, kIndeterminateFrames, kSpinRate);
    spin->setRepeatCount(1);
    addSequence(spin, kSpinKey);
}

void QPProgressIndicatorView::beginSpinDown()
{
    m_state = Ending;
    m_nextState = NotAnimating;
    if (auto d = delegate())
        d->activityIndicatorViewWillAnimateOut(*this, kFadeDuration);
    goToImageFrame(0);
    setContentOpacity(0);
    addFadeOut();
}

void QPProgressIndicatorView::fadeDeterminateRing()
{
    // Unlike beginSpinDown, this leaves the visible frame alone, so the ring fades out at the
    // value it had reached.
    m_state = Fading;
    m_nextState = NotAnimating;
    if (auto d = delegate())
        d->activityIndicatorViewWillAnimateOut(*this, kFadeDuration);
    setContentOpacity(0);
    addFadeOut();
}

void QPProgressIndicatorView::stopNow()
{
    if (auto d = delegate())
        d->activityIndicatorViewWillAnimateOut(*this, 0);
    m_state = NotAnimating;   // before the removal: the removed animations' stops then find the view at rest
    m_nextState = NotAnimating;
    m_contentView->layer()->removeAllAnimations();
    setContentOpacity(0);
    // Comes last because it hides the view only when the state is already NotAnimating.
    didAnimateOut();
}

void QPProgressIndicatorView::didAnimateOut()
{
    // The state test matters when a restart is pending: animationDidFinish calls this in state
    // Beginning, and the delegate is told without the view being hidden.
    if (m_hidesWhenStopped && m_state == NotAnimating)
        setHidden(true);
    if (auto d = delegate())
        d->activityIndicatorViewDidAnimateOut(*this);
}

void QPProgressIndicatorView::transitionToDeterminate()
{
    m_nextState = Determinate;
    refreshSheet();
    auto transition = frameSequence(0, kTransitionFrames - 1, kTransitionFrames, kRingRate);
    transition->setRepeatCount(1);
    addSequence(transition, kTransitionKey);
}

void QPProgressIndicatorView::buildDeterminateSequence()
{
    // Turns percentages into ring frames by integer division. Going from 40 to 60 gives 54 - 1 =
    // 53 and 81 - 1 = 80, so 28 frames play in 0.467 seconds, starting on the frame already shown.
    // 100 percent gives 134, the last frame.
    const int a = m_previousPercentComplete * kDeterminateFrames / 100 - 1;
    const int b = m_percentComplete * kDeterminateFrames / 100 - 1;
    auto sequence = frameSequence(a, b, kDeterminateFrames, kRingRate);
    // Moves the starting point up, so that the next sequence continues from here.
    m_previousPercentComplete = m_percentComplete;
    addSequence(sequence, kDeterminateKey);
}

void QPProgressIndicatorView::spinToFirstDeterminateValue()
{
    m_nextState = Determinate;
    // Replaces the transition sheet with the ring's; later values stay on that sheet and skip this
    // step.
    refreshSheet();
    buildDeterminateSequence();
}

void QPProgressIndicatorView::spinToNextDeterminateValue()
{
    m_nextState = Determinate;
    // With no new value nothing is added, so no end callback follows and the next
    // setPercentComplete has to start the ring itself.
    if (m_percentComplete != m_previousPercentComplete)
        buildDeterminateSequence();
}

// ----------------------------------------------------------------------------------------------------------------
// Control

void QPProgressIndicatorView::setAnimating(bool animating)
{
    setAnimating(animating, false, false);
}

void QPProgressIndicatorView::setAnimating(bool animating, bool skip, bool determinate)
{
    // The other two arguments are not read in this case.
    if (determinate) {
        m_state = Determinate;
        spinToFirstDeterminateValue();
        return;
    }
    // Without a window only the wish is recorded, and didMoveToWindow acts on it later. The view
    // must be unhidden here because that method passes over hidden views.
    if (!windowPointer()) {
        if (animating) {
            m_state = Beginning;
            m_nextState = Indeterminate;
            setHidden(false);
        } else {
            m_state = NotAnimating;
            m_nextState = NotAnimating;
        }
        return;
    }
    const bool spinsDown = m_style == 1 || m_style == 2;
    if (!animating) {
        switch (m_state) {
        case NotAnimating: m_nextState = NotAnimating; break;
        case Beginning:
            // The spin-up is allowed to finish, and animationDidFinish then enters Ending and
            // starts the fade. Styles other than 1 and 2 stop at once.
            if (!skip && spinsDown)
                m_nextState = Ending;
            else
                stopNow();
            break;
        case Indeterminate:
            if (!skip && spinsDown)
                beginSpinDown();
            else
                stopNow();
            break;
        case TransitionToDeterminate:
        case TransitionToIndeterminate:
        case Determinate: m_nextState = Fading; break;
        default: break;
        }
        return;
    }
    setHidden(false);
    switch (m_state) {
    case NotAnimating:
        if (skip)
            spinNow();
        else
            beginSpinUp();
        break;
    case Beginning:
    // Also cancels a stop that was waiting for the spin-up to end.
    case Indeterminate: m_nextState = Indeterminate; break;
    case Ending:
    // The fade runs to its end first, then the spinner starts over from frame 0.
    case Fading: m_nextState = Beginning; break;
    default: break;
    }
}

// A negative value asks for the plain spinner. Others are brought into 1 to 100, so 0 becomes 1
// and 150 becomes 100.
void QPProgressIndicatorView::setPercentComplete(int percent)
{
    // Compared after clamping, so that a value beyond the range sent again does not restart the ring.
    if (percent >= 0)
        percent = std::clamp(percent, 1, 100);
    if (percent == m_percentComplete)
        return;
    if (percent < 0) {
        // Back to spinning: the running ring or transition goes first, so that the spin-up plays its own
        // frames on its own sheet rather than the determinate ones over it.
        m_state = Indeterminate;
        m_contentView->layer()->removeAllAnimations();
        // Makes the next ring fill from the start rather than from the old value.
        m_previousPercentComplete = 0;
        m_percentComplete = percent;
        refreshSheet();
        beginSpinUp();
        return;
    }
    // The value is only stored while spinning. When the cycle ends the transition plays, and the
    // ring then runs to the latest value stored.
    if (m_state == Indeterminate) {
        m_nextState = TransitionToDeterminate;
        m_percentComplete = percent;
        return;
    }
    // Sequences only run forwards, so a lower value replays the ring from the start: from 60 to 30
    // it runs from frame -1 to 39.
    if (m_percentComplete >= percent)
        m_previousPercentComplete = 0;
    m_percentComplete = percent;
    spinToNextDeterminateValue();
}

void QPProgressIndicatorView::setActivityIndicatorViewStyle(int style)
{
    // Any real change of style stops the animation without telling the delegate, and it has to be
    // started again afterwards.
    if (style == m_style)
        return;
    m_contentView->layer()->removeAllAnimations();
    m_state = NotAnimating;
    m_nextState = NotAnimating;
    m_style = style;
    // Needs the new m_style, from which the size is taken.
    sizeToFit();
    refreshSheet();
    goToImageFrame(0);
}

void QPProgressIndicatorView::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    // Acts only at rest; a running view is hidden later by didAnimateOut. Passing false does not
    // show a view that is already hidden.
    if (hides && m_state == NotAnimating && !isHidden())
        setHidden(true);
}

void QPProgressIndicatorView::setColor(std::optional<ui::Color> color)
{
    if (color == m_color)
        return;
    m_color = color;
    refreshSheet();
}

// ----------------------------------------------------------------------------------------------------------------
// Animation ends, sizing and window changes

void QPProgressIndicatorView::animationDidStop(const std::shared_ptr<ui::Animation>&, bool finished)
{
    if (m_state == Ending) {
        // Restores the opacity the fade took away, so with hidesWhenStopped off the resting
        // spinner stays visible on frame 0.
        setContentOpacity(1);
        m_contentView->layer()->removeAnimationForKey(kSpinKey);
    }
    // An animation removed before its end reports false and must not start the next step.
    if (finished)
        animationDidFinish();   // adds the next sequence
}

void QPProgressIndicatorView::animationDidFinish()
{
    // Kept because m_state is overwritten below, while two of the cases depend on where the view
    // came from.
    const unsigned s = m_state;
    // A hidden view ends the chain here, with no further sequence and no delegate call.
    if (isHidden()) {
        m_state = NotAnimating;
        return;
    }
    m_state = m_nextState;
    switch (m_state) {
    case NotAnimating:
        didAnimateOut();
        m_nextState = NotAnimating;
        break;
    case Beginning:
        didAnimateOut();
        beginSpinUp();
        break;
    case Indeterminate:
        // Reported only on leaving the spin-up, not after each later cycle.
        if (s == Beginning)
            if (auto d = delegate())
                d->activityIndicatorViewDidAnimateIn(*this);
        spinNow();
        break;
    case TransitionToDeterminate:
        if (auto d = delegate())
            d->activityIndicatorViewWillTransitionToDeterminateProgress(*this);
        transitionToDeterminate();
        break;
    case Determinate:
        if (s == TransitionToDeterminate) {
            if (auto d = delegate())
                d->activityIndicatorViewDidTransitionToDeterminateProgress(*this);
            spinToFirstDeterminateValue();
        } else {
            spinToNextDeterminateValue();
        }
        break;
    case Ending: beginSpinDown(); break;
    case Fading: fadeDeterminateRing(); break;
    default: break;
    }
}

ui::Size QPProgressIndicatorView::sizeThatFits(const ui::Size&) const
{
    return sizeForStyle(m_style);
}

ui::Size QPProgressIndicatorView::intrinsicContentSize() const
{
    return sizeForStyle(m_style);
}

void QPProgressIndicatorView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const auto size = sizeForStyle(m_style);
    const auto b = bounds();
    // Rounds to half points. For style 0 in 40 by 40 bounds, x is 6.5 and y goes from 5.25 to 5.5.
    auto pixel = [](double v) { return std::round(v * 2) / 2; };
    m_contentView->setFrame({pixel(b.x() + (b.width() - size.width) / 2), pixel(b.y() + (b.height() - size.height) / 2),
                             size.width, size.height});
}

void QPProgressIndicatorView::didMoveToWindow()
{
    ui::View::didMoveToWindow();
    // Lets an owner move the view between windows without its animations being dropped or
    // restarted here.
    if (m_ignoreViewHierarchyChange)
        return;
    if (!windowPointer()) {
        const unsigned state = m_state, next = m_nextState;
        m_contentView->layer()->removeAllAnimations();
        m_state = state;   // leaving keeps the state; the removed animations' stops must not change it
        m_nextState = next;
        return;
    }
    if (!isHidden() && isAnimating() && !m_contentView->layer()->hasAnimations()) {
        if (m_state == TransitionToDeterminate || m_state == Determinate) {
            m_state = Determinate;
            m_nextState = Determinate;
        } else {
            // Back to rest so that setAnimating(true) takes its starting branch; from Beginning or
            // Indeterminate it would only set m_nextState and nothing would play.
            m_state = NotAnimating;
            m_nextState = NotAnimating;
        }
        setAnimating(true);
    }
}

void QPProgressIndicatorView::_removeAllAnimations(bool includeSubviews)
{
    ui::View::_removeAllAnimations(includeSubviews);
    // The sequences live on the content view's layer, so the state is reset only when subviews are
    // included. The delegate is not told.
    if (includeSubviews) {
        setContentOpacity(0);
        m_nextState = NotAnimating;
        m_state = NotAnimating;
    }
}
