/*
 * Builds the scrolling quick settings page, places its buttons in two columns and turns touches
 * into calls on the button delegate. The factory runs construct() once, which picks the layout,
 * creates the buttons and stores them by grid index in m_buttons. Each layout pass then walks that
 * array together with the buttonEnabled flags, so a button takes a place when it is both built and
 * enabled. Presses go through one shared action, except for the ping button, which has its own
 * recognizers. A vertical pan recognizer drives the scrolling.
 */
#include <Hardware/DeviceAnswers.h>
#include <Services/VuroVirtualDisplaySession.h>
#include <UI/Control.h>
#include <UI/LongPressGestureRecognizer.h>
#include <UI/PanGestureRecognizer.h>
#include <UI/Screen.h>
#include <UI/TapGestureRecognizer.h>
#include <UI/Touch.h>
#include <Zestor/ZUICCrownInput.h>
#include <cmath>
#include <quicksettings/KPRFGlanceContentView.h>
#include <quicksettings/KPRFGlanceDrawing.h>
#include <quicksettings/KPRFResources.h>

namespace {
// The images a button shows, and its texts (key, default), by grid index.
struct ButtonLook {
    const char* glyph;
    // Null means that the off state reuses the main glyph in another tint.
    const char* offGlyph;
    // When false, no on-state image is set at all, as for the two lock buttons, which show a
    // highlighted image while pressed instead.
    bool onGlyph;
    bool disabledGlyph;
    std::optional<ui::Color> onPlatter;
    const char* onKey;
    const char* onDefault;
    const char* offKey;
    const char* offDefault;
};

// The default case returns an empty look, which makes makeButton skip images, platter and texts.
// The battery, audio route, Kolvu and screen recording buttons take that path and get their looks
// where they are built.
ButtonLook lookFor(size_t index)
{
    switch (index) {
    case KPRFGridAirplane:
        return {"Airplane", nullptr, true, false, ui::Color::systemOrangeColor(), "AIRPLANEMODE_ON",
                "Airplane Mode: On", "AIRPLANEMODE_OFF", "Airplane Mode: Off"};
    case KPRFGridLock:
        return {"Lock", nullptr, false, false, std::nullopt, nullptr, nullptr, nullptr, nullptr};
    case KPRFGridWaterLock:
        return {"WaterLock", nullptr, false, false, std::nullopt, nullptr, nullptr, nullptr, nullptr};
    case KPRFGridDnd:
        return {"Moon", nullptr, true, false, ui::Color::systemVioletColor(), "DND_ON", "Do Not Disturb: On",
                "DND_OFF", "Do Not Disturb: Off"};
    case KPRFGridMute:
        return {"Silence", "SilenceOff", true, false, ui::Color::systemPinkColor(), "MUTE_ON", "Silent Mode: On",
                "MUTE_OFF", "Silent Mode: Off"};
    case KPRFGridPing:
        return {"Ping", nullptr, true, true, ui::Color::systemBlueColor(), "PINGING_CALLIX", "Pinging Callix",
                nullptr, nullptr};
    case KPRFGridTheater:
        return {"Theater", nullptr, true, false, ui::Color::systemOrangeColor(), "THEATER_MODE_ON",
                "Theater Mode: On", "THEATER_MODE_OFF", "Theater Mode: Off"};
    default:
        return {nullptr, nullptr, false, false, std::nullopt, nullptr, nullptr, nullptr, nullptr};
    }
}

bool isCompact()
{
    // Compares addresses, not contents, so this holds only while the current layout is that very
    // object and not a copy of it.
    return &KPRFCurrentGlanceLayout() == &glanceLayoutCompact;
}
}

KPRFGlanceContentView::KPRFGlanceContentView(const ui::Rect& frame) : ui::ScrollView(frame) {}

KPRFGlanceContentView::~KPRFGlanceContentView()
{
    _unregisterForBuildNumberPrefNotitification();
}

