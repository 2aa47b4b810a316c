/*
 * Shows the charge as a ring, a percentage and a status line, and passes Done and a completed
 * slide to the delegate. Construction has two stages, because the subviews' targets and the locale
 * observer need a shared pointer to the view. Percentage and state feed each other: charging at
 * 100 becomes charged, and charged sets the number to 100. Changes request layout, where
 * layoutSubviews places the parts from the current record, mirrored for right-to-left. A
 * preference shared by the process adds taps that fake the percentage and from then on block real
 * levels.
 */
#include <Core/Once.h>
#include <Core/Preferences.h>
#include <UI/Application.h>
#include <UI/Button.h>
#include <UI/ImageView.h>
#include <UI/Label.h>
#include <UI/TapGestureRecognizer.h>
#include <Zestor/ZUICDeviceVariant.h>
#include <battery/PWRGColor.h>
#include <battery/PWRGContentView.h>
#include <battery/PWRGLayoutPlacer.h>
#include <battery/PWRGResources.h>
#include <battery/PWRGRingView.h>
#include <battery/PWRGShutDownActionSliderView.h>
#include <cmath>

namespace {
// Function-local statics hold the once flag and its answer, so all content views in the process
// share one reading of the preference.
core::Once& fakeBatteryOnce()
{
    static core::Once once;
    return once;
}
bool& fakeBatteryEnabled()
{
    static bool enabled = false;
    return enabled;
}
}

// Flag and answer are cleared together. Views that already exist keep the tap recogniser they have
// or lack, since finishInit decides that once per view.
void PWRGContentView::resetFakeBatteryForTesting()
{
    fakeBatteryOnce().resetForTesting();
    fakeBatteryEnabled() = false;
}

// shared_from_this needs an owning shared_ptr, so finishInit cannot run from the constructor. A
// view constructed without create has no subviews and no layout record.
std::shared_ptr<PWRGContentView> PWRGContentView::create(const ui::Rect& frame)
{
    auto view = std::make_shared<PWRGContentView>(frame);
    view->finishInit();
    return view;
}

PWRGContentView::PWRGContentView(const ui::Rect& frame) : ui::View(frame)
{
    setBackgroundColor(ui::Color::clearColor());
    m_percentageFormatter.setNumberStyle(ui::NumberFormatterStyle::Percent);
    m_percentageFormatter.setLocale(ui::Locale::current());
    // Sampled once; the Done button's alignment and layoutSubviews use this value for the view's
    // whole life.
    m_rightToLeft =
        ui::Application::shared()->userInterfaceLayoutDirection() == ui::UserInterfaceLayoutDirection::RightToLeft;
}

