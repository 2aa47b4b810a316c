/*
 * Runs a slide-to-act control whose whole state is m_knobPosition, from 0 at rest to 1 at the far
 * end. The pan gesture feeds handleSlide, which moves the position and tells the delegate; lifting
 * the finger leads to slideCompleted, which animates to 0 or 1 and reports the outcome.
 * layoutSubviews derives the frames from that position and from m_trackWidthProportion, which
 * opening and closing the track change. The track is masked by a bitmap at rest and by a path
 * while m_animating is set. Objects must be owned by a shared_ptr before the gesture is installed.
 */
#include <Core/DispatchQueue.h>
#include <UI/Application.h>
#include <UI/GraphicsContext.h>
#include <UI/ImageView.h>
#include <UI/Label.h>
#include <UI/PanGestureRecognizer.h>
#include <UI/Screen.h>
#include <UI/ShapeLayer.h>
#include <battery/PWRGUIActionSlider.h>
#include <cmath>
#include <stdexcept>

namespace {
// Changes of the track's alpha up to this size are ignored.
constexpr double kEpsilon = 1.1920929e-7;
// Kept free of text at the end of the track away from the knob's resting place.
constexpr double kTrackEndCut = 13;
constexpr double kLeadingTextMargin = 86;
// Subtracted from the track width to give the margin: 266 - 252 = 14.
constexpr double kTrailingTextMarginBase = 252;
// From this width on the mask is drawn a little taller than the track.
constexpr double kPillMinimumWidth = 115;

double roundToScale(double v, double scale) { return std::round(v * scale) / scale; }
// At scale 2, 10.3 rounds to 10.5 but floors to 10.
double floorToScale(double v, double scale) { return std::floor(v * scale) / scale; }

// Grows the rectangle outwards to whole pixels so that nothing inside is cut: at scale 2, edges at
// 10.3 and 20.1 become 10 and 20.5.
ui::Rect integralAtScale(const ui::Rect& r, double scale)
{
    double x0 = std::floor(r.minX() * scale) / scale, y0 = std::floor(r.minY() * scale) / scale;
    double x1 = std::ceil(r.maxX() * scale) / scale, y1 = std::ceil(r.maxY() * scale) / scale;
    return {x0, y0, x1 - x0, y1 - y0};
}
}

std::shared_ptr<PWRGUIActionSlider> PWRGUIActionSlider::create(const ui::Rect& frame,
                                                               std::shared_ptr<core::Object> vibrantSettings)
{
    auto slider = std::make_shared<PWRGUIActionSlider>(frame, std::move(vibrantSettings));
    // Comes after make_shared because the gesture takes weak pointers from shared_from_this, which
    // has no owner to share inside a constructor.
    slider->installSlideGesture();
    return slider;
}

PWRGUIActionSlider::PWRGUIActionSlider(const ui::Rect& frame, std::shared_ptr<core::Object> vibrantSettings)
    : ui::Control(frame), m_vibrantSettings(std::move(vibrantSettings))
{
    // A watch: the large track (the small one is for short phone screens).
    m_trackSize = {266, 75};
    m_knobWidth = 65;
    m_knobInsets = {5, 3.5, 5, 3.5};
    m_trackTextBaselineFromBottom = 31.5;
    m_trackFont = ui::Font::systemFont(20);

    setOpaque(false);
    // Calls the base version on purpose: this class's own setBackgroundColor colours the solid
    // track, not the view.
    ui::View::setBackgroundColor(ui::Color::clearColor());

    m_contentView = ui::View::create(bounds());
    m_contentView->setUserInteractionEnabled(false);
    addSubview(m_contentView);
    m_trackBackgroundView = ui::View::create();
    m_trackBackgroundView->layer()->setAllowsGroupOpacity(false);
    m_contentView->addSubview(m_trackBackgroundView);
    m_trackDodgeView = MRLUIActionSliderTrackComponentView::create();
    m_trackDodgeView->setBackgroundColor(ui::Color::white(0.65, 1));
    m_trackDodgeView->layer()->setCompositingFilter(ui::BlendMode::ColorDodge);
    m_trackBackgroundView->addSubview(m_trackDodgeView);

    m_knobView = ui::View::create();
    m_knobView->setClipsToBounds(true);
    m_knobView->setUserInteractionEnabled(false);
    // The knob goes in above the content view. makeTrackLabel later inserts the label directly
    // above the content view as well, which puts it under the knob.
    insertSubviewAbove(m_knobView, m_contentView);
    m_knobImageView = std::make_shared<ui::ImageView>();
    m_knobView->addSubview(m_knobImageView);
    m_knobLabel = ui::Label::create();
    m_knobLabel->setTextAlignment(ui::TextAlignment::Center);
    m_knobLabel->setFont(ui::Font::systemFont(27, ui::FontWeight::Medium));
    m_knobLabel->setAlpha(0);
    m_knobView->addSubview(m_knobLabel);
    // Half the width makes a square knob round; setKnobWidth has to keep the two in step.
    m_knobView->layer()->setCornerRadius(m_knobWidth / 2);
}