// Create the view through here. construct() calls shared_from_this(), which needs an owning shared
// pointer and so cannot work inside the constructor.
std::shared_ptr<KPRFGlanceContentView> KPRFGlanceContentView::create(const ui::Rect& frame)
{
    auto view = std::make_shared<KPRFGlanceContentView>(frame);
    view->construct();
    return view;
}

// Creates a button at the current layout's size, with its look and press handler but no position
// and no parent view. The layout must already be chosen, and the view must be owned by a shared
// pointer.
std::shared_ptr<KPRFGlanceOnOffButton> KPRFGlanceContentView::makeButton(size_t gridIndex)
{
    const auto& layout = KPRFCurrentGlanceLayout();
    auto button = KPRFGlanceOnOffButton::create({0, 0, layout.buttonWidth, layout.buttonHeight});
    ButtonLook look = lookFor(gridIndex);
    if (look.glyph) {
        auto glyph = KPRFResources::image(look.glyph);
        // The mute button is the one with a separate off glyph: it shows "Silence" when on and
        // "SilenceOff" when off.
        auto offGlyph = look.offGlyph ? KPRFResources::image(look.offGlyph) : glyph;
        if (look.onGlyph)
            button->setOnStateImage(KPRFGlanceDrawing::tintedGlyph(glyph, ui::Color::whiteColor()));
        button->setOffStateImage(KPRFGlanceDrawing::tintedGlyph(offGlyph, KPRFGlanceDrawing::offGlyphColor()));
        if (look.disabledGlyph)
            button->setDisabledStateImage(KPRFGlanceDrawing::tintedGlyph(glyph, KPRFGlanceDrawing::disabledGlyphColor()));
    }
    if (look.onPlatter)
        button->setOnStatePlatterColor(*look.onPlatter);
    if (look.onKey)
        button->setOnStateText(KPRFResources::text(look.onKey, look.onDefault));
    if (look.offKey)
        button->setOffStateText(KPRFResources::text(look.offKey, look.offDefault));
    // The battery button shows a percentage and is no switch, so it is given no on or off state
    // here.
    if (gridIndex != KPRFGridBattery)
        button->setOnOffState(false);
    // Ping is left out because a tap recognizer and a long-press recognizer handle it, and the
    // shared press action has no branch for it.
    if (gridIndex != KPRFGridPing) {
        // The view owns the button and the button owns this handler, so a strong reference here
        // would form a cycle and neither would be freed.
        std::weak_ptr<KPRFGlanceContentView> weak = std::static_pointer_cast<KPRFGlanceContentView>(shared_from_this());
        button->addTarget(weak, [weak](ui::Control& sender) {
            if (auto self = weak.lock())
                self->_touchUpInsideAction(sender);
        }, ui::ControlEvent::TouchUpInside);
    }
    return button;
}

