// The status line, the status-text queue and the state setters of the glance's content view.
#include <Core/DispatchQueue.h>
#include <Core/Preferences.h>
#include <Hardware/DeviceAnswers.h>
#include <Merrow/MRLSWristDetection.h>
#include <Services/ProfileConnection.h>
#include <Services/SystemInfo.h>
#include <System/DistributedNotificationCenter.h>
#include <UI/TextLayout.h>
#include <UI/ViewAnimation.h>
#include <cmath>
#include <quicksettings/KPRFGlanceContentView.h>
#include <quicksettings/KPRFGlanceDrawing.h>
#include <quicksettings/KPRFResources.h>

namespace {
constexpr const char* kQuickdeckDomain = "com.tamber.Quickdeck";
constexpr const char* kShowBuildNumberKey = "KPRFShowBuildNumberInQuickdeck";
constexpr const char* kShowWaterLockKey = "KPRFShowWaterLockInQuickdeck";
constexpr const char* kShowBuildNumberNotification = "com.tamber.KeloSettings.showBuildNumber";

// Gives nullopt when the version dictionary is missing, when it has no such key, or when the value
// is not a string. Callers need a fallback for that.
std::optional<std::string> buildVersion()
{
    auto version = services::SystemInfo::shared()->versionDictionary();
    if (!version)
        return std::nullopt;
    if (auto build = version->find("ProductBuildVersion"); build && build->ifString())
        return *build->ifString();
    return std::nullopt;
}

// Synchronizes before reading so that a value just written by another process is picked up instead
// of a cached one.
bool quickdeckBool(const char* key)
{
    auto prefs = core::Preferences::forDomain(kQuickdeckDomain);
    prefs->synchronize();
    return prefs->boolValue(key);
}
}

// ---- State setters and getters ----------------------------------------------------------------------------------

void KPRFGlanceContentView::setAirplaneButtonState(bool on)
{
    m_airplaneButton->setOnOffState(on);
    // The ping button cannot be used while airplane mode is on, and it becomes usable again as
    // soon as airplane mode is switched off. Its own on or off state is not touched.
    m_pingButton->setEnabled(!on);
}

void KPRFGlanceContentView::setDndButtonState(bool on) { m_dndButton->setOnOffState(on); }
void KPRFGlanceContentView::setMuteButtonState(bool on) { m_muteButton->setOnOffState(on); }
void KPRFGlanceContentView::setTheaterModeButtonState(bool on) { m_theaterModeButton->setOnOffState(on); }
void KPRFGlanceContentView::setBeamoraButtonState(bool on) { m_beamoraButton->setOnOffState(on); }

void KPRFGlanceContentView::setPingButtonState(bool on)
{
    // The state has to be set before queueing, because _enqueueAnimationFor() reads it back from
    // the button to choose the text.
    m_pingButton->setOnOffState(on);
    if (on)
        _enqueueAnimationFor(m_pingButton);
}

bool KPRFGlanceContentView::airplaneButtonState() const { return m_airplaneButton->onOffState(); }
bool KPRFGlanceContentView::dndButtonState() const { return m_dndButton->onOffState(); }
bool KPRFGlanceContentView::muteButtonState() const { return m_muteButton->onOffState(); }
bool KPRFGlanceContentView::pingButtonState() const { return m_pingButton->onOffState(); }
bool KPRFGlanceContentView::theaterModeButtonState() const { return m_theaterModeButton->onOffState(); }

void KPRFGlanceContentView::animateBeamoraOnStateText() { _enqueueAnimationFor(m_beamoraButton); }
void KPRFGlanceContentView::animateTheaterModeOnStateText() { _enqueueAnimationFor(m_theaterModeButton); }

// ---- The status line ---------------------------------------------------------------------------------------------