void PWRGUIActionSlider::installSlideGesture()
{
    // On an object without a shared owner shared_from_this throws std::bad_weak_ptr.
    std::weak_ptr<PWRGUIActionSlider> weak = std::static_pointer_cast<PWRGUIActionSlider>(shared_from_this());
    m_slideGestureRecognizer = ui::PanGestureRecognizer::create();
    m_slideGestureRecognizer->setMinimumNumberOfTouches(1);
    m_slideGestureRecognizer->setMaximumNumberOfTouches(1);
    m_slideGestureRecognizer->setAllowedAxes(ui::PanAxes::Horizontal);
    m_slideGestureRecognizer->setHysteresis(2);
    m_slideGestureRecognizer->setDelegate(weak);
    // The slider holds the recognizer, which holds this handler. A strong pointer in the handler
    // would close a cycle and keep the slider alive for good.
    m_slideGestureRecognizer->addTarget(weak, [weak](ui::GestureRecognizer& recognizer) {
        auto slider = weak.lock();
        if (!slider)
            return;
        auto& pan = static_cast<ui::PanGestureRecognizer&>(recognizer);
        // Reduces the gesture to state, x and speed in the slider's own coordinates, so
        // handleSlide can be driven without a recognizer.
        slider->handleSlide({recognizer.state(), recognizer.locationInView(slider.get()).x,
                             pan.velocityInView(slider.get()).x});
    });
    addGestureRecognizer(m_slideGestureRecognizer);
}

// ---- Properties ------------------------------------------------------------------------------------------------

std::shared_ptr<ui::Image> PWRGUIActionSlider::knobImage() const { return m_knobImageView->image(); }

void PWRGUIActionSlider::setKnobImage(std::shared_ptr<ui::Image> image)
{
    m_knobImageView->setImage(std::move(image));
    setNeedsLayout();
}

std::string PWRGUIActionSlider::knobText() const { return m_knobLabel->text(); }

void PWRGUIActionSlider::setKnobText(const std::string& text)
{
    m_knobLabel->setText(text);
    // Layout also decides whether image or text is visible: a non-empty text hides the image.
    setNeedsLayout();
}

std::optional<ui::Color> PWRGUIActionSlider::knobColor() const { return m_knobView->backgroundColor(); }
void PWRGUIActionSlider::setKnobColor(std::optional<ui::Color> color) { m_knobView->setBackgroundColor(color); }

void PWRGUIActionSlider::setKnobImageOffset(ui::Size offset)
{
    if (offset == m_knobImageOffset)
        return;
    m_knobImageOffset = offset;
    setNeedsLayout();
}

void PWRGUIActionSlider::setKnobPosition(double position)
{
    if (position == m_knobPosition)
        return;
    m_knobPosition = position;
    setNeedsLayout();
    // Laying out at once lets a call inside an animation block, as in slideCompleted, move the
    // frames within that block. The value is stored as given, without clamping.
    layoutIfNeeded();
}

void PWRGUIActionSlider::setKnobWidth(double width)
{
    if (width == m_knobWidth)
        return;
    m_knobWidth = width;
    m_knobView->layer()->setCornerRadius(width / 2);
    setNeedsLayout();
}

void PWRGUIActionSlider::setKnobInsets(ui::EdgeInsets insets)
{
    if (insets == m_knobInsets)
        return;
    m_knobInsets = insets;
    setNeedsLayout();
}

void PWRGUIActionSlider::setTrackText(const std::string& text)
{
    if (text == m_trackText)
        return;
    m_trackText = text;
    // The label may not exist yet; makeTrackLabel reads the stored text and font when it creates
    // one.
    if (m_trackLabel)
        m_trackLabel->setText(text);
    setNeedsLayout();
}

void PWRGUIActionSlider::setTrackFont(std::shared_ptr<ui::Font> font)
{
    if (font == m_trackFont)
        return;
    m_trackFont = std::move(font);
    if (m_trackLabel)
        m_trackLabel->setFont(m_trackFont);
    setNeedsLayout();
}

void PWRGUIActionSlider::setTrackSize(ui::Size size)
{
    if (size == m_trackSize)
        return;
    m_trackSize = size;
    setNeedsLayout();
}