void KPRFGlanceContentView::construct()
{
    auto self = std::static_pointer_cast<KPRFGlanceContentView>(shared_from_this());
    std::weak_ptr<KPRFGlanceContentView> weak = self;

    // 1. The scroll view.
    setBackgroundColor(ui::Color::clearColor());
    // Content may draw outside the view's bounds.
    setClipsToBounds(false);
    setDelegate(weak);
    zuic_setCrownInputScrollDirection(*this, 2);
    m_scrollPan = ui::PanGestureRecognizer::create();
    m_scrollPan->setAllowedAxes(ui::PanAxes::Vertical);
    // Being the recognizer's delegate is what lets gestureRecognizerShouldBegin refuse a pan.
    m_scrollPan->setDelegate(weak);
    m_scrollPan->addTarget(weak, [weak](ui::GestureRecognizer& recognizer) {
        if (auto s = weak.lock())
            s->scrollPanned(recognizer);
    });
    addGestureRecognizer(m_scrollPan);

    // 2, 3. Formatter, layout, bundle.
    m_percentageFormatter.setNumberStyle(ui::NumberFormatterStyle::Percent);
    // This must come before the handle and the buttons are created, since they take their sizes
    // from the current layout.
    KPRFSetCurrentGlanceLayout(KPRFSelectedGlanceLayout());
    const auto& layout = KPRFCurrentGlanceLayout();

    // 4. Internal install.
    m_internalInstall = hw::QDGetBoolAnswer("tamber-internal-install", false);

    // 5. The handle.
    m_handle = ui::View::create({0, 0, layout.handleWidth, layout.handleHeight});
    m_handle->setBackgroundColor(KPRFGlanceDrawing::handleColor());
    // A radius of half the height turns the ends of the handle into half circles.
    m_handle->layer()->setCornerRadius(layout.handleHeight * 0.5);
    addSubview(m_handle);

    // 6. The connection label.
    m_connectionLabel = std::make_shared<ui::Label>();
    m_connectionLabel->setBackgroundColor(ui::Color::clearColor());
    m_connectionLabel->setNumberOfLines(1);
    m_connectionLabel->setAdjustsFontSizeToFitWidth(true);
    m_connectionLabel->setMinimumScaleFactor(0.5);
    addSubview(m_connectionLabel);

    // 7. The connection icons.
    m_connectedPhone = KPRFResources::image("Connected-Phone");
    m_connectedCloud = KPRFResources::image("Connected-Cloud");
    m_disconnectedPhone = KPRFResources::image("Disconnected-Phone");
    m_connectionIcon = std::make_shared<ui::ImageView>(std::shared_ptr<ui::Image>());
    addSubview(m_connectionIcon);

    // 8. The status animation label (shown by the status queue).
    m_statusAnimationLabel = std::make_shared<ui::Label>();
    // Unlike the connection label, this one is not added to the view here.
    m_statusAnimationLabel->setTextAlignment(ui::TextAlignment::Center);
    m_statusAnimationLabel->setTextColor(ui::Color::whiteColor());
    m_statusAnimationLabel->setFont(KPRFGlanceDrawing::statusFont());
    m_statusAnimationLabel->setAdjustsFontSizeToFitWidth(true);
    m_statusAnimationLabel->setMinimumScaleFactor(0.5);
    m_isStatusAnimating = false;
    m_statusAnimationQueue.clear();

    // 9. The buttons.
    m_airplaneButton = makeButton(KPRFGridAirplane);
    addSubview(m_airplaneButton);
    m_buttons[KPRFGridAirplane] = m_airplaneButton;

    m_lockButton = makeButton(KPRFGridLock);
    m_lockButton->setImage(KPRFGlanceDrawing::tintedGlyph(KPRFResources::image("Lock"), ui::Color::whiteColor()),
                           ui::ControlState::Highlighted);
    m_lockButton->setBackgroundImage(KPRFGlanceDrawing::highlightPlatter(ui::Color::systemBlueColor()),
                                     ui::ControlState::Highlighted);
    // The button is stored even when it is disabled, because a later layout pass can add it back
    // once its flag is on.
    m_buttons[KPRFGridLock] = m_lockButton;
    _updateLockButtonAvailability();
    if (buttonEnabled[KPRFGridLock])
        addSubview(m_lockButton);

    _readWaterLockPref();
    // Either the preference or the hardware answer is enough. Otherwise the pointer stays null, so
    // code that uses this button has to allow for that.
    if (m_shouldShowWaterLock || hw::QDGetBoolAnswer(hw::kQDWaterLockSupportQuestion, false)) {
        m_waterLockButton = makeButton(KPRFGridWaterLock);
        m_waterLockButton->setImage(
            KPRFGlanceDrawing::tintedGlyph(KPRFResources::image("WaterLock"), ui::Color::whiteColor()),
            ui::ControlState::Highlighted);
        m_waterLockButton->setBackgroundImage(
            KPRFGlanceDrawing::highlightPlatter(KPRFGlanceDrawing::waterLockHighlightColor()),
            ui::ControlState::Highlighted);
        addSubview(m_waterLockButton);
        m_buttons[KPRFGridWaterLock] = m_waterLockButton;
        // The flag goes on once the button exists. The flags can outlast a view, so the layout
        // checks the pointer as well.
        buttonEnabled[KPRFGridWaterLock] = true;
    }

    m_dndButton = makeButton(KPRFGridDnd);
    addSubview(m_dndButton);
    m_buttons[KPRFGridDnd] = m_dndButton;

    m_muteButton = makeButton(KPRFGridMute);
    addSubview(m_muteButton);
    m_buttons[KPRFGridMute] = m_muteButton;

    m_pingButton = makeButton(KPRFGridPing);
    m_pingTap = std::make_shared<ui::TapGestureRecognizer>();
    m_pingTap->addTarget(weak, [weak](ui::GestureRecognizer& r) {
        if (auto s = weak.lock())
            s->_tappedPingButton(r);
    });
    m_pingLongPress = std::make_shared<ui::LongPressGestureRecognizer>();
    m_pingLongPress->addTarget(weak, [weak](ui::GestureRecognizer& r) {
        if (auto s = weak.lock())
            s->_longPressedPingButton(r);
    });
    // Both recognizers sit on the button itself, and each reports a different delegate call.
    m_pingButton->addGestureRecognizer(m_pingTap);
    m_pingButton->addGestureRecognizer(m_pingLongPress);
    addSubview(m_pingButton);
    m_buttons[KPRFGridPing] = m_pingButton;

    m_theaterModeButton = makeButton(KPRFGridTheater);
    addSubview(m_theaterModeButton);
    m_buttons[KPRFGridTheater] = m_theaterModeButton;

    m_batteryButton = makeButton(KPRFGridBattery);
    m_batteryButton->titleLabel()->setFont(KPRFGlanceDrawing::batteryTitleFont());
    m_batteryButton->setTitleEdgeInsets({layout.batteryTitleTopInset, 0, 0, 0});
    m_batteryButton->setBackgroundImage(KPRFGlanceDrawing::highlightPlatter(ui::Color::systemGreenColor()),
                                        ui::ControlState::Highlighted);
    m_batteryButton->setTitleColor(KPRFGlanceDrawing::offGlyphColor(), ui::ControlState::Normal);
    m_batteryButton->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Highlighted);
    addSubview(m_batteryButton);
    m_buttons[KPRFGridBattery] = m_batteryButton;
    _setBatteryPercentageText(0);

    // The prefix picks the artwork for the layout size, for example "compact_kolvu" or
    // "regular_kolvu".
    const std::string size = isCompact() ? "compact_" : "regular_";
    if (m_internalInstall) {
        m_kolvuButton = makeButton(KPRFGridKolvu);
        auto glyph = KPRFResources::image(size + "kolvu");
        m_kolvuButton->setOnStateImage(KPRFGlanceDrawing::tintedGlyph(glyph, ui::Color::blackColor()));
        m_kolvuButton->setOffStateImage(KPRFGlanceDrawing::tintedGlyph(glyph, KPRFGlanceDrawing::offGlyphColor()));
        m_kolvuButton->setDisabledStateImage(KPRFGlanceDrawing::tintedGlyph(glyph, ui::Color::blackColor()));
        m_kolvuButton->setOnStatePlatterColor(ui::Color::systemGreenColor());
        m_kolvuButton->setOnStateText(KPRFResources::text("KOLVU_ON", "Kolvu"));
        // The untinted glyph serves as the mask, while the state images are tinted copies of it.
        m_kolvuButton->setMask(glyph);
        buttonEnabled[KPRFGridKolvu] = true;
        addSubview(m_kolvuButton);
        m_buttons[KPRFGridKolvu] = m_kolvuButton;
    }
    // Recording needs both an internal install and an encoder that reports support for the format;
    // with one missing, the button is never built.
    if (m_internalInstall && VuroEncoderSupportsH264At1080p60()) {
        m_screenRecordingButton = makeButton(KPRFGridScreenRecording);
        auto glyph = KPRFResources::image(size + "record");
        m_screenRecordingButton->setOnStateImage(KPRFGlanceDrawing::tintedGlyph(glyph, ui::Color::blackColor()));
        m_screenRecordingButton->setOffStateImage(
            KPRFGlanceDrawing::tintedGlyph(glyph, KPRFGlanceDrawing::offGlyphColor()));
        m_screenRecordingButton->setDisabledStateImage(KPRFGlanceDrawing::tintedGlyph(glyph, ui::Color::blackColor()));
        m_screenRecordingButton->setOnStatePlatterColor(ui::Color::systemRedColor());
        m_screenRecordingButton->setOnStateText(KPRFResources::text("SCREEN_RECORDING", "Screen Recording"));
        m_screenRecordingButton->setMask(glyph);
        buttonEnabled[KPRFGridScreenRecording] = true;
        addSubview(m_screenRecordingButton);
        m_buttons[KPRFGridScreenRecording] = m_screenRecordingButton;
    }

    // This must follow the buttons that come earlier in the grid, because it counts them to choose
    // between the narrow and the wide form. The Kolvu and recording buttons come later in the grid
    // and do not affect that count.
    buildBeamoraButton();

    // 10. The build-number preference.
    _registerForBuildNumberPrefNotitification();
    _readBuildNumberPref();
}

