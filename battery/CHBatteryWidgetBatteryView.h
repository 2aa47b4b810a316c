// battery/CHBatteryWidgetBatteryView.h
#pragma once
#include <UI/ImageView.h>
#include <UI/View.h>
#include <cstdint>
#include <memory>

// A small battery glyph: a white shell with a fill as wide as the charge, green above the watch's low-battery
// level and red at or below it.
class CHBatteryWidgetBatteryView : public ui::View {
public:
    static std::shared_ptr<CHBatteryWidgetBatteryView> create(const ui::Rect& frame);
    explicit CHBatteryWidgetBatteryView(const ui::Rect& frame);

    uint64_t percentCharge() const { return m_percentCharge; }
    void setPercentCharge(uint64_t percent);
    ui::Size sizeThatFits(const ui::Size& size) const override;
    void layoutSubviews() override;

    // The fill's colour for a charge against the low-battery level (both in per cent).
    static ui::Color colorForCapacity(uint64_t capacity, uint64_t lowLevel);
    static uint64_t lowBatteryPercent();
    const std::shared_ptr<ui::ImageView>& highCapacityFill() const { return m_highCapacityFillImageView; }
    const std::shared_ptr<ui::ImageView>& lowCapacityFill() const { return m_lowCapacityFillImageView; }

private:
    std::shared_ptr<ui::ImageView> m_shellImageView;
    std::shared_ptr<ui::ImageView> m_highCapacityFillImageView;
    std::shared_ptr<ui::ImageView> m_lowCapacityFillImageView;
    uint64_t m_percentCharge = 0;
};