double PWRGUIActionSlider::trackAlpha() const { return m_trackBackgroundView->alpha(); }

void PWRGUIActionSlider::setTrackAlpha(double alpha)
{
    if (std::fabs(alpha - trackAlpha()) <= kEpsilon)
        return;
    m_trackBackgroundView->setAlpha(alpha);
    // The label is not inside the track background view, so it does not inherit its alpha.
    if (m_trackLabel)
        m_trackLabel->setAlpha(alpha);
}

std::optional<ui::Color> PWRGUIActionSlider::backgroundColor() const
{
    return m_trackSolidView ? m_trackSolidView->backgroundColor() : m_solidColor;
}

void PWRGUIActionSlider::setBackgroundColor(std::optional<ui::Color> color)
{
    // Kept even while there is no solid view, so that setStyle can hand it to the one it creates.
    m_solidColor = color;
    if (m_trackSolidView)
        m_trackSolidView->setBackgroundColor(color);
}

void PWRGUIActionSlider::setStyle(int64_t style)
{
    if (style == m_style)
        return;
    // Style 0 shows the dodge view and style 1 the solid one. Other values are stored and leave
    // the views as they are.
    m_style = style;
    if (style == 0) {
        m_trackBackgroundView->addSubview(m_trackDodgeView);
        // The view is detached but kept, with its colour, for a later return to style 1.
        if (m_trackSolidView)
            m_trackSolidView->removeFromSuperview();
    } else if (style == 1) {
        m_trackDodgeView->removeFromSuperview();
        if (!m_trackSolidView) {
            m_trackSolidView = MRLUIActionSliderTrackComponentView::create();
            m_trackSolidView->setBackgroundColor(m_solidColor);
            // The new view has no mask, and the track's width may not have changed. Zero makes the
            // next layout build masks anyway.
            m_cachedTrackMaskWidth = 0;
        }
        m_trackBackgroundView->insertSubview(m_trackSolidView, 0);
    }
    setNeedsLayout();
}

void PWRGUIActionSlider::setTextStyle(int64_t style)
{
    m_textStyle = style;
    // Leaving style 1 drops the label; entering it creates none here, as the next layout does
    // that.
    if (style != 1 && m_trackLabel) {
        m_trackLabel->removeFromSuperview();
        m_trackLabel.reset();
    }
    setNeedsLayout();
}

std::shared_ptr<ui::Label> PWRGUIActionSlider::makeTrackLabel()
{
    auto label = ui::Label::create();
    label->setTextColor(ui::Color::white(1, 0.9));
    label->setText(m_trackText);
    label->setFont(m_trackFont);
    label->setUserInteractionEnabled(false);
    // A label made while the text is hidden starts out invisible instead of flashing up.
    label->setAlpha(m_showingTrackLabel ? 1 : 0);
    insertSubviewAbove(label, m_contentView);
    return label;
}

const std::shared_ptr<ui::Label>& PWRGUIActionSlider::trackLabel()
{
    // Asking for the label in another text style is a caller's error and throws. In style 1 the
    // label is made on first request, so the result is not null.
    if (m_textStyle != 1)
        throw std::logic_error("Can't call -trackLabel when -textStyle is not PWRGActionSliderTextStyleSolid");
    if (!m_trackLabel)
        m_trackLabel = makeTrackLabel();
    // A reference to the member itself: after setTextStyle drops the label, a reference held from
    // earlier reads null.
    return m_trackLabel;
}

// ---- Geometry --------------------------------------------------------------------------------------------------

bool PWRGUIActionSlider::shouldReverseLayoutDirection() const
{
    // Asked afresh on each call, so the geometry below follows the application's direction without
    // keeping a copy.
    return ui::Application::shared()->userInterfaceLayoutDirection() == ui::UserInterfaceLayoutDirection::RightToLeft;
}

ui::Rect PWRGUIActionSlider::trackFrame() const
{
    ui::Rect b = bounds();
    // A wider control centres its track: bounds of 300 with a track of 266 start it at 17. A
    // narrower one uses its full bounds.
    if (b.width() > m_trackSize.width)
        return {b.x() + (b.width() - m_trackSize.width) * 0.5, b.y(), m_trackSize.width, b.height()};
    return b;
}

double PWRGUIActionSlider::knobMinimumX() const
{
    ui::Rect track = trackFrame();
    double leftmost = track.minX() + m_knobInsets.left;
    double rightmost = track.maxX() - m_knobInsets.right - m_knobWidth;
    // Minimum means the resting end, not the smaller number: right to left it is the right-hand
    // end and lies above knobMaximumX.
    return shouldReverseLayoutDirection() ? rightmost : leftmost;
}