// Builds the audio route button in one of two forms. With an even count it is an ordinary grid
// button with the full glyph. With an odd count it will fill a whole row, so it gets the small
// glyph as its mask and on image, and room for a title beside it.
void KPRFGlanceContentView::buildBeamoraButton()
{
    const auto& layout = KPRFCurrentGlanceLayout();
    m_evenButtonNumber = _hasEvenButtonNumber();
    m_beamoraButton = makeButton(KPRFGridBeamora);
    auto glyph = KPRFResources::image("Beamora");
    auto mask = m_evenButtonNumber ? glyph : KPRFResources::image("Beamora-small");
    m_beamoraButton->setOffStateImage(KPRFGlanceDrawing::tintedGlyph(glyph, KPRFGlanceDrawing::offGlyphColor()));
    m_beamoraButton->setDisabledStateImage(KPRFGlanceDrawing::tintedGlyph(glyph, ui::Color::blackColor()));
    m_beamoraButton->setMask(mask);
    m_beamoraButton->setOnStateImage(KPRFGlanceDrawing::tintedGlyph(mask, ui::Color::whiteColor()));
    m_beamoraButton->setOnStatePlatterColor(ui::Color::systemBlueColor());
    m_beamoraButton->setOnStateText(KPRFResources::text("BEAMORA_ON", "Beamora"));
    m_beamoraButton->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Normal);
    m_beamoraButton->titleLabel()->setFont(KPRFGlanceDrawing::routeTitleFont());
    // In the wide form the content starts at the left edge, and the title may wrap to two lines so
    // that a long route name has more room.
    if (!m_evenButtonNumber) {
        m_beamoraButton->setContentEdgeInsets({0, layout.routeContentSideInset, 0, layout.routeContentSideInset});
        m_beamoraButton->setTitleEdgeInsets({0, layout.routeTitleLeadingInset, 0, 0});
        m_beamoraButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
        m_beamoraButton->titleLabel()->setNumberOfLines(2);
    }
    addSubview(m_beamoraButton);
    m_buttons[KPRFGridBeamora] = m_beamoraButton;
}

