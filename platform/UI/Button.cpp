/*
 * Draws a title, an image and a background from values stored per control state. Setters change a
 * map and call refresh(), which resolves the current state's values through lookup() and pushes
 * them into the three subviews; a state change does the same. Layout and sizing then measure what
 * the subviews hold rather than the maps, so a map change has no visible effect until refresh()
 * has run.
 */
#include <UI/Button.h>
#include <UI/Screen.h>

namespace ui {

// Tries the exact combination first, then single bits in the order disabled, highlighted,
// selected, then normal. With values for selected and normal only, highlighted plus selected
// misses the exact key and the highlighted one, and returns the selected value. An empty result
// means that not even normal has a value.
template <typename T>
std::optional<T> Button::lookup(const std::map<uint32_t, T>& map, uint32_t state)
{
    if (auto it = map.find(state); it != map.end())
        return it->second;
    // Highlighted-and-selected etc. fall back to the single most telling bit, then to normal.
    for (uint32_t bit : {ControlState::Disabled, ControlState::Highlighted, ControlState::Selected})
        if (state & bit)
            if (auto it = map.find(bit); it != map.end())
                return it->second;
    if (auto it = map.find(ControlState::Normal); it != map.end())
        return it->second;
    return std::nullopt;
}

Button::Button(ButtonType type, const Rect& frame)
    : Control(frame), m_type(type), m_titleLabel(std::make_shared<Label>()), m_imageView(std::make_shared<ImageView>()),
      m_backgroundView(std::make_shared<ImageView>())
{
    m_titleLabel->setFont(Font::systemFont(17, type == ButtonType::System ? FontWeight::Medium : FontWeight::Regular));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_backgroundView->setHidden(true);
    m_imageView->setHidden(true);
    // Added first so that it lies beneath the image and the title.
    addSubview(m_backgroundView);
    addSubview(m_imageView);
    addSubview(m_titleLabel);
    refresh();
}

void Button::setTitle(std::optional<std::string> title, uint32_t state)
{
    if (title)
        m_titles[state] = *title;
    else
        m_titles.erase(state);
    refresh();
}

std::optional<std::string> Button::titleForState(uint32_t state) const { return lookup(m_titles, state); }

void Button::setTitleColor(std::optional<Color> color, uint32_t state)
{
    if (color)
        m_titleColors[state] = *color;
    else
        m_titleColors.erase(state);
    refresh();
}

Color Button::titleColorForState(uint32_t state) const
{
    // A stored colour is returned undimmed, and lookup() falls back to normal, so setting just the
    // normal colour also turns off the dimming below for disabled and pressed states.
    if (auto c = lookup(m_titleColors, state))
        return *c;
    // A system button's title takes the tint, dimmed while pressed; a custom one is white.
    Color base = m_type == ButtonType::System ? tintColor() : Color::whiteColor();
    // Tested before highlighted, so a button in both states gets the 0.35 factor and not 0.5.
    if (state & ControlState::Disabled)
        return base.withAlpha(base.alpha * 0.35);
    if (m_type == ButtonType::System && (state & ControlState::Highlighted))
        return base.withAlpha(base.alpha * 0.5);
    return base;
}

void Button::setImage(std::shared_ptr<Image> image, uint32_t state)
{
    if (image)
        m_images[state] = std::move(image);
    else
        m_images.erase(state);
    refresh();
}

std::shared_ptr<Image> Button::imageForState(uint32_t state) const { return lookup(m_images, state).value_or(nullptr); }

void Button::setBackgroundImage(std::shared_ptr<Image> image, uint32_t state)
{
    if (image)
        m_backgroundImages[state] = std::move(image);
    else
        m_backgroundImages.erase(state);
    refresh();
}

std::shared_ptr<Image> Button::backgroundImageForState(uint32_t state) const
{
    return lookup(m_backgroundImages, state).value_or(nullptr);
}

void Button::setContentEdgeInsets(const EdgeInsets& insets)
{
    m_contentInsets = insets;
    invalidateIntrinsicContentSize();
}

void Button::setContentHorizontalAlignment(ContentHorizontalAlignment a)
{
    m_alignment = a;
    setNeedsLayout();
}

void Button::stateDidChange()
{
    Control::stateDidChange();
    refresh();
}

void Button::tintColorDidChange()
{
    Control::tintColorDidChange();
    // The tint affects only the title's colour, so a full refresh() with its new layout pass is
    // not needed.
    m_titleLabel->setTextColor(titleColorForState(state()));
}

void Button::refresh()
{
    uint32_t s = state();
    m_titleLabel->setText(titleForState(s).value_or(""));
    m_titleLabel->setTextColor(titleColorForState(s));
    auto image = imageForState(s);
    m_imageView->setImage(image);
    m_imageView->setHidden(!image);
    auto background = backgroundImageForState(s);
    m_backgroundView->setImage(background);
    m_backgroundView->setHidden(!background);
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

Size Button::contentSize() const
{
    Size title = m_titleLabel->text().empty() ? Size{} : m_titleLabel->sizeThatFits({0, 0});
    Size image = m_imageView->image() ? m_imageView->image()->size() : Size{};
    return {title.width + image.width, std::max(title.height, image.height)};
}

Size Button::sizeThatFits(const Size&) const
{
    // The proposed size is ignored: the result is the content plus its insets. Title insets are
    // left out, since they shift the title without reserving room.
    Size c = contentSize();
    return {c.width + m_contentInsets.left + m_contentInsets.right,
            c.height + m_contentInsets.top + m_contentInsets.bottom};
}

Size Button::intrinsicContentSize() const { return sizeThatFits({}); }

void Button::layoutSubviews()
{
    Rect area = bounds().inset(m_contentInsets);
    m_backgroundView->setFrame(bounds());
    Size title = m_titleLabel->text().empty() ? Size{} : m_titleLabel->sizeThatFits({0, 0});
    Size image = m_imageView->image() ? m_imageView->image()->size() : Size{};
    // Fill hands the title all the width the image leaves, so the pair spans the area and starts
    // at its left edge.
    if (m_alignment == ContentHorizontalAlignment::Fill)
        title.width = std::max(0.0, area.width() - image.width);
    // The image keeps its full width and the title gives way. In an area 100 wide with a 20 wide
    // image, a 120 wide title is cut to 80; the inner max stops the width going negative when the
    // image alone is too wide.
    title.width = std::min(title.width, std::max(0.0, area.width() - image.width));
    double total = title.width + image.width;
    double x = area.x();
    // Centring a 40 wide title and a 20 wide image in 100 starts the pair at 20, which puts the
    // title at 40. Alignments not named here start at the left edge of the area.
    switch (m_alignment) {
    case ContentHorizontalAlignment::Center: x += (area.width() - total) / 2; break;
    case ContentHorizontalAlignment::Right:
    case ContentHorizontalAlignment::Trailing: x += area.width() - total; break;
    default: break;
    }
    m_imageView->setFrame({x, area.midY() - image.height / 2, image.width, image.height});
    // The title's insets move it within its place: left and top push it, right and bottom pull it back.
    const EdgeInsets& t = m_titleInsets;
    // Only the difference between opposite insets counts: left 8 and right 3 move the title 5 to
    // the right, and its size stays the same.
    m_titleLabel->setFrame({x + image.width + t.left - t.right, area.midY() - title.height / 2 + t.top - t.bottom,
                            title.width, title.height});
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets)
{
    m_titleInsets = insets;
    setNeedsLayout();
}

double Button::firstBaselineOffsetFromTop() const
{
    // Reads the title's current frame, so the answer reflects the last layoutSubviews() and is out
    // of date while a layout is pending.
    return m_titleLabel->frame().y() + m_titleLabel->firstBaselineOffsetFromTop();
}

}