void KPRFGlanceContentView::setConnectionStatus(uint64_t status, std::optional<core::Date> asOf)
{
    (void)asOf;
    m_connectionStatus = status;
    std::optional<std::string> text;
    // Status 0 gives the red disconnected text with the phone icon, 1 the green connected text
    // with the phone, and 2 the same text with the cloud. For 3 and above this block is skipped,
    // so text stays unset and the label ends up empty unless the build number is shown.
    if (status <= 2) {
        bool connected = status != 0;
        text = connected ? KPRFResources::text("CONNECTED", "Connected")
                         : KPRFResources::text("DISCONNECTED", "Disconnected");
        ui::Color color = connected ? ui::Color::systemGreenColor() : ui::Color::systemRedColor();
        m_connectionLabel->setFont(KPRFGlanceDrawing::statusFont());
        m_connectionLabel->setTextColor(color);
        auto image = status == 0 ? m_disconnectedPhone : status == 1 ? m_connectedPhone : m_connectedCloud;
        // Template rendering makes the icon take its colour from the tint set below, so the same
        // phone or cloud shape can follow the text colour.
        m_connectionIcon->setImage(image ? image->imageWithRenderingMode(ui::ImageRenderingMode::AlwaysTemplate)
                                         : nullptr);
        ui::Size size = image ? image->size() : ui::Size{};
        // The icon view is resized to the image because the images may differ in size; its
        // position is left to the layout pass requested at the end.
        m_connectionIcon->setBounds({0, 0, size.width, size.height});
        m_connectionIcon->setTintColor(color);
    }
    // This comes after the status block so that the build string wins over the status text while
    // the colour and icon still reflect the status. If no build string is available, the label is
    // emptied.
    if (m_shouldShowBuildNumber)
        text = buildVersion();
    m_connectionLabel->setText(text.value_or(""));
    // The size depends on both font and text, so it is fitted only after both are set, and a
    // layout pass then places the label and icon for the new width.
    m_connectionLabel->sizeToFit();
    setNeedsLayout();
}

// ---- The status-text queue ---------------------------------------------------------------------------------------

void KPRFGlanceContentView::_enqueueAnimationFor(const std::shared_ptr<KPRFGlanceOnOffButton>& button)
{
    bool state = button->onOffState();
    // A button has at most one entry here. A second change while it is waiting updates that entry
    // in place, so quick toggling does not pile up texts and the button keeps its position in the
    // queue.
    for (size_t i = 0; i < m_statusAnimationQueue.size(); ++i) {
        if (m_statusAnimationQueue[i]->button() != button)
            continue;
        m_statusAnimationQueue[i]->setNewState(state);
        if (i == 0) {
            // The entry on screen has changed, so its text is out of date and the run starts over
            // with the new one. An entry further back needs nothing while another text is showing,
            // since its new state is read when its turn comes.
            if (m_isStatusAnimating)
                _startAnimations(true);
            else
                _startAnimations(false);
        } else if (!m_isStatusAnimating) {
            _startAnimations(false);
        }
        return;
    }
    m_statusAnimationQueue.push_back(QueuedAnimation::initWithButton(button, state));
    // If a text is already showing, the new entry just waits: the completion of each fade-out
    // starts the next one.
    if (!m_isStatusAnimating)
        _startAnimations(false);
}