// Counts the enabled buttons up to and including the audio route button. That one is counted
// before it exists, because buildBeamoraButton calls this first. With six others enabled and
// built, the count is 7, the answer is false and the wide form is chosen.
bool KPRFGlanceContentView::_hasEvenButtonNumber() const
{
    size_t count = 0;
    for (size_t i = 0; i <= KPRFGridBeamora; ++i)
        if (buttonEnabled[i] && (m_buttons[i] || i == KPRFGridBeamora))
            ++count;
    return count % 2 == 0;
}

// Returns the font's descender with its sign flipped and rounded to whole device pixels. At scale
// 2, a descender of -4.3 becomes -8.6, rounds to -9 and gives 4.5. A label without a font gives
// zero.
double KPRFGlanceContentView::placedDescender(const ui::Label& label) const
{
    double scale = ui::Screen::mainScreen()->scale();
    double descender = label.font() ? label.font()->descender() : 0;
    return -std::round(descender * scale) / scale;
}

// Puts button index at place k, counting from the left and then down. Place 3 is column 1 (3 % 2)
// of row 1 (3 / 2 rounded down). Only the centre is set, so the button keeps its size. The caller
// must have checked that the button exists.
void KPRFGlanceContentView::placeGridButton(size_t index, size_t k)
{
    const auto& layout = KPRFCurrentGlanceLayout();
    double x = layout.gridSideInset + layout.buttonWidth / 2.0 +
               (layout.buttonWidth + layout.columnSpacing) * static_cast<double>(k % 2);
    double y = layout.gridTop + layout.buttonHeight / 2.0 +
               (layout.buttonHeight + layout.rowSpacing) * std::floor(static_cast<double>(k) / 2);
    m_buttons[index]->setCenter({x, y});
}

