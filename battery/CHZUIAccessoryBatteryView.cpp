/*
 * Picks a layout for a list of battery devices and fills it. setDevices sorts the earbud parts,
 * gives two gauges their devices and monograms, and passes the chosen record to setLayout, which
 * creates missing views and sets the gauge styles. layoutSubviews later positions the views and,
 * if setGaugesNeedUpdate was called, refreshes the gauges first. Views and gauges are kept and
 * reused when the layout changes. The title and power glance flags are read in setDevices, so they
 * must be set before it.
 */
#include <UI/ImageView.h>
#include <UI/Label.h>
#include <UI/ViewAnimation.h>
#include <Zestor/ZUICDeviceVariant.h>
#include <battery/CHZUIAccessoryBatteryView.h>
#include <battery/CHZUIAccessoryGaugeViewModel.h>
#include <battery/PWRGLayoutPlacer.h>
#include <battery/PWRGResources.h>

namespace {
// Both numbers are compared, so a product of another vendor with the same identifier does not
// count.
bool isMakersEarbuds(const CHBatteryDevice& device)
{
    return device.vendor() == 1 && device.productIdentifier() == kCHBatteryDeviceR227ProductIdentifier;
}
}

std::shared_ptr<CHZUIAccessoryBatteryView> CHZUIAccessoryBatteryView::create(const ui::Rect& frame)
{
    return std::make_shared<CHZUIAccessoryBatteryView>(frame);
}

int CHZUIAccessoryBatteryView::layoutKind() const
{
    if (!m_layout)
        return -1;
    int64_t variant = zuic_deviceVariant();
    // The record is recognised by its address, so a layout that is not among the current variant's
    // records gives -1.
    for (int kind = 0; kind < CHZUIAccessoryLayout::kKindCount; ++kind)
        if (&CHZUIAccessoryLayout::record(kind, variant) == m_layout)
            return kind;
    return -1;
}

std::shared_ptr<ui::Label> CHZUIAccessoryBatteryView::createLabel(const ui::Rect& rect) const
{
    auto label = ui::Label::create(rect);
    label->setLineBreakMode(ui::LineBreakMode::WordWrap);
    label->setNumberOfLines(2);
    return label;
}

std::shared_ptr<ui::ImageView> CHZUIAccessoryBatteryView::createImageView(const ui::Rect& rect) const
{
    return std::make_shared<ui::ImageView>(rect);
}

void CHZUIAccessoryBatteryView::setDevices(const std::vector<std::shared_ptr<CHBatteryDevice>>& devices, bool animated)
{
    int64_t variant = zuic_deviceVariant();
    // The kind for a device that is not one of the earbuds: 0 with a title, 1 without, and 4 more
    // on the power glance, so untitled there is 5. The earbud branches below replace it.
    int kind = (m_showTitle ? 0 : 1) + (m_isPowerGlance ? 4 : 0);
    if (!m_gauge1)
        m_gauge1 = CHZUIAccessoryGaugeViewModel::create();
    if (!m_gauge2)
        m_gauge2 = CHZUIAccessoryGaugeViewModel::create();

    // The part bits are tested separately, so one record with both the left and right bits fills
    // both pointers. If two records claim the same part, the later one in the list wins.
    std::shared_ptr<CHBatteryDevice> left, right, casePart;
    for (const auto& device : devices) {
        if (!device || !isMakersEarbuds(*device))
            continue;
        uint64_t parts = device->parts();
        if (parts & CHBatteryDevicePartLeft)
            left = device;
        if (parts & CHBatteryDevicePartRight)
            right = device;
        if (parts & CHBatteryDevicePartCase)
            casePart = device;
    }
    using Gauge = CHZUIAccessoryGaugeViewModel;
    // A full pair comes before the case, which then gets no gauge.
    if (left && right) {
        m_gauge1->setDevice(left);
        m_gauge1->setMonogram(Gauge::MonogramLeft);
        m_gauge2->setDevice(right);
        m_gauge2->setMonogram(Gauge::MonogramRight);
        kind = m_isPowerGlance ? 6 : 2;
    } else if (left || right || casePart) {
        // The case comes before a single earbud: with case and left, gauge 1 shows the case
        // without a monogram, and the left earbud shows just as a fully opaque image.
        auto shown = casePart ? casePart : (left ? left : right);
        m_gauge1->setDevice(shown);
        m_gauge1->setMonogram(casePart ? Gauge::MonogramNone : (left ? Gauge::MonogramLeft : Gauge::MonogramRight));
        m_gauge2->setDevice(nullptr);
        m_gauge2->setMonogram(Gauge::MonogramNone);
        bool loneRight = !casePart && !left;
        // The plain layouts have no right-hand single gauge: a lone right earbud takes the single-part row too.
        kind = m_isPowerGlance ? (loneRight ? 8 : 7) : 3;
    } else {
        m_gauge1->setDevice(devices.empty() ? nullptr : devices.front());
        m_gauge1->setMonogram(Gauge::MonogramNone);
        m_gauge2->setDevice(nullptr);
        m_gauge2->setMonogram(Gauge::MonogramNone);
    }
    const CHZUIAccessoryLayout* chosen = devices.empty() ? nullptr : &CHZUIAccessoryLayout::record(kind, variant);
    std::string name = devices.empty() || !devices.front() ? std::string() : devices.front()->name();
    bool hasLeft = bool(left), hasRight = bool(right);

    // The locals are captured by copy, so the block does not refer back to this call's stack.
    // setLayout has to run first because it may create the title and images used after it.
    auto apply = [this, chosen, name, hasLeft, hasRight] {
        setLayout(chosen);
        if (m_title && chosen)
            m_title->setText(name);
        if (m_image1)
            m_image1->setAlpha(hasLeft ? 1 : 0.2);
        if (m_image2)
            m_image2->setAlpha(hasRight ? 1 : 0.2);
        // Needed even when setLayout returns early for an unchanged layout, since the gauges may
        // have been given other devices.
        setGaugesNeedUpdate();
    };
    if (animated)
        ui::View::animate(0.4, 0, ui::ViewAnimationOption::LayoutSubviews | ui::ViewAnimationOption::BeginFromCurrentState,
                          apply);
    else
        apply();
}