void PWRGContentView::finishInit()
{
    auto me = std::static_pointer_cast<PWRGContentView>(shared_from_this());
    // Must come first: it sets m_layout, which the next line dereferences.
    setLayoutType(0);
    const PWRGContentViewLayout& record = *m_layout;
    m_placer = PWRGLayoutPlacer::placerForRect(bounds().inset(record.insets), me);

    m_ringView = PWRGRingView::create({0, 0, record.ringDiameter, record.ringDiameter});
    m_ringView->setOnColor(PWRGColor::pwrg_onColor());
    m_ringView->setOffColor(PWRGColor::pwrg_offColor());
    m_ringView->setRingWidth(record.ringWidth);

    m_chargeIcon = std::make_shared<ui::ImageView>(ui::Rect{0, 0, record.ringDiameter, record.ringDiameter});
    m_chargeIconImage = PWRGResources::image("ChargingBolt");
    m_fullCircleImage = PWRGResources::image("Charged");

    m_percentageLabel = ui::Label::create();
    m_chargeStatusLabel = ui::Label::create();
    m_chargeStatusLabel->setFont(PWRGGetFont(record.statusFont));
    m_chargeStatusLabel->setTextColor(PWRGColor::pwrg_labelTextColor());

    m_doneButton = ui::Button::create();
    m_doneButton->setFrame(record.doneRect);
    m_doneButton->setTitle(PWRGResources::text("DONE", "Done"), ui::ControlState::Normal);
    m_doneButton->titleLabel()->setFont(ui::Font::systemFont(record.doneTitleSize, ui::FontWeight::Medium));
    m_doneButton->setContentHorizontalAlignment(m_rightToLeft ? ui::ContentHorizontalAlignment::Right
                                                              : ui::ContentHorizontalAlignment::Left);
    m_doneButton->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Normal);
    m_doneButton->setTitleColor(ui::Color::white(1, 0.75), ui::ControlState::Highlighted);
    // The handlers capture the view weakly. A strong capture would form a cycle from view to
    // button to closure and back, and the view would not be freed.
    std::weak_ptr<PWRGContentView> weak = me;
    m_doneButton->addTarget(me, [weak](ui::Control&) {
        if (auto s = weak.lock())
            s->_doneAction();
    }, ui::ControlEvent::TouchUpInside);

    m_powerReserveSliderView = PWRGShutDownActionSliderView::create(m_placer->relativeRect(record.sliderRect));
    m_powerReserveSliderView->setDelegate(me);
    // The defaults go before the specific settings: they make the knob white, and the later call
    // replaces that with the on colour. In the reverse order the knob would stay white.
    configureSliderDefaults(*m_powerReserveSliderView);
    if (auto image = PWRGResources::image("NewEcoButton"))
        m_powerReserveSliderView->setKnobImage(image->imageWithRenderingMode(ui::ImageRenderingMode::AlwaysTemplate));
    m_powerReserveSliderView->setTrackText(PWRGResources::text("POWER_RESERVE_LABEL_TWO_LINE", "Power\nReserve"));
    m_powerReserveSliderView->setKnobEnabledColor(PWRGColor::pwrg_onColor());
    m_powerReserveSliderView->setTintColor(ui::Color::blackColor());
    m_powerReserveSliderView->setEnabledColor(PWRGColor::pwrg_onColor());
    m_powerReserveSliderView->setDisabledColor(ui::Color::whiteColor());
    m_powerReserveSliderView->trackLabel()->setTextColor(ui::Color::whiteColor());
    m_powerReserveSliderView->setEnabled(powerSliderEnabled());

    setBatteryState(0);

    // Runs for the first view only; if the preference domain cannot be had, the answer is false.
    fakeBatteryOnce().call([] {
        auto prefs = core::Preferences::forDomain(kFakeBatteryDomain);
        fakeBatteryEnabled() = prefs && prefs->boolValue(kFakeBatteryKey);
    });
    if (fakeBatteryEnabled()) {
        auto tap = ui::TapGestureRecognizer::create();
        tap->addTarget(me, [weak](ui::GestureRecognizer& recognizer) {
            if (auto s = weak.lock())
                s->_tappedBackground(recognizer);
        });
        addGestureRecognizer(tap);
    }

    m_localeObservation = core::NotificationCenter::defaultCenter()->addObserver(
        ui::CurrentLocaleDidChangeNotification, {}, {}, [weak](const core::Notification& n) {
            if (auto s = weak.lock())
                s->localizationChanged(n);
        });
}

// The token is null when finishInit has not run, so there may be nothing to remove.
PWRGContentView::~PWRGContentView()
{
    if (m_localeObservation)
        core::NotificationCenter::defaultCenter()->removeObserver(m_localeObservation);
}

// Call this only on a view owned by a shared_ptr, because the slider's delegate comes from
// shared_from_this.
void PWRGContentView::configureSliderDefaults(PWRGShutDownActionSliderView& slider)
{
    slider.setKnobWidth(zuic_deviceVariant() == 0 ? 37 : 40);
    slider.setKnobInsets({2, 2, 2, 2});
    slider.setStyle(1);
    slider.setTextStyle(1);
    auto& label = slider.trackLabel();
    label->setNumberOfLines(2);
    label->setTextAlignment(ui::TextAlignment::Natural);
    label->setFont(ui::Font::systemFont(13));
    slider.setBackgroundColor(PWRGColor::pwrg_onButtonPlatterColor());
    slider.setKnobEnabledColor(ui::Color::whiteColor());
    slider.setDelegate(std::static_pointer_cast<PWRGContentView>(shared_from_this()));
}

// ---- Layout ----------------------------------------------------------------------------------------------------

void PWRGContentView::setLayoutType(uint64_t layoutType)
{
    m_layoutType = layoutType;
    setLayout(&PWRGContentViewLayout::forType(layoutType, zuic_deviceVariant()));
}

// Records are compared by address and kept as a bare pointer, so the record must outlive its use
// here. Setting the same one again requests no layout.
void PWRGContentView::setLayout(const PWRGContentViewLayout* layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    setNeedsLayout();
}

void PWRGContentView::placeDoneTitle()
{
    // The title's first baseline at the record's height inside the button.
    m_doneButton->setTitleEdgeInsets({});
    // Laid out with the insets cleared so that the natural baseline is measured; otherwise the
    // previous shift would distort it. A target of 20 against a measured 14 gives a top inset of
    // 6.
    m_doneButton->layoutIfNeeded();
    double shift = m_layout->doneTitleFirstBaseline - m_doneButton->firstBaselineOffsetFromTop();
    m_doneButton->setTitleEdgeInsets({shift, 0, 0, 0});
    m_doneButton->layoutIfNeeded();
}