// Recomputes the positions from the current flags, the icon and the width, so it can run again
// after any of them changes. The order matters in the grid part: k carries the next free place
// from the main buttons through the audio route button to the last two, and finally gives the
// content height.
void KPRFGlanceContentView::layoutSubviews()
{
    ui::ScrollView::layoutSubviews();
    const auto& layout = KPRFCurrentGlanceLayout();
    const double width = bounds().width();
    const bool rtl = false;   // layouts run left to right in this toolkit

    // 1, 2. The handle and the connection icon.
    m_handle->setCenter({width / 2, layout.handleHeight / 2.0});
    ui::Size icon = m_connectionIcon->bounds().size;
    // Status 2 takes the cloud icon's offset and any other status the phone's, since the two
    // pictures sit differently against the text line.
    double offset = m_connectionStatus == 2 ? layout.cloudIconBaselineOffset : layout.phoneIconBaselineOffset;
    double iconX = rtl ? layout.statusIconSideInset : width - layout.statusIconSideInset - icon.width;
    m_connectionIcon->setFrame({iconX, offset + layout.statusBaseline - icon.height, icon.width, icon.height});

    // 3, 4. The status text, or the connection label.
    if (m_isStatusAnimating) {
        auto& label = *m_statusAnimationLabel;
        // The text is measured only while the label has no size. The measured height is kept and
        // the width is stretched to the space between the side insets. New text is measured again
        // only if the size was cleared first.
        if (label.bounds().size.width <= 0 || label.bounds().size.height <= 0) {
            label.sizeToFit();
            label.setBounds({0, 0, width - 2.0 * layout.statusTextSideInset, label.bounds().height()});
        }
        double d = placedDescender(label);
        label.setCenter({layout.statusTextSideInset + label.bounds().width() / 2,
                         layout.statusBaseline - label.bounds().height() / 2 - d});
    } else {
        auto& label = *m_connectionLabel;
        // The icon's width is taken off so that the text stops before it; longer text shrinks,
        // down to half size.
        label.setBounds({0, 0, width - icon.width, label.bounds().height()});
        double d = placedDescender(label);
        double x = rtl ? width - (width - icon.width) / 2 : (width - icon.width) / 2;
        label.setCenter({x, layout.statusBaseline - label.bounds().height() / 2 - d});
    }

    // 5. The lock button comes and goes.
    m_lockButton->removeFromSuperview();
    // The button was just taken out, so a disabled one stays away and an enabled one returns, in
    // front of the other subviews.
    if (buttonEnabled[KPRFGridLock])
        addSubview(m_lockButton);

    // 6. The grid. Only buttons this view built take a place: an entry left on by an earlier view in the
    // process whose button does not exist here would leave an empty slot.
    size_t k = 0;
    // Here i names the button and k the place it gets. If index 1 is disabled, index 2 moves up to
    // place 1, so no gap is left.
    for (size_t i = 0; i <= KPRFGridBeamora; ++i) {
        if (!buttonEnabled[i] || !m_buttons[i])
            continue;
        placeGridButton(i, k);
        ++k;
    }
    // 7. With an odd count the audio-route button, left alone in column 0 of the last row, spans the row.
    m_evenButtonNumber = k % 2 == 0;
    // The parity is worked out afresh from the buttons actually placed, because the lock button's
    // availability can change after construction.
    if (m_evenButtonNumber) {
        m_beamoraButton->setBounds({0, 0, layout.buttonWidth, m_beamoraButton->bounds().height()});
    } else {
        // The loop has already placed this button in a single column; the wider bounds and new
        // centre replace that. Say seven buttons were placed: this one got place 6, which is row
        // 3, and k is now 7. Half of 7 rounded down is also 3, so it stays in the same row.
        m_beamoraButton->setBounds({0, 0, width - 2.0 * layout.gridSideInset, m_beamoraButton->bounds().height()});
        m_beamoraButton->setCenter({width / 2, layout.gridTop + layout.buttonHeight / 2.0 +
                                                   (layout.buttonHeight + layout.rowSpacing) *
                                                       std::floor(static_cast<double>(k) / 2)});
        // The wide button uses up both columns, so the second place of its row is skipped. In the
        // example k becomes 8 and the next button starts row 4 instead of landing on top of this
        // one.
        ++k;
    }
    // 8. Trace and screen recording continue the grid.
    for (size_t i = KPRFGridKolvu; i < KPRFGridButtonCount; ++i) {
        if (!buttonEnabled[i] || !m_buttons[i])
            continue;
        placeGridButton(i, k);
        // At the end k is the number of places used, and the content height rounds it up to whole
        // rows: 9 places need (9 + 1) / 2 = 5 rows, and 8 places need 4.
        ++k;
    }
    // 9. The content size.
    setContentSize({width, layout.gridTop + (layout.buttonHeight + layout.rowSpacing) *
                                                std::floor(static_cast<double>(k + 1) / 2)});
}