double PWRGUIActionSlider::knobMaximumX() const
{
    ui::Rect track = trackFrame();
    double leftmost = track.minX() + m_knobInsets.left;
    double rightmost = track.maxX() - m_knobInsets.right - m_knobWidth;
    return shouldReverseLayoutDirection() ? leftmost : rightmost;
}

// The absolute value is needed because the two ends swap order right to left. A track of 266 with
// a knob of 65 and side insets of 4 has ends at 4 and 197, so 193 to travel.
double PWRGUIActionSlider::availableTravel() const { return std::fabs(knobMaximumX() - knobMinimumX()); }

double PWRGUIActionSlider::knobX() const
{
    double travel = availableTravel() * m_knobPosition;
    // With those numbers position 0.5 puts the knob at 4 + 96.5 = 100.5; right to left the same
    // travel is taken off 197.
    return shouldReverseLayoutDirection() ? knobMinimumX() - travel : knobMinimumX() + travel;
}

double PWRGUIActionSlider::stretchKnobWidth() const
{
    // The stretched knob grows with the position: with a travel of 193 and insets of 4 it goes
    // from 65 to 193 - 8 + 65 = 250.
    return (availableTravel() - m_knobInsets.right - m_knobInsets.left) * m_knobPosition + m_knobWidth;
}

double PWRGUIActionSlider::stretchKnobX() const
{
    if (shouldReverseLayoutDirection())
        return trackFrame().maxX() - m_knobInsets.right - stretchKnobWidth();
    return trackFrame().minX() + m_knobInsets.left;
}

ui::Rect PWRGUIActionSlider::knobRect() const
{
    // Drag style 1 stretches the knob from its resting end; other styles slide it at constant
    // width. The height is the knob width in both.
    if (m_dragStyle == 1)
        return {stretchKnobX(), m_knobInsets.top, stretchKnobWidth(), m_knobWidth};
    return {knobX(), m_knobInsets.top, m_knobWidth, m_knobWidth};
}

ui::Path PWRGUIActionSlider::knobMaskPath() const
{
    if (m_dragStyle == 1)
        return ui::Path::roundedRect(knobRect(), m_knobWidth / 2);
    return ui::Path::ellipse(knobRect());
}

ui::Rect PWRGUIActionSlider::trackTextRect() const
{
    // Without a solid-style label there is nothing to place, and the empty rectangle says so.
    if (m_textStyle != 1 || !m_trackLabel)
        return {};
    ui::Rect track = trackFrame();
    bool reversed = shouldReverseLayoutDirection();
    // The text is centred in what the knob leaves free. A stretched knob takes more of it as it
    // moves, so the text is pushed along.
    double knobArea = (m_dragStyle == 1 ? stretchKnobWidth() : m_knobWidth) + m_knobInsets.left;
    ui::Rect area = reversed ? ui::Rect{track.x() + kTrackEndCut, track.y(), track.width() - knobArea - kTrackEndCut, track.height()}
                             : ui::Rect{track.x() + knobArea, track.y(), track.width() - knobArea - kTrackEndCut, track.height()};
    // A far-stretched knob can leave less than nothing, hence the floor of 0 for the width.
    ui::Size fitted = m_trackLabel->sizeThatFits({std::max(0.0, area.width()), area.height()});
    double scale = kRoundingScale;
    ui::Rect rect{roundToScale(area.x() + (area.width() - fitted.width) / 2, scale), 0, fitted.width, fitted.height};
    // For a track of 266 the margins are 86 on the knob's side and 14 on the other; right to left
    // they swap.
    double leading = reversed ? m_trackSize.width - kTrailingTextMarginBase : kLeadingTextMargin;
    double trailing = reversed ? kLeadingTextMargin : m_trackSize.width - kTrailingTextMarginBase;
    // The order of the three corrections matters, as later ones win. Take a track from 0 to 266, a
    // knob area of 69 and text 170 wide. Centring gives x 76, the leading margin moves it to 86,
    // the trailing margin pulls it back to 82, and as that breaks the leading margin again, the
    // last step allows 4 more at the end: 266 - 10 - 170 = 86.
    if (rect.minX() - track.minX() < leading)
        rect.origin.x = track.minX() + leading;
    if (track.maxX() - rect.maxX() < trailing)
        rect.origin.x = track.maxX() - trailing - rect.width();
    if (rect.minX() - track.minX() < leading)
        rect.origin.x = track.maxX() - (trailing - 4) - rect.width();
    int lines = m_trackLabel->numberOfLines();
    // Text with a line break is centred vertically; other text keeps y at 0. The height comes from
    // the background view, so layoutSubviews must have set that view's frame first.
    if ((lines > 1 || lines == 0) && m_trackText.find('\n') != std::string::npos)
        rect.origin.y = (m_trackBackgroundView->bounds().height() - rect.height()) / 2;
    return rect;
}

