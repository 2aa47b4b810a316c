// battery/CHZUIAccessoryGaugeViewModel.h
#pragma once
#include <Core/Object.h>
#include <Services/CHBatteryDevice.h>
#include <cstdint>
#include <memory>

namespace ui {
class ImageView;
class Label;
class View;
}
class CHBatteryWidgetBatteryView;
class PWRGLayoutPlacer;
class PWRGRingView;

// One gauge of the accessory row: a device's charge as a battery glyph or a ring, its percentage and its
// monogram (none, "L" or "R"), placed in the gauge's slot by its placer. A change of its device, reported by
// the battery-device controller on any thread, updates the gauge on the main queue. Main thread otherwise.
class CHZUIAccessoryGaugeViewModel : public core::Object {
public:
    enum Monogram : uint64_t { MonogramNone = 0, MonogramLeft = 1, MonogramRight = 2 };

    static std::shared_ptr<CHZUIAccessoryGaugeViewModel> create();
    ~CHZUIAccessoryGaugeViewModel() override;

    const std::shared_ptr<CHBatteryDevice>& device() const { return m_device; }
    void setDevice(std::shared_ptr<CHBatteryDevice> device) { m_device = std::move(device); }
    const std::shared_ptr<PWRGLayoutPlacer>& layoutPlacer() const { return m_layoutPlacer; }
    void setLayoutPlacer(std::shared_ptr<PWRGLayoutPlacer> placer) { m_layoutPlacer = std::move(placer); }
    uint32_t style() const { return m_style; }
    void setStyle(uint32_t style) { m_style = style; }
    uint64_t monogram() const { return m_monogram; }
    void setMonogram(uint64_t monogram) { m_monogram = monogram; }

    const std::shared_ptr<CHBatteryWidgetBatteryView>& batteryView() const { return m_batteryView; }
    const std::shared_ptr<PWRGRingView>& ringView() const { return m_ringView; }
    const std::shared_ptr<ui::ImageView>& chargingGlyph() const { return m_chargingGlyph; }
    const std::shared_ptr<ui::Label>& label() const { return m_label; }
    const std::shared_ptr<ui::Label>& percentLabel() const { return m_percentLabel; }

    void updateViews();
    void layoutViews();
    // The change handler's work, on the main thread: only a change of this gauge's very device object counts.
    void deviceDidChange(const std::shared_ptr<CHBatteryDevice>& device);
    uint64_t updatesFromDeviceChanges() const { return m_deviceUpdates; }

    std::shared_ptr<ui::Label> createLabel(const ui::Rect& rect) const;
    std::shared_ptr<ui::ImageView> createImageView(const ui::Rect& rect) const;
    std::shared_ptr<CHBatteryWidgetBatteryView> createBatteryGauge(const ui::Rect& rect) const;
    std::shared_ptr<PWRGRingView> createBatteryRing(double diameter, double thickness) const;

private:
    std::shared_ptr<CHBatteryDevice> m_device;
    std::shared_ptr<PWRGLayoutPlacer> m_layoutPlacer;
    uint32_t m_style = 0;
    uint64_t m_monogram = MonogramNone;
    std::shared_ptr<CHBatteryWidgetBatteryView> m_batteryView;
    std::shared_ptr<PWRGRingView> m_ringView;
    std::shared_ptr<ui::ImageView> m_chargingGlyph;
    std::shared_ptr<ui::Label> m_label;
    std::shared_ptr<ui::Label> m_percentLabel;
    uint64_t m_deviceUpdates = 0;
};