void KPRFGlanceContentView::_startAnimations(bool restart)
{
    std::shared_ptr<QueuedAnimation> entry;
    if (restart) {
        // Clears the fade in progress so that the new run does not compete with it for the label's
        // alpha. This path skips the even count check below, so the front entry is shown whatever
        // its count.
        m_statusAnimationLabel->layer()->removeAllAnimations();
        if (!m_statusAnimationQueue.empty())
            entry = m_statusAnimationQueue.front();
    } else {
        // An entry with an even change count is dropped without being shown. With counts 2, 1 and
        // 4 in the queue, the first is removed and the second is shown; the third is looked at
        // only when it reaches the front.
        while (!m_statusAnimationQueue.empty() && m_statusAnimationQueue.front()->changeCount() % 2 == 0)
            m_statusAnimationQueue.erase(m_statusAnimationQueue.begin());
        if (!m_statusAnimationQueue.empty())
            entry = m_statusAnimationQueue.front();
    }
    // Nothing is left to show, so stopAnimations() puts the connection label and icon back. This
    // is how a run of texts normally ends.
    if (!entry) {
        stopAnimations();
        return;
    }
    // The swap happens only for the first text of a run. Later texts and restarts reuse the label
    // already in place, and the connection line stays hidden until the queue is empty.
    if (!m_isStatusAnimating) {
        m_connectionLabel->removeFromSuperview();
        m_connectionIcon->removeFromSuperview();
        addSubview(m_statusAnimationLabel);
        setNeedsLayout();
        m_isStatusAnimating = true;
    }
    auto& label = *m_statusAnimationLabel;
    // Every text starts out invisible, including a restarted one whose label may be part way
    // through a fade, so the fade-in below always runs from 0.
    label.setAlpha(0);
    const auto& button = *entry->button();
    label.setText(entry->newState() ? button.onStateText() : button.offStateText());
    label.setAdjustsFontSizeToFitWidth(false);
    label.setAdjustsFontSizeToFitWidth(true);

    // The completions hold the view and the entry weakly, so a pending fade does not keep a
    // discarded glance alive. The label is captured strongly because the animation blocks use it
    // directly.
    std::weak_ptr<KPRFGlanceContentView> weak = std::static_pointer_cast<KPRFGlanceContentView>(shared_from_this());
    std::weak_ptr<QueuedAnimation> shown = entry;
    // Remembered so that the completion can tell whether the entry was changed after this run
    // began.
    int32_t count = entry->changeCount();
    auto labelView = m_statusAnimationLabel;
    // Each text takes about 2.1 seconds: 0.1 to appear and 2.0 to fade. The ease-in curve starts
    // slowly, so the text stays readable for the first part of the fade. Three queued texts hold
    // the line for a little over 6 seconds.
    ui::View::animate(0.1, 0, ui::ViewAnimationOption::CurveEaseOut, [labelView] { labelView->setAlpha(1); },
                      [weak, shown, count, labelView](bool finished) {
                          // An interrupted fade-in must not start a fade-out, or it would dim the
                          // text of the run that replaced it.
                          if (!finished)
                              return;
                          ui::View::animate(2.0, 0, ui::ViewAnimationOption::CurveEaseIn,
                                            [labelView] { labelView->setAlpha(0); },
                                            [weak, shown, count](bool) {
                                                auto self = weak.lock();
                                                auto entry = shown.lock();
                                                // The completion may arrive late, after a stop, a
                                                // restart or a change of the front entry. It
                                                // advances the queue only if the view is still
                                                // animating, the same entry is in front and its
                                                // change count is the one this run started with;
                                                // otherwise it would remove an entry that belongs to
                                                // a newer run.
                                                if (!self || !entry || !self->m_isStatusAnimating ||
                                                    self->m_statusAnimationQueue.empty() ||
                                                    self->m_statusAnimationQueue.front() != entry ||
                                                    entry->changeCount() != count)
                                                    return;
                                                // The finished entry is removed before the next
                                                // start; left in front, it could be picked and shown
                                                // again.
                                                self->m_statusAnimationQueue.erase(
                                                    self->m_statusAnimationQueue.begin());
                                                self->_startAnimations(false);
                                            });
                      });
}

void KPRFGlanceContentView::stopAnimations()
{
    // When no text is showing, the connection label and icon are already in place, so only the
    // queue needs clearing.
    if (m_isStatusAnimating) {
        m_statusAnimationLabel->layer()->removeAllAnimations();
        m_statusAnimationLabel->removeFromSuperview();
        addSubview(m_connectionLabel);
        addSubview(m_connectionIcon);
        setNeedsLayout();
        // Clearing the flag also makes any completion that arrives later return early.
        m_isStatusAnimating = false;
    }
    m_statusAnimationQueue = {};
}

// ---- The audio-route button --------------------------------------------------------------------------------------