ui::Size PWRGUIActionSlider::sizeThatFits(const ui::Size& size) const
{
    auto super = superview();
    // The parent's width is the limit, or the screen's while there is no parent.
    double limit = super ? super->bounds().width() : ui::Screen::mainScreen()->bounds().width();
    // A requested width counts when it is positive and below the limit; otherwise the limit is
    // taken. The requested height is ignored.
    double width = size.width > 0 && size.width < limit ? size.width : limit;
    return {width, m_trackSize.height};
}

bool PWRGUIActionSlider::xPointIsWithinTrack(double x) const
{
    // The resting point itself counts as within the track.
    return shouldReverseLayoutDirection() ? x <= knobMinimumX() : x >= knobMinimumX();
}

bool PWRGUIActionSlider::shouldHideTrackLabelForXPoint(double x) const
{
    // Strict, unlike the test above: a touch exactly at the resting point leaves the label
    // showing.
    return shouldReverseLayoutDirection() ? x < knobMinimumX() : x > knobMinimumX();
}

bool PWRGUIActionSlider::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer)
{
    // A disabled control takes no slide (the power reserve is off while charging).
    if (!isEnabled())
        return false;
    // The delegate is asked only for an enabled control, and its answer is then final.
    if (auto d = delegate())
        return d->actionSliderGestureRecognizerShouldBegin(*this, recognizer);
    return true;
}

// ---- Layout ----------------------------------------------------------------------------------------------------

void PWRGUIActionSlider::layoutSubviews()
{
    ui::Control::layoutSubviews();
    m_contentView->setFrame(bounds());
    double scale = kRoundingScale;
    // The rounded values are written back to the members, before any geometry is taken from them,
    // so the gesture code later works with the same numbers as the frames.
    m_knobWidth = roundToScale(m_knobWidth, scale);
    m_knobInsets.left = roundToScale(m_knobInsets.left, scale);
    m_knobInsets.right = roundToScale(m_knobInsets.right, scale);

    ui::Rect track = trackFrame();
    ui::Rect background = track;
    if (m_trackWidthProportion < 1) {
        // The width of a closed track, just room for the knob and its side insets. With 73 closed,
        // 266 open and a proportion of 0.3 the track is 73 + 193 * 0.3 = 130.9 wide.
        double closed = m_knobWidth + m_knobInsets.left + m_knobInsets.right;
        double width = closed + (track.width() - closed) * m_trackWidthProportion;
        // Right to left the track opens towards the left. For a track at x 0 the numbers above
        // give x 193 * 0.7 = 135.1, and 135.1 + 130.9 keeps the right edge at 266.
        double x = shouldReverseLayoutDirection() ? (track.maxX() - closed) * (1 - m_trackWidthProportion) : track.x();
        background = {x, track.y(), width, track.height()};
    } else if (m_knobPosition > 0 && track.height() > track.width()) {
        // Once the knob has left its rest, a track taller than wide shrinks to a centred square:
        // 60 by 75 becomes 60 by 60, moved down by 7.5.
        double shrink = track.height() - track.width();
        background = {track.x(), track.y() + shrink / 2, track.width(), track.width()};
    }
    m_trackBackgroundView->setFrame(background);
    // Read after the frame is set, because the subviews and masks take their size from it.
    ui::Rect inner = m_trackBackgroundView->bounds();
    m_trackDodgeView->setFrame(inner);
    if (m_trackBlurView)
        m_trackBlurView->setFrame(inner);
    if (m_trackSolidView)
        m_trackSolidView->setFrame(inner);
    // Masks are costly, so they are rebuilt on a new width alone. Code that needs them rebuilt at
    // the same width sets m_cachedTrackMaskWidth to 0. An empty track is left for a later pass.
    if (m_cachedTrackMaskWidth != inner.width() && inner.width() > 0)
        updateAllTrackMasks();

    m_knobView->setFrame(integralAtScale(knobRect(), scale));
    ui::Rect knob = m_knobView->bounds();
    ui::Size fitted = m_knobImageView->sizeThatFits(knob.size);
    double centredY = floorToScale((knob.height() - fitted.height) / 2, scale);
    m_knobImageView->setFrame({floorToScale(m_knobWidth - fitted.height - m_knobImageOffset.width, scale),
                               floorToScale(centredY + m_knobImageOffset.height, scale), fitted.width, fitted.height});
    double side = knob.height();
    // A square at the knob's moving end, so on a stretched knob the text travels with the finger
    // instead of sitting in the middle.
    m_knobLabel->setFrame({shouldReverseLayoutDirection() ? 0 : knob.width() - side, 0, side, side});
    bool text = !m_knobLabel->text().empty();
    m_knobImageView->setAlpha(text ? 0 : 1);
    m_knobLabel->setAlpha(text ? 1 : 0);

    // Comes last because trackTextRect needs both the label and the background view's new height.
    if (m_textStyle == 1 && !m_trackLabel)
        m_trackLabel = makeTrackLabel();
    if (m_trackLabel)
        m_trackLabel->setFrame(integralAtScale(trackTextRect(), scale));
}

