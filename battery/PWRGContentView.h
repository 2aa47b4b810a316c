// battery/PWRGContentView.h
#pragma once
#include <Core/NotificationCenter.h>
#include <UI/NumberFormatter.h>
#include <UI/View.h>
#include <battery/PWRGButtonDelegateProtocol.h>
#include <battery/PWRGContentViewLayout.h>
#include <battery/PWRGUIActionSliderDelegate.h>
#include <memory>

namespace ui {
class Button;
class GestureRecognizer;
class Image;
class ImageView;
class Label;
}
class PWRGLayoutPlacer;
class PWRGRingView;
class PWRGShutDownActionSliderView;

// The battery glance: the watch's charge as a ring and a large percentage, a status line ("Battery Remaining",
// "Charging", "Charged"), a charge icon, a Done button and the power-reserve slider, laid out from one of four
// layouts (layout type x device variant). With the "FakeBattery" preference of "com.tamber.powerglance" set, taps
// on the right or left half raise or lower a faked percentage. Main thread only.
class PWRGContentView : public ui::View, public PWRGUIActionSliderDelegate {
public:
    static constexpr const char* kFakeBatteryDomain = "com.tamber.powerglance";
    static constexpr const char* kFakeBatteryKey = "FakeBattery";

    static std::shared_ptr<PWRGContentView> create(const ui::Rect& frame);
    explicit PWRGContentView(const ui::Rect& frame);
    ~PWRGContentView() override;

    uint64_t layoutType() const { return m_layoutType; }
    void setLayoutType(uint64_t layoutType);
    const PWRGContentViewLayout* layout() const { return m_layout; }
    void setLayout(const PWRGContentViewLayout* layout);

    double batteryPercentage() const { return m_intPercentage / 100.0; }
    void setBatteryPercentage(float level);   // a fraction 0 ... 1; negative or not a number: not available
    int64_t batteryState() const { return m_batteryState; }
    void setBatteryState(int64_t state);
    bool powerSliderEnabled() const;

    std::shared_ptr<PWRGButtonDelegateProtocol> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<PWRGButtonDelegateProtocol> delegate) { m_delegate = std::move(delegate); }

    void configureSliderDefaults(PWRGShutDownActionSliderView& slider);
    void actionSliderDidCompleteSlide(PWRGUIActionSlider& slider) override;
    void localizationChanged(const core::Notification& notification);
    void layoutSubviews() override;

    // Parts, for the glance's controller and tests.
    const std::shared_ptr<PWRGRingView>& ringView() const { return m_ringView; }
    const std::shared_ptr<ui::ImageView>& chargeIcon() const { return m_chargeIcon; }
    const std::shared_ptr<ui::Label>& percentageLabel() const { return m_percentageLabel; }
    const std::shared_ptr<ui::Label>& chargeStatusLabel() const { return m_chargeStatusLabel; }
    const std::shared_ptr<PWRGShutDownActionSliderView>& powerReserveSliderView() const { return m_powerReserveSliderView; }
    const std::shared_ptr<ui::Button>& doneButton() const { return m_doneButton; }
    const std::shared_ptr<ui::Image>& chargeIconImage() const { return m_chargeIconImage; }
    const std::shared_ptr<ui::Image>& fullCircleImage() const { return m_fullCircleImage; }
    bool percentageFaked() const { return m_percentageFaked; }
    bool isRightToLeft() const { return m_rightToLeft; }

    void _doneAction();
    void _powerReserveAction();
    void _tappedBackground(ui::GestureRecognizer& recognizer);
    void _createFakeBatteryPercentage(int64_t percentage);

    // The "FakeBattery" preference is read by the first content view of the process; tests read it again.
    static void resetFakeBatteryForTesting();

private:
    void finishInit();
    void _setBatteryPercentageText(int64_t percentage);
    void placeDoneTitle();

    std::shared_ptr<PWRGRingView> m_ringView;
    std::shared_ptr<ui::ImageView> m_chargeIcon;
    std::shared_ptr<ui::Image> m_chargeIconImage;
    std::shared_ptr<ui::Image> m_fullCircleImage;
    std::shared_ptr<ui::Label> m_percentageLabel;
    std::shared_ptr<ui::Label> m_chargeStatusLabel;
    std::shared_ptr<PWRGShutDownActionSliderView> m_powerReserveSliderView;
    int64_t m_intPercentage = 0;
    ui::NumberFormatter m_percentageFormatter;
    bool m_percentageFaked = false;
    std::shared_ptr<ui::Button> m_doneButton;
    uint64_t m_layoutType = 0;
    int64_t m_batteryState = 0;
    std::weak_ptr<PWRGButtonDelegateProtocol> m_delegate;
    const PWRGContentViewLayout* m_layout = nullptr;
    std::shared_ptr<PWRGLayoutPlacer> m_placer;
    bool m_rightToLeft = false;
    std::shared_ptr<core::NotificationCenter::Token> m_localeObservation;
};
