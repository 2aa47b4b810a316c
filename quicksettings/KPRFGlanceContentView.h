// quicksettings/KPRFGlanceContentView.h
#pragma once
#include <Core/Date.h>
#include <System/DistributedNotificationCenter.h>
#include <UI/GestureRecognizer.h>
#include <UI/ImageView.h>
#include <UI/Label.h>
#include <UI/NumberFormatter.h>
#include <UI/ScrollView.h>
#include <array>
#include <memory>
#include <optional>
#include <quicksettings/KPRFGlanceButtonDelegateProtocol.h>
#include <quicksettings/KPRFGlanceLayout.h>
#include <quicksettings/KPRFGlanceOnOffButton.h>
#include <quicksettings/QueuedAnimation.h>
#include <vector>

namespace ui {
// These classes appear below only inside shared_ptr members, so their names are enough here and
// the recognizer headers are not needed by includers.
class PanGestureRecognizer;
class TapGestureRecognizer;
class LongPressGestureRecognizer;
}

// The quick-settings glance's content: a grab handle, the status line (connection icon and text, or for a
// moment the text of a setting that just changed) and a two-column grid of up to eleven on/off buttons. It
// scrolls vertically, with drags (a drag that starts on a button scrolls and cancels the button's touch) and
// with the crown. Main thread only.
//
//   auto view = KPRFGlanceContentView::create(screenBounds);
//   view->setButtonDelegate(controller);
//   view->setAirplaneButtonState(true);   // look only; taps report to the delegate
class KPRFGlanceContentView : public ui::ScrollView,
                              public ui::ScrollViewDelegate,
                              public ui::GestureRecognizerDelegate {
public:
    static std::shared_ptr<KPRFGlanceContentView> create(const ui::Rect& frame);   // initWithFrame:
    // Several methods call shared_from_this(), among them the ones that run the status text and
    // register the preference observer. The view therefore has to be owned by a shared_ptr before
    // they are called, and a bare stack object will not do.
    explicit KPRFGlanceContentView(const ui::Rect& frame);
    ~KPRFGlanceContentView() override;

    void layoutSubviews() override;
    bool _hasEvenButtonNumber() const;
    void _touchUpInsideAction(ui::Control& sender);
    void _tappedPingButton(ui::GestureRecognizer& recognizer);
    void _longPressedPingButton(ui::GestureRecognizer& recognizer);
    bool touchesShouldCancelInContentView(ui::View* view) const;

    // Returns null once the delegate has been destroyed or when none was set, so check the result
    // before calling through it.
    std::shared_ptr<KPRFGlanceButtonDelegateProtocol> buttonDelegate() const { return m_buttonDelegate.lock(); }
    void setButtonDelegate(std::weak_ptr<KPRFGlanceButtonDelegateProtocol> d) { m_buttonDelegate = std::move(d); }

    // State setters and getters the glance controller calls.
    void setAirplaneButtonState(bool on);
    void setDndButtonState(bool on);
    void setMuteButtonState(bool on);
    void setTheaterModeButtonState(bool on);
    void setBeamoraButtonState(bool on);
    // Besides the look, switching this one on also queues the button's on text for the status
    // line; switching it off queues nothing.
    void setPingButtonState(bool on);
    bool airplaneButtonState() const;
    bool dndButtonState() const;
    bool muteButtonState() const;
    bool pingButtonState() const;
    bool theaterModeButtonState() const;
    void setBeamoraButtonTitle(const std::optional<std::string>& title);
    // Queues the text for whatever state the button holds at the time of the call, so set the
    // state first and animate afterwards. In spite of the name, a button that is off shows its off
    // text.
    void animateBeamoraOnStateText();
    void animateTheaterModeOnStateText();
    // Accepts 0, 1 and 2 as known statuses; a larger value clears the status text and leaves the
    // icon, colour and font as they were. asOf is ignored.
    void setConnectionStatus(uint64_t status, std::optional<core::Date> asOf);
    void stopAnimations();
    // Takes a fraction, not a percentage: 0.5 means 50 percent. Values outside 0 to 1 are clamped.
    void setBatteryPercentage(float fraction);
    // Returns the stored whole percent divided by 100, so after setting 0.456 it gives 0.46.
    float batteryPercentage() const;
    void setBatteryState(int64_t state);
    int64_t batteryState() const { return m_batteryState; }
    void updateLockButtonState();

    // Used inside the view.
    void _enqueueAnimationFor(const std::shared_ptr<KPRFGlanceOnOffButton>& button);
    // With restart true the entry at the front of the queue is shown again from the beginning;
    // with false the front entries with an even change count are dropped first and the next
    // remaining one is shown.
    void _startAnimations(bool restart);
    void _setBatteryPercentageText(int64_t percent);
    void _updateLockButtonAvailability();
    void _updateBeamoraButtonImage();
    void _registerForBuildNumberPrefNotitification();
    void _unregisterForBuildNumberPrefNotitification();
    void _readBuildNumberPref();
    void _readWaterLockPref();

    // The gesture that scrolls the glance: it may begin only over views whose touches it may cancel.
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer, ui::View* touchedView);

    // What tests and the shell look at.
    const std::array<std::shared_ptr<KPRFGlanceOnOffButton>, KPRFGridButtonCount>& buttons() const { return m_buttons; }
    // The index is not range checked and must be below KPRFGridButtonCount.
    std::shared_ptr<KPRFGlanceOnOffButton> buttonAt(size_t gridIndex) const { return m_buttons[gridIndex]; }
    const std::shared_ptr<KPRFGlanceOnOffButton>& airplaneButton() const { return m_airplaneButton; }
    const std::shared_ptr<KPRFGlanceOnOffButton>& dndButton() const { return m_dndButton; }
    const std::shared_ptr<KPRFGlanceOnOffButton>& muteButton() const { return m_muteButton; }
    const std::shared_ptr<KPRFGlanceOnOffButton>& pingButton() const { return m_pingButton; }
    const std::shared_ptr<KPRFGlanceOnOffButton>& theaterModeButton() const { return m_theaterModeButton; }
    const std::shared_ptr<KPRFGlanceOnOffButton>& beamoraButton() const { return m_beamoraButton; }
    const std::shared_ptr<KPRFGlanceOnOffButton>& lockButton() const { return m_lockButton; }
    const std::shared_ptr<KPRFGlanceOnOffButton>& batteryButton() const { return m_batteryButton; }
    const std::shared_ptr<KPRFGlanceOnOffButton>& waterLockButton() const { return m_waterLockButton; }
    const std::shared_ptr<KPRFGlanceOnOffButton>& kolvuButton() const { return m_kolvuButton; }
    const std::shared_ptr<KPRFGlanceOnOffButton>& screenRecordingButton() const { return m_screenRecordingButton; }
    const std::shared_ptr<ui::Label>& connectionLabel() const { return m_connectionLabel; }
    const std::shared_ptr<ui::ImageView>& connectionIcon() const { return m_connectionIcon; }
    const std::shared_ptr<ui::Label>& statusAnimationLabel() const { return m_statusAnimationLabel; }
    const std::shared_ptr<ui::View>& handle() const { return m_handle; }
    // While this is true, the connection label and icon are out of the view tree and the status
    // animation label stands in for them.
    bool isStatusAnimating() const { return m_isStatusAnimating; }
    // While a text is showing, its entry stays at the front and is removed only when its fade-out
    // completes, so the queue includes the text on screen.
    const std::vector<std::shared_ptr<QueuedAnimation>>& statusAnimationQueue() const { return m_statusAnimationQueue; }
    uint64_t connectionStatus() const { return m_connectionStatus; }
    bool evenButtonNumber() const { return m_evenButtonNumber; }