void PWRGUIActionSlider::didMoveToWindow()
{
    ui::Control::didMoveToWindow();
    // Zero makes the next layout rebuild the masks even though the width may be the same.
    m_cachedTrackMaskWidth = 0;
    setNeedsLayout();
}

// ---- Track masks -----------------------------------------------------------------------------------------------

ui::Path PWRGUIActionSlider::trackMaskPath() const
{
    ui::Rect r = m_trackBackgroundView->bounds();
    double radius = r.height() / 2;
    // A track 75 high gets a path from -2 to 77 while the radius stays 37.5. Narrower tracks, such
    // as a closed one, use their exact bounds.
    if (r.width() >= kPillMinimumWidth)
        return ui::Path::roundedRect({r.x(), r.y() - 2, r.width(), r.height() + 4}, radius);
    return ui::Path::roundedRect(r, radius);
}

std::shared_ptr<ui::Image> PWRGUIActionSlider::trackMaskImage() const
{
    ui::Rect r = m_trackBackgroundView->bounds();
    double scale = ui::Screen::mainScreen()->scale();
    // Rounded up to whole pixels so that the bitmap covers a fractional track size completely.
    ui::Size size{std::ceil(r.width() * scale) / scale, std::ceil(r.height() * scale) / scale};
    if (size.isEmpty())
        return nullptr;
    auto context = ui::GraphicsContext::createBitmap(size, scale, false);
    context->setFillColor(ui::Color::blackColor());
    context->fillPath(trackMaskPath());
    // The count is the one thing this const method changes, hence the cast.
    const_cast<PWRGUIActionSlider*>(this)->m_maskImagesMade++;
    return context->makeImage();
}

void PWRGUIActionSlider::setMaskPath(const ui::Path& path, ui::View& view)
{
    // An existing shape mask is kept and given the new path, so the layer stays the same through
    // an animation. A bitmap mask fails the cast and is replaced.
    auto mask = std::dynamic_pointer_cast<ui::ShapeLayer>(view.layer()->mask());
    if (!mask) {
        mask = ui::ShapeLayer::create();
        // Puts the mask's corner, not its centre, at the layer's position, so mask and view share
        // an origin.
        mask->setAnchorPoint({0, 0});
        mask->setFillColor(ui::Color::blackColor());
        view.layer()->setMask(mask);
    }
    mask->setBounds(view.bounds());
    mask->setPath(path);
}

void PWRGUIActionSlider::setMaskFromImage(const std::shared_ptr<ui::Image>& image, ui::View& view)
{
    // A fresh plain layer each time, which also drops the shape mask left by an animation. Without
    // an image the mask has no contents.
    auto mask = ui::Layer::create();
    mask->setAnchorPoint({0, 0});
    mask->setBounds(view.bounds());
    if (image) {
        mask->setContentsScale(image->scale());
        mask->setContents(image);
    }
    view.layer()->setMask(mask);
}

void PWRGUIActionSlider::updateAllTrackMasks()
{
    // A path can follow the track while its width is animated, whereas a bitmap fits one width.
    // The bitmap is made once and shared by both track views.
    if (m_animating) {
        ui::Path path = trackMaskPath();
        setMaskPath(path, *m_trackDodgeView);
        if (m_trackSolidView)
            setMaskPath(path, *m_trackSolidView);
    } else {
        auto image = trackMaskImage();
        setMaskFromImage(image, *m_trackDodgeView);
        if (m_trackSolidView)
            setMaskFromImage(image, *m_trackSolidView);
    }
    // Recorded last, so that layoutSubviews does not build the same masks again.
    m_cachedTrackMaskWidth = m_trackBackgroundView->bounds().width();
}

