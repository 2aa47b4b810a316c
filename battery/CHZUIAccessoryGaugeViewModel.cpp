/*
 * Draws one device's charge as a set of views and keeps them in step with the device. updateViews
 * makes the views the style record calls for, when they are first needed, and fills in fonts,
 * texts and percentages; layoutViews then hands the placer a rectangle or a centre for each. Both
 * pick the record by style and device variant and look at the same charging state, so updateViews
 * has to run first for a new view to be placed. A change reported by the controller reaches the
 * main queue and goes through both, the second inside an animation.
 */
#include <Core/DispatchQueue.h>
#include <Services/CHBatteryDeviceController.h>
#include <UI/ImageView.h>
#include <UI/Label.h>
#include <UI/NumberFormatter.h>
#include <Zestor/ZUICDeviceVariant.h>
#include <battery/CHBatteryWidgetBatteryView.h>
#include <battery/CHZUIAccessoryGaugeViewModel.h>
#include <battery/CHZUIGaugeStyle.h>
#include <battery/PWRGColor.h>
#include <battery/PWRGLayoutPlacer.h>
#include <battery/PWRGResources.h>
#include <battery/PWRGRingView.h>

namespace {
// The gauges' one number formatter (main thread): a charge of 85 reads "85" or "85%".
ui::NumberFormatter& sharedFormatter(const CHZUIGaugeStyle& firstStyle)
{
    // Built once, on the first call, so firstStyle counts only then; updateViews sets the number
    // style again before it formats. The multiplier is 1 because a charge already is a percentage:
    // a factor of 100 would turn 85 into 8500%.
    static ui::NumberFormatter formatter = [&] {
        ui::NumberFormatter f;
        f.setNumberStyle(firstStyle.plainNumber ? ui::NumberFormatterStyle::None : ui::NumberFormatterStyle::Percent);
        f.setMultiplier(1);
        return f;
    }();
    return formatter;
}

const char* monogramText(uint64_t monogram)
{
    return monogram == CHZUIAccessoryGaugeViewModel::MonogramLeft    ? "L"
           : monogram == CHZUIAccessoryGaugeViewModel::MonogramRight ? "R"
                                                                      : "";
}

ui::TextAlignment percentAlignment(uint32_t style)
{
    // Styles 2 and 4 are the glyph styles with a monogram beside the number; 0, 1, 3 and unknown
    // numbers fall through to left.
    if (style == 5 || style == 6)
        return ui::TextAlignment::Center;
    if (style == 2 || style == 4)
        return ui::TextAlignment::Right;
    return ui::TextAlignment::Left;
}
}

std::shared_ptr<CHZUIAccessoryGaugeViewModel> CHZUIAccessoryGaugeViewModel::create()
{
    auto model = std::make_shared<CHZUIAccessoryGaugeViewModel>();
    // The handler holds the model weakly: a strong pointer kept by the controller would keep the
    // model alive, and the destructor that removes the handler would never run.
    std::weak_ptr<CHZUIAccessoryGaugeViewModel> weak = model;
    // The controller calls from its own queue: the comparison and the view work both happen on the main queue,
    // where the device is set.
    CHBatteryDeviceController::sharedInstance()->addDeviceChangeHandler(
        [weak](const std::shared_ptr<CHBatteryDevice>& device) {
            core::DispatchQueue::main()->async([weak, device] {
                // The model may be gone by the time this block runs, so it is locked here, which
                // also keeps it alive during the call.
                if (auto s = weak.lock())
                    s->deviceDidChange(device);
            });
        },
        model.get());
    return model;
}

CHZUIAccessoryGaugeViewModel::~CHZUIAccessoryGaugeViewModel()
{
    // The identifier is the same object address that create() registered.
    CHBatteryDeviceController::sharedInstance()->removeDeviceChangeHandlerWithIdentifier(this);
}

void CHZUIAccessoryGaugeViewModel::deviceDidChange(const std::shared_ptr<CHBatteryDevice>& device)
{
    // Compares the objects, not their contents. The null test is needed because a null report
    // would otherwise match a gauge that has no device.
    if (!device || device != m_device)
        return;
    ++m_deviceUpdates;
    updateViews();
    std::weak_ptr<CHZUIAccessoryGaugeViewModel> weak =
        std::static_pointer_cast<CHZUIAccessoryGaugeViewModel>(shared_from_this());
    // Only the placing is animated; updateViews has already run, so a view it has just made exists
    // when the frames are set.
    ui::View::animate(0.3, [weak] {
        if (auto s = weak.lock())
            s->layoutViews();
    });
}

std::shared_ptr<ui::Label> CHZUIAccessoryGaugeViewModel::createLabel(const ui::Rect& rect) const
{
    auto label = ui::Label::create(rect);
    label->setTextColor(ui::Color::whiteColor());
    return label;
}

std::shared_ptr<ui::ImageView> CHZUIAccessoryGaugeViewModel::createImageView(const ui::Rect& rect) const
{
    return std::make_shared<ui::ImageView>(rect);
}

std::shared_ptr<CHBatteryWidgetBatteryView> CHZUIAccessoryGaugeViewModel::createBatteryGauge(const ui::Rect& rect) const
{
    return CHBatteryWidgetBatteryView::create(rect);
}