void PWRGContentView::layoutSubviews()
{
    ui::View::layoutSubviews();
    // Both are null until finishInit has set them, and a layout pass before that has nothing to
    // place.
    if (!m_layout || !m_ringView)
        return;
    const PWRGContentViewLayout& record = *m_layout;
    // Made anew on each pass, because the bounds or the record's insets may have changed since the
    // last one.
    m_placer = PWRGLayoutPlacer::placerForRect(bounds().inset(record.insets),
                                               std::static_pointer_cast<ui::View>(shared_from_this()));
    double width = m_placer->rect().width();
    if (!m_rightToLeft) {
        m_placer->placeViewAtCenter(m_ringView, record.ringCenter);
        m_placer->placeViewAtCenter(m_chargeIcon, record.ringCenter);
        m_placer->placeLabel(m_percentageLabel, record.percentageBaseline);
        m_placer->placeLabel(m_chargeStatusLabel, record.statusBaseline);
    } else {
        // Mirrors the centre across the placer's width: at width 150, x 40 becomes 110.
        ui::Point center{width - record.ringCenter.x, record.ringCenter.y};
        m_placer->placeViewAtCenter(m_ringView, center);
        m_placer->placeViewAtCenter(m_chargeIcon, center);
        const ui::Point& p = record.percentageBaseline;
        // A label's own width comes off too, so it must be sized before layout. At width 150, x 10
        // and a label 60 wide, the result is 80, which leaves 10 on the right.
        m_placer->placeLabel(m_percentageLabel, {width - p.x - m_percentageLabel->bounds().width(), p.y});
        const ui::Point& s = record.statusBaseline;
        // A baseline of exactly (0, 0) is passed on as it is; mirroring would turn it into some
        // other position.
        if (s.x == 0 && s.y == 0)
            m_placer->placeLabel(m_chargeStatusLabel, s);
        else
            m_placer->placeLabel(m_chargeStatusLabel, {width - s.x - m_chargeStatusLabel->bounds().width(), s.y});
    }
    m_placer->placeView(m_powerReserveSliderView, record.sliderRect);
    if (m_placer->placeView(m_doneButton, record.doneRect))
        placeDoneTitle();
}

// ---- Battery ---------------------------------------------------------------------------------------------------

bool PWRGContentView::powerSliderEnabled() const
{
    // Demo mode keeps the slider usable while charging or charged. The switch in setBatteryState
    // applies the same rule, so the two must change together.
    if (ui::Application::shared()->isStoreDemoMode())
        return true;
    return m_batteryState != 2 && m_batteryState != 3;
}

void PWRGContentView::setBatteryPercentage(float level)
{
    // Nothing in this class clears the flag, so after the first faking tap real levels are
    // ignored.
    if (m_percentageFaked)
        return;
    int64_t percentage = 100;
    if (m_batteryState != 3) {
        // Computed in the level's own precision, halves away from zero; not a number reads as not available.
        float scaled = level * 100.0f;
        // NaN is caught before the cast, since converting it to an integer is undefined. A level
        // of 0.784 gives 78, 1.2 is capped at 100 and -1 gives 0.
        percentage = std::isnan(scaled) || scaled <= 0 ? 0 : std::min<int64_t>(100, int64_t(std::round(scaled)));
    }
    if (percentage == m_intPercentage)
        return;
    m_intPercentage = percentage;
    _setBatteryPercentageText(percentage);
    m_ringView->setOnPercentage(percentage);
    // setBatteryState(3) calls back with 1.0, which finds 100 already stored and returns, so the
    // mutual calls end there.
    if (percentage == 100 && m_batteryState == 2)
        setBatteryState(3);
}

void PWRGContentView::_setBatteryPercentageText(int64_t percentage)
{
    const PWRGContentViewLayout& record = m_layout ? *m_layout : PWRGContentViewLayout::forType(0, zuic_deviceVariant());
    std::string text = m_percentageFormatter.stringFromNumber(percentage / 100.0);
    ui::TextAttributes attributes;
    attributes.font = PWRGGetFont(record.numberFont);
    attributes.foregroundColor = PWRGColor::pwrg_labelTextColor();
    ui::AttributedString attributed(text, attributes);
    // Only with Latin digits does the sign get its own font: in "78%" that is offset 2, length 1.
    // An empty symbol is ruled out first because find would match it at 0.
    if (m_percentageFormatter.locale().numberingSystem() == "latn") {
        std::string symbol = m_percentageFormatter.percentSymbol();
        size_t at = symbol.empty() ? std::string::npos : text.find(symbol);
        if (at != std::string::npos) {
            ui::TextAttributes sign;
            sign.font = PWRGGetFont(record.percentSignFont);
            sign.foregroundColor = PWRGColor::pwrg_labelTextColor();
            attributed.addAttributes(at, symbol.size(), sign);
        }
    }
    m_percentageLabel->setAttributedText(attributed);
    m_percentageLabel->invalidateIntrinsicContentSize();
    // Sized here because the right-to-left branch of layoutSubviews reads the label's width.
    m_percentageLabel->sizeToFit();
    setNeedsLayout();
}