void KPRFGlanceContentView::setBeamoraButtonTitle(const std::optional<std::string>& title)
{
    const auto& layout = KPRFCurrentGlanceLayout();
    const auto& regular = KPRFGlanceDrawing::routeTitleFont();
    const auto& small = KPRFGlanceDrawing::routeTitleSmallFont();
    auto& button = *m_beamoraButton;
    // Font, alignment and image are reset first because an earlier, longer title may have left the
    // small font, centred text and no glyph behind.
    button.titleLabel()->setFont(regular);
    button.titleLabel()->setTextAlignment(ui::TextAlignment::Left);
    button.setOnStateImage(KPRFGlanceDrawing::tintedGlyph(button.mask(), ui::Color::whiteColor()));
    // In this layout the button shows its glyph alone, so the title is cleared and no fitting is
    // needed.
    if (m_evenButtonNumber) {
        button.setTitle(std::string(), ui::ControlState::Normal);
        return;
    }
    double glyph = button.onStateImage() ? button.onStateImage()->size().width : 0;
    // The room left for the title is the button's width less both side insets, the glyph and the
    // gap before the title. With a width of 80, side insets of 6, a glyph of 20 and a gap of 4,
    // that is 80 - 12 - 20 - 4 = 44. The button must already have its width, since bounds are read
    // here.
    double available =
        button.bounds().width() - 2.0 * layout.routeContentSideInset - glyph - layout.routeTitleLeadingInset;
    auto measure = [&](const ui::Font& font) {
        return ui::TextLayout(title.value_or(""), font, ui::TextLayout::Options{}).size().width;
    };
    // Fitting goes in steps. With 44 available, a title measuring 40 keeps the regular font; one
    // measuring 50 gets the small font; if it still measures 46 there, the glyph is given up and
    // the text is centred. A missing title is measured as empty text and keeps the regular font.
    if (measure(*regular) > available) {
        button.titleLabel()->setFont(small);
        if (measure(*small) > available) {
            button.titleLabel()->setTextAlignment(ui::TextAlignment::Center);
            button.setOnStateImage(nullptr);
        }
    }
    button.setTitle(title, ui::ControlState::Normal);
}

void KPRFGlanceContentView::_updateBeamoraButtonImage()
{
    const auto& layout = KPRFCurrentGlanceLayout();
    // Refreshed first, because both the choice of image and the insets below depend on it, as does
    // the next setBeamoraButtonTitle() call.
    m_evenButtonNumber = _hasEvenButtonNumber();
    auto& button = *m_beamoraButton;
    // The mask has to be set before the tinted on-state image is made from it at the end, or that
    // image would show the previous glyph.
    button.setMask(KPRFResources::image(m_evenButtonNumber ? "Beamora" : "Beamora-small"));
    if (m_evenButtonNumber) {
        button.setContentEdgeInsets({});
    } else {
        // These are the same insets that setBeamoraButtonTitle() subtracts when it works out the
        // room for the title, so the two places must change together.
        button.setContentEdgeInsets({0, layout.routeContentSideInset, 0, layout.routeContentSideInset});
        button.setTitleEdgeInsets({0, layout.routeTitleLeadingInset, 0, 0});
        button.setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
        button.titleLabel()->setNumberOfLines(2);
    }
    button.setOnStateImage(KPRFGlanceDrawing::tintedGlyph(button.mask(), ui::Color::whiteColor()));
}

// ---- Battery -----------------------------------------------------------------------------------------------------

void KPRFGlanceContentView::setBatteryPercentage(float fraction)
{
    float scaled = std::roundf(fraction * 100);
    // NaN and negative values become 0 and values above 100 become 100, before the cast to an
    // integer, which would be undefined for NaN or a huge float. For example 0.456 is scaled to
    // 45.6 and rounded to 46, and 1.2 ends as 100.
    int64_t percent = std::isnan(scaled) || scaled < 0 ? 0 : scaled > 100 ? 100 : static_cast<int64_t>(scaled);
    if (percent == m_intPercentage)
        return;
    // Stored before setBatteryState() is called below. That call comes back here with 1.0, finds
    // 100 already stored and returns, which ends the mutual recursion.
    m_intPercentage = percent;
    _setBatteryPercentageText(percent);
    // Reaching 100 while in state 2 moves the battery on to state 3, which also turns the title
    // from green to the off glyph colour.
    if (percent == 100 && m_batteryState == 2)
        setBatteryState(3);
}

