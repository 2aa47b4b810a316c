/*
 * Draws one sheet row as either a title with an optional small view before it, or a custom view
 * that fills the whole cell. The setters for the flags and the custom view end in restyle(), which
 * derives colours and visibility from the combined state; layoutSubviews() then places the pieces.
 * heightForRowWithTitle() works without a cell and repeats the width arithmetic of
 * layoutSubviews(), so the two must change together.
 */
#include <Zestor/ZUICActionSheetCell.h>

#include <UI/Font.h>
#include <Zestor/ZUICButton.h>
#include <Zestor/ZUICLayout.h>
#include <algorithm>
#include <limits>

namespace {
// Shared by the label and the measuring probe; with different fonts the computed height would not
// fit the drawn text.
std::shared_ptr<ui::Font> titleFont() { return ui::Font::preferredFont(ui::TextStyle::Body); }
}

ZUICActionSheetCell::ZUICActionSheetCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ZUICTableViewCell(style, std::move(reuseIdentifier))
{
    textLabel()->setFont(titleFont());
    textLabel()->setNumberOfLines(0);
    textLabel()->setLineBreakMode(ui::LineBreakMode::WordWrap);
    textLabel()->setTextAlignment(ui::TextAlignment::Center);
    restyle();
}

double ZUICActionSheetCell::heightForRowWithTitle(const std::string& title,
                                                  const std::shared_ptr<ui::View>& leftAccessoryView, double cellWidth)
{
    const auto& layout = ZUICLayout::current();
    // Arrives at the width layoutSubviews() gives the label. With a cell 160 wide, a side margin
    // of 4 and an accessory 20 wide, it is 160 - 8 - 26 = 126.
    double textWidth = cellWidth - 2 * layout.sideMargin;
    if (leftAccessoryView)
        textWidth -= leftAccessoryView->bounds().size.width + kAccessorySpacing;
    ui::Label probe;
    probe.setFont(titleFont());
    probe.setNumberOfLines(0);
    probe.setLineBreakMode(ui::LineBreakMode::WordWrap);
    probe.setText(title);
    // The width is kept at 1 or more even if margins and accessory use up the cell, and the height
    // limit is effectively infinite so that wrapped text is measured in full.
    double h = probe.sizeThatFits({std::max(1.0, textWidth), std::numeric_limits<double>::max()}).height;
    return std::max(layout.buttonHeight, h + 2 * kVerticalPadding);
}

void ZUICActionSheetCell::setCustomContentView(std::shared_ptr<ui::View> view)
{
    if (m_custom)
        m_custom->removeFromSuperview();
    m_custom = std::move(view);
    if (m_custom)
        contentView()->addSubview(m_custom);
    restyle();
}

void ZUICActionSheetCell::setLeftAccessoryView(std::shared_ptr<ui::View> view)
{
    if (m_accessory)
        m_accessory->removeFromSuperview();
    m_accessory = std::move(view);
    if (m_accessory)
        contentView()->addSubview(m_accessory);
    setNeedsLayout();
}

std::optional<std::string> ZUICActionSheetCell::accessoryTitle() const
{
    if (textLabel()->text().empty())
        return std::nullopt;
    return textLabel()->text();
}

void ZUICActionSheetCell::setAccessoryTitle(std::optional<std::string> title)
{
    textLabel()->setText(title.value_or(""));
    setNeedsLayout();
}

void ZUICActionSheetCell::setAccessoryTitleAlignment(ui::TextAlignment alignment)
{
    textLabel()->setTextAlignment(alignment);
}

void ZUICActionSheetCell::setBlendsContent(bool on)
{
    m_blends = on;
    restyle();
}

void ZUICActionSheetCell::setDestructive(bool on)
{
    m_destructive = on;
    restyle();
}

void ZUICActionSheetCell::setLoading(bool on)
{
    m_loading = on;
    restyle();
}

void ZUICActionSheetCell::setEnabled(bool on)
{
    m_enabled = on;
    setUserInteractionEnabled(on);
    restyle();
}

void ZUICActionSheetCell::restyle()
{
    ui::Color title = m_destructive ? ui::Color::systemRedColor() : ui::Color::whiteColor();
    // Grey for a disabled row wins over red for a destructive one; loading only changes the alpha,
    // so it combines with either.
    if (!m_enabled)
        title = ui::Color::grayColor();
    textLabel()->setTextColor(title);
    textLabel()->setAlpha(m_loading ? 0.5 : 1.0);
    textLabel()->setHidden(m_custom != nullptr);
    if (m_accessory)
        m_accessory->setHidden(m_custom != nullptr);
    if (m_blends)
        contentView()->setBackgroundColor(ui::Color::clearColor());
    setNeedsLayout();
}

void ZUICActionSheetCell::prepareForReuse()
{
    ZUICTableViewCell::prepareForReuse();
    setCustomContentView(nullptr);
    setLeftAccessoryView(nullptr);
    setAccessoryTitle(std::nullopt);
    m_blends = m_destructive = m_loading = false;
    m_enabled = true;
    setUserInteractionEnabled(true);
    // Needed again because the restyle() inside setCustomContentView() still saw the previous
    // row's flags.
    restyle();
}

void ZUICActionSheetCell::layoutSubviews()
{
    ZUICTableViewCell::layoutSubviews();
    if (m_blends)
        contentView()->setBackgroundColor(ui::Color::clearColor());
    const auto& layout = ZUICLayout::current();
    ui::Rect area = contentView()->bounds();
    if (m_custom) {
        m_custom->setFrame(area);
        return;
    }
    double x = layout.sideMargin;
    if (m_accessory) {
        ui::Size a = m_accessory->bounds().size;
        m_accessory->setFrame({x, (area.height() - a.height) / 2, a.width, a.height});
        x += a.width + kAccessorySpacing;
    }
    // The right margin is taken off too, and the width stops at 0 rather than going negative when
    // a wide accessory leaves no room.
    textLabel()->setFrame({x, 0, std::max(0.0, area.width() - x - layout.sideMargin), area.height()});
}