void PWRGContentView::setBatteryState(int64_t state)
{
    // Done before the equality test, so repeated charging reports at full level compare as 3 and
    // change nothing.
    if (state == 2 && m_intPercentage == 100)
        state = 3;
    if (state == m_batteryState)
        return;
    m_batteryState = state;
    bool demo = ui::Application::shared()->isStoreDemoMode();
    std::string status;
    bool sliderEnabled = true;
    bool iconHidden = true;
    std::shared_ptr<ui::Image> icon;
    switch (state) {
    case 0:
    case 1:
        status = PWRGResources::text("REMAINING", "Battery Remaining");
        break;
    case 2:
        status = PWRGResources::text("CHARGING", "Charging");
        sliderEnabled = demo;
        iconHidden = false;
        icon = m_chargeIconImage;
        break;
    case 3:
        status = PWRGResources::text("CHARGED", "Charged");
        sliderEnabled = demo;
        iconHidden = false;
        icon = m_fullCircleImage;
        break;
    // An unlisted state keeps the initial values: empty status, slider enabled, icon hidden.
    default:
        break;
    }
    m_chargeStatusLabel->setText(status);
    m_chargeStatusLabel->sizeToFit();
    m_powerReserveSliderView->setEnabled(sliderEnabled);
    m_chargeIcon->setHidden(iconHidden);
    if (icon && m_chargeIcon->image() != icon)
        m_chargeIcon->setImage(icon);
    setNeedsLayout();
    // Brings a lower number up to 100 unless it is faked. m_batteryState is already 3, so the
    // level passed is not used and the state is not set again.
    if (m_batteryState == 3)
        setBatteryPercentage(1.0f);
}

void PWRGContentView::localizationChanged(const core::Notification&)
{
    // The formatter takes the new locale first, since the text is built from its digits and
    // symbol. The text is set directly because setBatteryPercentage returns early for an unchanged
    // number.
    m_percentageFormatter.setLocale(ui::Locale::current());
    _setBatteryPercentageText(m_intPercentage);
}

// ---- Actions ---------------------------------------------------------------------------------------------------

void PWRGContentView::actionSliderDidCompleteSlide(PWRGUIActionSlider& slider)
{
    // The locked pointer keeps the delegate alive through the call. If none takes the call, the
    // slider stays as the slide left it; otherwise it is reset after the delegate has been told.
    auto d = delegate();
    if (!d || !d->respondsToPowerReserveWasPressed())
        return;
    d->powerReserveWasPressed();
    slider.setKnobPosition(0);
    slider.openTrackAnimated(false);
}

void PWRGContentView::_doneAction()
{
    if (auto d = delegate(); d && d->respondsToDoneButtonPressed())
        d->doneButtonPressed();
}

// Reports the same event as a completed slide, but does not touch the slider.
void PWRGContentView::_powerReserveAction()
{
    if (auto d = delegate(); d && d->respondsToPowerReserveWasPressed())
        d->powerReserveWasPressed();
}

void PWRGContentView::_tappedBackground(ui::GestureRecognizer& recognizer)
{
    if (recognizer.state() != ui::GestureRecognizerState::Ended)
        return;
    m_percentageFaked = true;
    // The midpoint itself counts as the lowering half. Steps start from the last number and stop
    // at the ends, so 100 stays 100 and 0 stays 0.
    if (recognizer.locationInView(this).x > bounds().midX())
        m_intPercentage = std::min<int64_t>(100, m_intPercentage + 1);
    else
        m_intPercentage = std::max<int64_t>(0, m_intPercentage - 1);
    _createFakeBatteryPercentage(m_intPercentage);
}

// Writes to the views directly, since setBatteryPercentage refuses levels once the percentage is
// faked. m_batteryState is left alone: in state 3 a faked 99 shows "Charging" and the bolt, though
// the state is still 3.
void PWRGContentView::_createFakeBatteryPercentage(int64_t percentage)
{
    _setBatteryPercentageText(percentage);
    m_ringView->setOnPercentage(percentage);
    switch (m_batteryState) {
    case 0:
    case 1:
        m_chargeIcon->setHidden(true);
        m_chargeStatusLabel->setText(PWRGResources::text("REMAINING", "Battery Remaining"));
        break;
    case 2:
    case 3:
        m_chargeIcon->setHidden(false);
        if (percentage == 100) {
            m_chargeIcon->setImage(m_fullCircleImage);
            m_chargeStatusLabel->setText(PWRGResources::text("CHARGED", "Charged"));
        } else {
            m_chargeIcon->setImage(m_chargeIconImage);
            m_chargeStatusLabel->setText(PWRGResources::text("CHARGING", "Charging"));
        }
        break;
    default:
        break;
    }
    m_chargeStatusLabel->sizeToFit();
}