// Shared path for the buttons that switch at once. The new state is the opposite of the shown one,
// and it appears before the delegate hears of it. Without a delegate the button still flips and
// its animation is still queued. The member pointer selects which delegate call carries the state.
void KPRFGlanceContentView::dispatchToggle(const std::shared_ptr<KPRFGlanceOnOffButton>& button,
                                           void (KPRFGlanceButtonDelegateProtocol::*report)(bool))
{
    bool state = !button->onOffState();
    button->setOnOffState(state);
    _enqueueAnimationFor(button);
    if (auto delegate = buttonDelegate())
        ((*delegate).*report)(state);
}

// Finds the pressed button by comparing addresses. Three kinds of press follow: toggles go through
// dispatchToggle, the two lock buttons are put back to off and reported, and the others are
// reported without changing their look.
void KPRFGlanceContentView::_touchUpInsideAction(ui::Control& sender)
{
    // The null test matters because the water lock, Kolvu and recording buttons may not have been
    // built.
    auto is = [&](const std::shared_ptr<KPRFGlanceOnOffButton>& b) { return b && b.get() == &sender; };
    auto delegate = buttonDelegate();
    if (is(m_airplaneButton)) {
        dispatchToggle(m_airplaneButton, &KPRFGlanceButtonDelegateProtocol::airplaneButtonChanged);
    } else if (is(m_dndButton)) {
        dispatchToggle(m_dndButton, &KPRFGlanceButtonDelegateProtocol::dndButtonChanged);
    } else if (is(m_muteButton)) {
        dispatchToggle(m_muteButton, &KPRFGlanceButtonDelegateProtocol::muteButtonChanged);
    } else if (is(m_beamoraButton)) {
        if (delegate)
            delegate->beamoraButtonWasPressed();
    } else if (is(m_batteryButton)) {
        if (delegate)
            delegate->batteryButtonWasPressed();
    } else if (is(m_lockButton)) {
        // Locking is a one-time action and not a state to show, so the button never stays on.
        m_lockButton->setOnOffState(false);
        if (delegate)
            delegate->lockButtonWasPressed();
    } else if (is(m_waterLockButton)) {
        m_waterLockButton->setOnOffState(false);
        if (delegate)
            delegate->waterLockButtonWasPressed();
    } else if (is(m_kolvuButton)) {
        dispatchToggle(m_kolvuButton, &KPRFGlanceButtonDelegateProtocol::kolvuButtonChanged);
    } else if (is(m_screenRecordingButton)) {
        dispatchToggle(m_screenRecordingButton, &KPRFGlanceButtonDelegateProtocol::screenRecordingButtonChanged);
    } else if (is(m_theaterModeButton)) {
        // The button does not flip here; whoever handles the press has to set the new state.
        if (delegate)
            delegate->theaterModeButtonWasPressed();
    }
}

