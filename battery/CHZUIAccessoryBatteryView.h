// battery/CHZUIAccessoryBatteryView.h
#pragma once
#include <Services/CHBatteryDevice.h>
#include <UI/View.h>
#include <battery/CHZUIAccessoryLayout.h>
#include <memory>
#include <vector>

namespace ui {
class ImageView;
class Label;
}
class CHZUIAccessoryGaugeViewModel;
class PWRGLayoutPlacer;

// The row of a connected battery accessory below the watch's own charge: the maker's earbuds (left and right
// gauges, or the one part found) or another battery device, in one of the layouts of CHZUIAccessoryLayout
// chosen from the devices handed over. Main thread only.
class CHZUIAccessoryBatteryView : public ui::View {
public:
    static std::shared_ptr<CHZUIAccessoryBatteryView> create(const ui::Rect& frame);
    explicit CHZUIAccessoryBatteryView(const ui::Rect& frame) : ui::View(frame) {}

    bool showTitle() const { return m_showTitle; }
    void setShowTitle(bool show) { m_showTitle = show; }
    bool isPowerGlance() const { return m_isPowerGlance; }
    void setIsPowerGlance(bool powerGlance) { m_isPowerGlance = powerGlance; }
    const CHZUIAccessoryLayout* layout() const { return m_layout; }
    void setLayout(const CHZUIAccessoryLayout* layout);
    bool showsOverlineInTableCells() const { return m_layout && m_layout->overline; }

    void setDevices(const std::vector<std::shared_ptr<CHBatteryDevice>>& devices, bool animated);
    void setGaugesNeedUpdate();

    const std::shared_ptr<ui::Label>& title() const { return m_title; }
    const std::shared_ptr<ui::ImageView>& image1() const { return m_image1; }
    const std::shared_ptr<ui::ImageView>& image2() const { return m_image2; }
    const std::shared_ptr<CHZUIAccessoryGaugeViewModel>& gauge1() const { return m_gauge1; }
    const std::shared_ptr<CHZUIAccessoryGaugeViewModel>& gauge2() const { return m_gauge2; }
    // The kind of the layout set (CHZUIAccessoryLayout), or -1 with none.
    int layoutKind() const;

    ui::Size sizeThatFits(const ui::Size& size) const override;
    void layoutSubviews() override;
    std::shared_ptr<ui::Label> createLabel(const ui::Rect& rect) const;
    std::shared_ptr<ui::ImageView> createImageView(const ui::Rect& rect) const;

private:
    bool m_gaugesNeedUpdate = false;
    bool m_showTitle = true;
    bool m_isPowerGlance = false;
    const CHZUIAccessoryLayout* m_layout = nullptr;
    std::shared_ptr<ui::Label> m_title;
    std::shared_ptr<ui::ImageView> m_image1;
    std::shared_ptr<ui::ImageView> m_image2;
    std::shared_ptr<CHZUIAccessoryGaugeViewModel> m_gauge1;
    std::shared_ptr<CHZUIAccessoryGaugeViewModel> m_gauge2;
};