std::function<void(bool)> PWRGUIActionSlider::animationFinished(std::weak_ptr<PWRGUIActionSlider> weak)
{
    // Back to the bitmap masks, made at the next layout pass.
    return [weak](bool) {
        if (auto s = weak.lock()) {
            s->m_animating = false;
            s->m_cachedTrackMaskWidth = 0;
            s->setNeedsLayout();
        }
    };
}

// ---- Sliding ---------------------------------------------------------------------------------------------------

void PWRGUIActionSlider::handleSlide(const SlideSample& sample)
{
    bool reversed = shouldReverseLayoutDirection();
    double minimum = knobMinimumX();
    double travel = availableTravel();
    double x = sample.locationX;
    // Positive towards completion in both directions, so the code below needs no second case for
    // right to left.
    double distance = reversed ? m_slideGestureInitialPoint.x - x : x - m_slideGestureInitialPoint.x;
    double divisor = travel;
    // For a slide that began left of the control the divisor is an end position instead of the
    // travel. From -10, with the far end at 197, full progress is reached at x 187.
    if (m_slideGestureInitialPoint.x < 0)
        divisor = reversed ? knobMinimumX() : knobMaximumX();
    // A track with no room to travel reads as no progress: nothing divides by zero, nothing completes.
    double fraction = divisor > 0 ? distance / divisor : 0;

    switch (sample.state) {
    case ui::GestureRecognizerState::Began:
        // The distance and fraction above still used the previous starting point; this case does
        // not read them.
        m_slideGestureInitialPoint = {x, 0};
        if (shouldHideTrackLabelForXPoint(x))
            hideTrackLabel(true);
        if (auto d = delegate())
            d->actionSliderDidBeginSlide(*this);
        break;
    case ui::GestureRecognizerState::Changed: {
        double position = 0;
        if (xPointIsWithinTrack(x)) {
            // A touch that began before the knob's resting point is measured from that point, so
            // the knob lines up with the finger: x 100.5 with rest at 4 and travel 193 gives 0.5.
            // A touch that began on the track is measured from where it landed, so the knob does
            // not jump.
            if (!xPointIsWithinTrack(m_slideGestureInitialPoint.x))
                fraction = travel > 0 ? std::fabs(x - minimum) / travel : 0;
            position = fraction;
            // Keeps the position within 0 to 1. Back at rest the text returns; under way it goes,
            // except in drag style 1.
            if (position <= 0) {
                position = 0;
                showTrackLabel();
            } else {
                if (position > 1)
                    position = 1;
                hideTrackLabelIfNecessary(true);
            }
        } else {
            // The finger is behind the resting point, so the position stays 0.
            showTrackLabel();
        }
        // Set directly rather than through setKnobPosition, which would force a layout for each
        // sample. The delegate hears of every change event, even when the value is the same.
        m_knobPosition = position;
        setNeedsLayout();
        setNeedsDisplay();
        if (auto d = delegate())
            d->actionSliderDidUpdateSlideWithValue(*this, m_knobPosition);
        break;
    }
    case ui::GestureRecognizerState::Ended: {
        // Right to left, a fast slide is one moving left as fast as a left-to-right one moves right.
        double velocity = reversed ? -sample.velocityX : sample.velocityX;
        // The 0.999 leaves a little room for rounding. With a travel of 193 and a required share
        // of 0.8, 154.4 is asked for and about 154.25 is enough.
        bool far = divisor > 0 && distance / (divisor * m_minSlideCompletionPercentage) >= 0.999;
        // A quick flick may also complete, but it has its own minimum share of the track, so speed
        // alone is not enough.
        bool fast = divisor > 0 && velocity >= kFastSlideVelocity && fraction >= m_minFastSlideCompletionPercentage;
        slideCompleted(far || fast);
        break;
    }
    case ui::GestureRecognizerState::Cancelled:
    case ui::GestureRecognizerState::Failed:
        // An interrupted gesture goes back to rest however far it got.
        slideCompleted(false);
        break;
    default:
        break;
    }
}

void PWRGUIActionSlider::slideCompleted(bool completed)
{
    // Must be set before the masks are updated, as that is what selects the path masks.
    m_animating = true;
    updateAllTrackMasks();
    m_slideGestureInitialPoint = {0, 0};
    std::weak_ptr<PWRGUIActionSlider> weak = std::static_pointer_cast<PWRGUIActionSlider>(shared_from_this());
    ui::View::animate(
        kDefaultAnimationDuration,
        [this, completed] {
            // setKnobPosition lays out at once, so the knob's frame changes inside the block. The
            // delegate gets the final value here as well.
            setKnobPosition(completed ? 1 : 0);
            if (auto d = delegate())
                d->actionSliderDidUpdateSlideWithValue(*this, m_knobPosition);
        },
        animationFinished(weak));
    // After a cancelled slide the text comes back with a delay; after a completed one it stays
    // hidden.
    if (!completed)
        core::DispatchQueue::main()->after(kTrackLabelDelay, [weak] {
            if (auto s = weak.lock())
                s->showTrackLabel();
        });
    // Told right after the animation is set up, not from its completion handler, so the knob may
    // still be moving on screen.
    if (auto d = delegate()) {
        if (completed)
            d->actionSliderDidCompleteSlide(*this);
        else
            d->actionSliderDidCancelSlide(*this);
    }
}