void CHZUIAccessoryBatteryView::setLayout(const CHZUIAccessoryLayout* layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    // With no layout the views stay as they are, and layoutSubviews stops before placing them.
    if (!layout)
        return;
    if (!layout->titleRect.isEmpty()) {
        if (!m_title)
            m_title = createLabel(layout->titleRect);
        if (auto font = PWRGGetFont(layout->titleFont)) {
            m_title->setTextColor(ui::Color::whiteColor());
            m_title->setFont(font);
        }
    }
    std::shared_ptr<ui::ImageView>* images[2] = {&m_image1, &m_image2};
    for (int i = 0; i < 2; ++i) {
        const auto& slot = layout->images[i];
        if (slot.rect.isEmpty())
            continue;
        if (!*images[i])
            *images[i] = createImageView(slot.rect);
        // A slot without a name leaves the image view's present picture in place.
        if (slot.name)
            (*images[i])->setImage(PWRGResources::image(*slot.name));
    }
    // The gauges are created in setDevices, so they are still null if a layout is set before that.
    if (m_gauge1)
        m_gauge1->setStyle(layout->gauges[0].style);
    if (m_gauge2)
        m_gauge2->setStyle(layout->gauges[1].style);
    setGaugesNeedUpdate();
    setNeedsLayout();
}

void CHZUIAccessoryBatteryView::setGaugesNeedUpdate()
{
    // The refresh waits for the next layout pass, so several requests before it cost one update.
    m_gaugesNeedUpdate = true;
    setNeedsLayout();
}

ui::Size CHZUIAccessoryBatteryView::sizeThatFits(const ui::Size&) const
{
    if (m_layout)
        return m_layout->size;
    // Before a layout is set, the size of kind 0 stands in.
    return CHZUIAccessoryLayout::record(0, zuic_deviceVariant()).size;
}

void CHZUIAccessoryBatteryView::layoutSubviews()
{
    ui::View::layoutSubviews();
    if (!m_layout)
        return;
    auto me = std::static_pointer_cast<ui::View>(shared_from_this());
    auto placer = PWRGLayoutPlacer::placerForRect(bounds(), me);
    placer->placeView(m_title, m_layout->titleRect);
    // The difference between the designed and the actual width goes entirely to the gauges: a
    // layout 156 wide in a row of 150 makes both gauge slots 6 narrower, and a wider row makes
    // them wider.
    double dw = m_layout->size.width - placer->rect().width();
    CHZUIAccessoryGaugeViewModel* gauges[2] = {m_gauge1.get(), m_gauge2.get()};
    for (int i = 0; i < 2; ++i) {
        if (!gauges[i])
            continue;
        ui::Rect slot = m_layout->gauges[i].rect;
        slot.size.width -= dw;
        ui::Rect absolute = placer->relativeRect(slot);
        // The gauge keeps its placer between passes; later passes just move its rectangle.
        if (!gauges[i]->layoutPlacer())
            gauges[i]->setLayoutPlacer(PWRGLayoutPlacer::placerForRect(absolute, me));
        else
            gauges[i]->layoutPlacer()->setRect(absolute);
    }
    if (m_gaugesNeedUpdate) {
        // Cleared before the updates, so that a request made during one is kept for the next pass.
        m_gaugesNeedUpdate = false;
        for (auto* gauge : gauges)
            if (gauge)
                gauge->updateViews();
    }
    // Runs in every pass with a layout, after any refresh, because the slots may have moved even
    // when the contents did not change.
    for (auto* gauge : gauges)
        if (gauge)
            gauge->layoutViews();
    placer->placeView(m_image1, m_layout->images[0].rect);
    placer->placeView(m_image2, m_layout->images[1].rect);
}