// Reports a finished tap and ignores the recognizer's other states.
void KPRFGlanceContentView::_tappedPingButton(ui::GestureRecognizer& recognizer)
{
    if (recognizer.state() != ui::GestureRecognizerState::Recognized)
        return;
    if (auto delegate = buttonDelegate())
        delegate->pingMyCompanionWasPressed();
}

void KPRFGlanceContentView::_longPressedPingButton(ui::GestureRecognizer& recognizer)
{
    // Began comes once, while the finger is still down. Acting on the later states too would
    // report one press several times.
    if (recognizer.state() != ui::GestureRecognizerState::Began)
        return;
    if (auto delegate = buttonDelegate())
        delegate->pingMyCompanionWasLongPressed();
}

// True lets scrolling take a touch away from the view. The page is mostly buttons, so a drag has
// to be able to start on one; any other control gives false and keeps its touch.
bool KPRFGlanceContentView::touchesShouldCancelInContentView(ui::View* view) const
{
    if (dynamic_cast<ui::Button*>(view))
        return true;
    // The scroll view's own answer: controls keep their touches, other views give them up.
    return dynamic_cast<ui::Control*>(view) == nullptr;
}

// Finds the view under the first tracked touch and lets the other overload decide. Without a
// touch, or without a view for it, null is passed on, which does not block the pan.
bool KPRFGlanceContentView::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer)
{
    ui::View* touched = nullptr;
    if (!recognizer.trackedTouches().empty())
        if (auto view = recognizer.trackedTouches().front()->view())
            touched = view.get();
    return gestureRecognizerShouldBegin(recognizer, touched);
}

bool KPRFGlanceContentView::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer, ui::View* touchedView)
{
    // Only the scroll pan is restricted, so other recognizers that ask this view may begin.
    if (&recognizer != m_scrollPan.get())
        return true;
    // At the top there is nothing to scroll back to: a downward drag is left to whoever shows the glance (it
    // hides the glance).
    if (contentOffset().y <= 0 && m_scrollPan->translationInView(this).y > 0)
        return false;
    // With no known view, or a touch on the page's own background, there is no control to protect
    // and the pan may start.
    if (!touchedView || touchedView == this)
        return true;
    // A touch on a button's own parts (its title, glyph or platter) belongs to the button.
    for (ui::View* v = touchedView; v && v != this; v = v->superviewPointer())
        if (dynamic_cast<ui::Control*>(v))
            return touchesShouldCancelInContentView(v);
    // Reached when no control lies between the touched view and the page, as with a plain label,
    // so the answer is true and the pan may begin.
    return touchesShouldCancelInContentView(touchedView);
}

// Turns the pan's states into the scroll view's begin, drag and end calls. The cast relies on this
// handler being attached to the pan recognizer alone.
void KPRFGlanceContentView::scrollPanned(ui::GestureRecognizer& recognizer)
{
    auto& pan = static_cast<ui::PanGestureRecognizer&>(recognizer);
    switch (pan.state()) {
    case ui::GestureRecognizerState::Began:
        beginDragging();
        // The finger has usually moved before the pan is recognized, so that first movement is
        // applied at once instead of waiting for the next change.
        dragTo(pan.translationInView(nullptr));
        break;
    case ui::GestureRecognizerState::Changed:
        dragTo(pan.translationInView(nullptr));
        break;
    case ui::GestureRecognizerState::Ended:
    case ui::GestureRecognizerState::Cancelled:
        // A cancelled pan ends like a finished one; otherwise a drag that had begun would never be
        // closed. The velocity goes along so that the end of the drag can take the finger's speed
        // into account.
        endDragging(pan.velocityInView(nullptr));
        break;
    default:
        break;
    }
}
