/*
 * Shows a charge with three image views: a shell and two fills made from one picture in different
 * tints. The constructor creates them all, setPercentCharge switches between the fills by alpha
 * and asks for layout, and layoutSubviews gives both fills the same frame, computed from the
 * stored charge. A new charge therefore changes the fill's width at the next layout pass, not at
 * once.
 */
#include <UI/Device.h>
#include <UI/Image.h>
#include <UI/Screen.h>
#include <battery/CHBatteryWidgetBatteryView.h>
#include <battery/PWRGResources.h>
#include <cmath>

namespace {
std::shared_ptr<ui::ImageView> flatImageView(const char* name, const ui::Color& color)
{
    auto image = PWRGResources::image(name);
    auto view = std::make_shared<ui::ImageView>(image ? image->tinted(color) : nullptr);
    // Left alignment with clipping lets a narrower frame cut the picture off at its right end
    // instead of squeezing it.
    view->setContentMode(ui::ContentMode::Left);
    view->setClipsToBounds(true);
    return view;
}
}

std::shared_ptr<CHBatteryWidgetBatteryView> CHBatteryWidgetBatteryView::create(const ui::Rect& frame)
{
    return std::make_shared<CHBatteryWidgetBatteryView>(frame);
}

uint64_t CHBatteryWidgetBatteryView::lowBatteryPercent()
{
    // Rounded because a fraction times 100 can land just below the whole number, and truncation
    // would then lose one per cent.
    return uint64_t(std::lround(ui::Device::kLowBatteryLevel * 100));
}

ui::Color CHBatteryWidgetBatteryView::colorForCapacity(uint64_t capacity, uint64_t lowLevel)
{
    if (capacity > lowLevel)
        return {76 / 255.0, 217 / 255.0, 100 / 255.0, 1};
    return {1, 59 / 255.0, 48 / 255.0, 1};
}

CHBatteryWidgetBatteryView::CHBatteryWidgetBatteryView(const ui::Rect& frame) : ui::View(frame)
{
    setOpaque(false);
    m_shellImageView = flatImageView("Black_BatteryDrainingBG", ui::Color::whiteColor());
    m_highCapacityFillImageView = flatImageView("Black_BatteryDrainingInsides", colorForCapacity(100, lowBatteryPercent()));
    m_lowCapacityFillImageView = flatImageView("Black_BatteryDrainingInsides", colorForCapacity(0, lowBatteryPercent()));
    addSubview(m_shellImageView);
    addSubview(m_highCapacityFillImageView);
    addSubview(m_lowCapacityFillImageView);
    // These alphas match the initial charge of 0: setPercentCharge(0) returns early on a new view,
    // so the low fill has to be showing already.
    m_highCapacityFillImageView->setAlpha(0);
    m_lowCapacityFillImageView->setAlpha(1);
}

void CHBatteryWidgetBatteryView::setPercentCharge(uint64_t percent)
{
    percent = std::min<uint64_t>(percent, 100);
    if (percent == m_percentCharge)
        return;
    m_percentCharge = percent;
    bool high = percent > lowBatteryPercent();
    m_highCapacityFillImageView->setAlpha(high ? 1 : 0);
    m_lowCapacityFillImageView->setAlpha(high ? 0 : 1);
    setNeedsLayout();
    setNeedsDisplay();
}

ui::Size CHBatteryWidgetBatteryView::sizeThatFits(const ui::Size&) const
{
    auto& image = m_shellImageView->image();
    return image ? image->size() : ui::Size{};
}

void CHBatteryWidgetBatteryView::layoutSubviews()
{
    ui::View::layoutSubviews();
    auto& shell = m_shellImageView->image();
    m_shellImageView->setFrame({{0, 0}, shell ? shell->size() : ui::Size{}});
    auto& fill = m_highCapacityFillImageView->image();
    ui::Size fillSize = fill ? fill->size() : ui::Size{};
    // The fill's insets at the screen's scale: where the shell's inside begins and ends.
    double s = ui::Screen::mainScreen()->scale();
    double left = s > 2.5 ? 0.6667 : (s > 1.5 ? 1 : 2);
    double right = s > 2.5 ? 2.6667 : (s > 1.5 ? 3 : 4);
    // Rounded to whole pixels. At 2x, a 24.5 point picture and 50 % give 1 + 20.5 * 0.5 = 11.25
    // points, or 22.5 pixels, which round to 23 and so 11.5 points.
    double width = std::round(s * (left + (fillSize.width - left - right) * m_percentCharge / 100.0)) / s;
    // Without a picture the sum can be negative, such as 1 - 4 = -3 at 2x and 100 %, hence the
    // floor of 0.
    ui::Rect frame{0, 0, std::max(0.0, width), fillSize.height};
    m_highCapacityFillImageView->setFrame(frame);
    m_lowCapacityFillImageView->setFrame(frame);
}