std::shared_ptr<PWRGRingView> CHZUIAccessoryGaugeViewModel::createBatteryRing(double diameter, double thickness) const
{
    // The ring starts at the origin with its final size; layoutViews centres it later.
    auto ring = PWRGRingView::create({0, 0, diameter, diameter});
    ring->setOnColor(PWRGColor::pwrg_onColor());
    ring->setOffColor(PWRGColor::pwrg_offColor());
    ring->setRingWidth(thickness);
    return ring;
}

void CHZUIAccessoryGaugeViewModel::updateViews()
{
    const CHZUIGaugeStyle& s = CHZUIGaugeStyle::record(m_style, zuic_deviceVariant());
    ui::NumberFormatter& formatter = sharedFormatter(s);
    bool charging = m_device && m_device->isCharging();
    int slot = charging ? 1 : 0;
    if (m_device && s.hasGauge()) {
        // Each view is made once, at first need, and kept through later calls, so the rectangles
        // used here are only starting frames and layoutViews sets the current ones.
        if (!m_batteryView && !s.glyphRect.isEmpty())
            m_batteryView = createBatteryGauge(s.glyphRect);
        if (!m_ringView && s.isRing())
            m_ringView = createBatteryRing(s.ringDiameter, s.ringThickness);
        if (!m_chargingGlyph && charging)
            m_chargingGlyph = createImageView(s.chargingGlyphRect);
        if (!m_label) {
            m_label = createLabel(s.percent[slot].rect);
            m_label->setTextColor(PWRGColor::pwrg_greyTextColor());
            m_label->setTextAlignment(ui::TextAlignment::Left);
        }
        if (!m_percentLabel)
            m_percentLabel = createLabel(s.percent[slot].rect);
    }
    // Only what exists is touched: a style-0 gauge, or one without a device, has made nothing.
    if (m_percentLabel) {
        if (auto font = PWRGGetFont(s.percent[slot].font))
            m_percentLabel->setFont(font);
        m_percentLabel->setTextAlignment(percentAlignment(m_style));
    }
    if (m_label) {
        // Ring styles order the monogram pair by letter, not by charging, but both entries have
        // the same font there, so the charging slot serves them too.
        if (auto font = PWRGGetFont(s.monogram[slot].font))
            m_label->setFont(font);
        m_label->setText(PWRGResources::text(monogramText(m_monogram), monogramText(m_monogram)));
    }
    if (m_chargingGlyph && s.chargingGlyphName)
        m_chargingGlyph->setImage(PWRGResources::image(*s.chargingGlyphName));
    // The gauges share the formatter, so the last one updated may have left the other number
    // style: a ring shows 85 where a glyph gauge shows 85%.
    formatter.setNumberStyle(s.plainNumber ? ui::NumberFormatterStyle::None : ui::NumberFormatterStyle::Percent);
    if (!m_device)
        return;
    uint64_t charge = m_device->percentCharge();
    if (m_percentLabel)
        m_percentLabel->setText(formatter.stringFromNumber(double(charge)));
    if (m_batteryView)
        m_batteryView->setPercentCharge(charge);
    if (m_ringView)
        m_ringView->setOnPercentage(int64_t(charge));
}

void CHZUIAccessoryGaugeViewModel::layoutViews()
{
    if (!m_layoutPlacer)
        return;
    const CHZUIGaugeStyle& s = CHZUIGaugeStyle::record(m_style, zuic_deviceVariant());
    PWRGLayoutPlacer& placer = *m_layoutPlacer;
    bool charging = m_device && m_device->isCharging();
    int slot = charging ? 1 : 0;
    bool shown = m_device && s.hasGauge();
    // Without a device, or with style 0, the placer still gets every view, but with an empty
    // rectangle or a zero centre.
    auto rectOrNone = [shown](const ui::Rect& r) { return shown ? r : ui::Rect{}; };
    placer.placeView(m_batteryView, rectOrNone(s.glyphRect), s.offset);
    placer.placeViewAtCenter(m_ringView, shown ? s.ringCenter : ui::Point{});
    placer.placeView(m_chargingGlyph, charging ? rectOrNone(s.chargingGlyphRect) : ui::Rect{}, s.offset);
    if (s.isRing()) {
        if (m_percentLabel && shown) {
            // The number shares the ring's centre: in compact style 5 a 33 by 33 frame centred on
            // 16.5, 16.5 spans 0 to 33 both ways, the same square as the ring.
            m_percentLabel->setFrame({{0, 0}, s.percent[slot].rect.size});
            placer.placeViewAtCenter(m_percentLabel, s.ringCenter);
        } else {
            placer.placeView(m_percentLabel, {});
        }
        // Ring styles use the pair for the letters: "L" takes entry 0, all else entry 1. In
        // compact style 6 that gives x 39 for "L" and x -14 for "R".
        int monogramSlot = m_monogram == MonogramLeft ? 0 : 1;
        placer.placeView(m_label, rectOrNone(s.monogram[monogramSlot].rect), s.offset);
    } else {
        // The percentage sits 2.5 further along x than the record's offset: in compact style 1 the
        // offset of -2 becomes 0.5. The glyphs and the monogram use the offset as it is.
        placer.placeView(m_percentLabel, rectOrNone(s.percent[slot].rect), {s.offset.x + 2.5, s.offset.y});
        placer.placeView(m_label, rectOrNone(s.monogram[slot].rect), s.offset);
    }
}