private:
    void construct();
    std::shared_ptr<KPRFGlanceOnOffButton> makeButton(size_t gridIndex);
    void buildBeamoraButton();
    void placeGridButton(size_t index, size_t k);
    double placedDescender(const ui::Label& label) const;
    // The member pointer picks which delegate method is told of the new state, so one routine can
    // serve buttons that report to different methods.
    void dispatchToggle(const std::shared_ptr<KPRFGlanceOnOffButton>& button,
                        void (KPRFGlanceButtonDelegateProtocol::*report)(bool));
    void scrollPanned(ui::GestureRecognizer& recognizer);

    std::shared_ptr<ui::View> m_handle;
    std::shared_ptr<ui::Label> m_connectionLabel;
    // Status 1 uses this image, status 2 the cloud and status 0 the disconnected phone. A null
    // image gives an empty icon of zero size.
    std::shared_ptr<ui::Image> m_connectedPhone;
    std::shared_ptr<ui::Image> m_connectedCloud;
    std::shared_ptr<ui::Image> m_disconnectedPhone;
    std::shared_ptr<ui::ImageView> m_connectionIcon;
    std::array<std::shared_ptr<KPRFGlanceOnOffButton>, KPRFGridButtonCount> m_buttons;
    std::shared_ptr<KPRFGlanceOnOffButton> m_airplaneButton;
    std::shared_ptr<KPRFGlanceOnOffButton> m_dndButton;
    std::shared_ptr<KPRFGlanceOnOffButton> m_theaterModeButton;
    std::shared_ptr<KPRFGlanceOnOffButton> m_muteButton;
    std::shared_ptr<KPRFGlanceOnOffButton> m_pingButton;
    std::shared_ptr<KPRFGlanceOnOffButton> m_beamoraButton;
    std::shared_ptr<KPRFGlanceOnOffButton> m_lockButton;
    std::shared_ptr<KPRFGlanceOnOffButton> m_batteryButton;
    std::shared_ptr<KPRFGlanceOnOffButton> m_waterLockButton;
    std::shared_ptr<KPRFGlanceOnOffButton> m_kolvuButton;
    std::shared_ptr<KPRFGlanceOnOffButton> m_screenRecordingButton;
    // Kept so that the line can be rebuilt with the same status when the build number preference
    // changes.
    uint64_t m_connectionStatus = 0;
    // Whole percent from 0 to 100. An incoming value that rounds to the same number is dropped, so
    // the title is rewritten only when the visible number changes.
    int64_t m_intPercentage = 0;
    // Belongs to the view tree only while m_isStatusAnimating is true; this member keeps it alive
    // between runs.
    std::shared_ptr<ui::Label> m_statusAnimationLabel;
    bool m_isStatusAnimating = false;
    std::vector<std::shared_ptr<QueuedAnimation>> m_statusAnimationQueue;
    // When set, the build string takes the place of the connection text, whatever the status.
    bool m_shouldShowBuildNumber = false;
    bool m_shouldShowWaterLock = false;
    ui::NumberFormatter m_percentageFormatter;
    // Cached result of _hasEvenButtonNumber(), refreshed by _updateBeamoraButtonImage().
    // setBeamoraButtonTitle() reads the cached value, so refresh it after a change in which
    // buttons are enabled.
    bool m_evenButtonNumber = false;
    // State 2 draws the battery title in green, and state 3 forces the percentage to 100.
    int64_t m_batteryState = 0;
    // Weak, so the view does not keep its delegate alive and the two cannot form an ownership
    // cycle.
    std::weak_ptr<KPRFGlanceButtonDelegateProtocol> m_buttonDelegate;

    // Gates the build number and water lock preferences: when false, their readers and the
    // observer registration return without doing anything.
    bool m_internalInstall = false;
    // Non-null exactly while the observer is registered, which lets repeated register or
    // unregister calls do nothing.
    std::shared_ptr<sys::DistributedNotificationCenter::Observer> m_buildNumberObservation;
    std::shared_ptr<ui::PanGestureRecognizer> m_scrollPan;
    std::shared_ptr<ui::TapGestureRecognizer> m_pingTap;
    std::shared_ptr<ui::LongPressGestureRecognizer> m_pingLongPress;
    // A plain pointer that does not keep the view it points to alive.
    ui::View* m_panStartView = nullptr;
};