void KPRFGlanceContentView::_setBatteryPercentageText(int64_t percent)
{
    // The formatter is given a fraction, so 46 is passed as 0.46.
    m_batteryButton->setTitle(m_percentageFormatter.stringFromNumber(static_cast<double>(percent) / 100.0),
                              ui::ControlState::Normal);
}

float KPRFGlanceContentView::batteryPercentage() const
{
    return static_cast<float>(m_intPercentage) / 100.0f;
}

void KPRFGlanceContentView::setBatteryState(int64_t state)
{
    if (state == m_batteryState)
        return;
    // Stored before the percentage is forced below, so setBatteryPercentage() sees state 3 and
    // does not try to change the state again.
    m_batteryState = state;
    m_batteryButton->setTitleColor(state == 2 ? ui::Color::systemGreenColor() : KPRFGlanceDrawing::offGlyphColor(),
                                   ui::ControlState::Normal);
    m_batteryButton->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Highlighted);
    if (state == 3)
        setBatteryPercentage(1.0f);
}

// ---- Lock availability -------------------------------------------------------------------------------------------

void KPRFGlanceContentView::_updateLockButtonAvailability()
{
    auto prefs = core::Preferences::forDomain(kMRLDisableWristDetectionDomain);
    prefs->synchronize();
    bool wristDetectionDisabled = prefs->boolValue(kMRLDisableWristDetection);
    bool passcode = ProfileConnection::sharedConnection()->isPasscodeSet();
    // The lock button is offered only when wrist detection is disabled and a passcode is set;
    // either condition alone is not enough. buttonEnabled is not a member of this class, so the
    // result is not kept per view.
    buttonEnabled[KPRFGridLock] = wristDetectionDisabled && passcode;
}

void KPRFGlanceContentView::updateLockButtonState()
{
    // The old value is saved before the refresh overwrites it, so the glyph and layout work below
    // is done only on a real change.
    bool before = buttonEnabled[KPRFGridLock];
    _updateLockButtonAvailability();
    if (buttonEnabled[KPRFGridLock] == before)
        return;
    // Adding or removing the lock button changes the number of buttons in the grid, which decides
    // how the audio-route button looks; its image is therefore updated before the layout pass.
    _updateBeamoraButtonImage();
    setNeedsLayout();
}

// ---- Internal-install preferences --------------------------------------------------------------------------------

void KPRFGlanceContentView::_registerForBuildNumberPrefNotitification()
{
    // The second condition keeps a repeated call from adding a second observer and losing the
    // handle of the first.
    if (!m_internalInstall || m_buildNumberObservation)
        return;
    std::weak_ptr<KPRFGlanceContentView> weak = std::static_pointer_cast<KPRFGlanceContentView>(shared_from_this());
    m_buildNumberObservation = sys::DistributedNotificationCenter::shared()->addObserver(
        kShowBuildNumberNotification, std::nullopt, core::DispatchQueue::main(),
        [weak](const sys::DistributedNotification&) {
            if (auto self = weak.lock())
                self->_readBuildNumberPref();
        });
}

void KPRFGlanceContentView::_unregisterForBuildNumberPrefNotitification()
{
    if (!m_internalInstall || !m_buildNumberObservation)
        return;
    sys::DistributedNotificationCenter::shared()->removeObserver(m_buildNumberObservation);
    // Dropping the handle marks the view as unregistered, so it can register again later.
    m_buildNumberObservation.reset();
}

void KPRFGlanceContentView::_readBuildNumberPref()
{
    if (!m_internalInstall)
        return;
    m_shouldShowBuildNumber = quickdeckBool(kShowBuildNumberKey);
    // Applies the current status again so that the label switches between status text and build
    // number at once, without waiting for the next connection change.
    setConnectionStatus(m_connectionStatus, std::nullopt);
}

void KPRFGlanceContentView::_readWaterLockPref()
{
    if (!m_internalInstall)
        return;
    // Only stores the value; unlike the build number reader, it does not refresh anything on
    // screen.
    m_shouldShowWaterLock = quickdeckBool(kShowWaterLockKey);
}