// ---- Track label and track -------------------------------------------------------------------------------------

void PWRGUIActionSlider::showTrackLabel()
{
    // handleSlide calls this for sample after sample; the flag keeps the fade from starting over.
    if (m_showingTrackLabel)
        return;
    // The label is made before the flag changes, so it starts with alpha 0 and has something to
    // fade in from.
    if (m_textStyle == 1 && !m_trackLabel)
        m_trackLabel = makeTrackLabel();
    m_showingTrackLabel = true;
    // The block holds its own pointer, so the fade can go on even if setTextStyle drops the label
    // meanwhile.
    if (auto label = m_trackLabel)
        ui::View::animate(kTrackLabelDelay, [label] { label->setAlpha(1); });
}

void PWRGUIActionSlider::hideTrackLabel(bool animated)
{
    if (!m_showingTrackLabel)
        return;
    // Made while the flag still says showing, so a new label starts at alpha 1 and fades out from
    // there.
    if (m_textStyle == 1 && !m_trackLabel)
        m_trackLabel = makeTrackLabel();
    m_showingTrackLabel = false;
    if (auto label = m_trackLabel) {
        if (animated)
            ui::View::animate(kTrackLabelDelay, [label] { label->setAlpha(0); });
        else
            label->setAlpha(0);
    }
}

void PWRGUIActionSlider::hideTrackLabelIfNecessary(bool animated)
{
    // In drag style 1 the text stays, because trackTextRect moves it out of the stretched knob's
    // way.
    if (m_dragStyle != 1)
        hideTrackLabel(animated);
}

void PWRGUIActionSlider::openTrackAnimated(bool animated)
{
    if (!animated) {
        m_trackWidthProportion = 1;
        showTrackLabel();
        setNeedsLayout();
        return;
    }
    hideTrackLabel(true);
    // Set before the forced layout below, so that the masks built there are path masks.
    m_animating = true;
    // An opening or closing still under way would otherwise go on next to the new animation.
    m_trackBackgroundView->layer()->removeAllAnimations();
    m_trackDodgeView->layer()->removeAllAnimations();
    // Lays out the starting state outside the animation: the track opens from three tenths of the
    // way, not from fully closed.
    ui::View::performWithoutAnimation([this] {
        m_trackWidthProportion = 0.3;
        setNeedsLayout();
        layoutIfNeeded();
    });
    std::weak_ptr<PWRGUIActionSlider> weak = std::static_pointer_cast<PWRGUIActionSlider>(shared_from_this());
    ui::View::animate(
        0.5, 0.05, 1.0, 0.0, 0,
        [this] {
            m_trackWidthProportion = 1;
            setNeedsLayout();
            // Without a layout inside the block the new frames would be set later, outside the
            // animation.
            layoutIfNeeded();
        },
        animationFinished(weak));
    // The text returns on its own timer, independent of the end of the opening.
    core::DispatchQueue::main()->after(kTrackLabelDelay, [weak] {
        if (auto s = weak.lock())
            s->showTrackLabel();
    });
}

void PWRGUIActionSlider::closeTrackAnimated(bool animated)
{
    // The text stays hidden after closing; opening the track shows it again.
    hideTrackLabel(animated);
    if (!animated) {
        m_trackWidthProportion = 0;
        setNeedsLayout();
        return;
    }
    m_trackBackgroundView->layer()->removeAllAnimations();
    m_trackDodgeView->layer()->removeAllAnimations();
    m_animating = true;
    // Swaps the bitmap masks for path masks at the present width, which gives the closing
    // animation a path to start from.
    updateAllTrackMasks();
    std::weak_ptr<PWRGUIActionSlider> weak = std::static_pointer_cast<PWRGUIActionSlider>(shared_from_this());
    ui::View::animate(
        kDefaultAnimationDuration,
        [this] {
            m_trackWidthProportion = 0;
            setNeedsLayout();
            layoutIfNeeded();
        },
        animationFinished(weak));
}
