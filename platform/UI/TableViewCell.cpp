/*
 * Builds a cell's views once and arranges them by style on each layout. Image and labels sit in
 * the content view, whose background also shows selection and highlight. Both state setters and
 * prepareForReuse go through showSelection, so the background follows the two flags.
 */
#include <UI/TableViewCell.h>

namespace ui {

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect{0, 0, 320, 44}), m_style(style), m_reuseIdentifier(std::move(reuseIdentifier)),
      m_contentView(std::make_shared<View>()), m_textLabel(std::make_shared<Label>()),
      m_imageView(std::make_shared<ImageView>())
{
    addSubview(m_contentView);
    m_contentView->addSubview(m_imageView);
    m_contentView->addSubview(m_textLabel);
    m_textLabel->setFont(Font::preferredFont(TextStyle::Body));
    // Only styles other than Default get a detail label, so layoutSubviews tests the pointer
    // before using it.
    if (style != TableViewCellStyle::Default) {
        m_detailTextLabel = std::make_shared<Label>();
        m_detailTextLabel->setFont(Font::preferredFont(TextStyle::Footnote));
        m_detailTextLabel->setTextColor(Color::systemGrayColor());
        m_contentView->addSubview(m_detailTextLabel);
    }
}

void TableViewCell::setSelected(bool selected, bool)
{
    m_selected = selected;
    showSelection();
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    m_highlighted = highlighted;
    showSelection();
}

// Either flag is enough to tint the cell; selection style None keeps it untinted while the flags
// still change.
void TableViewCell::showSelection()
{
    bool marked = (m_selected || m_highlighted) && m_selectionStyle != TableViewCellSelectionStyle::None;
    m_contentView->setBackgroundColor(marked ? std::optional<Color>(Color::white(1, 0.2)) : std::nullopt);
}

// Resets only the two state flags. Text, image and accessory stay from the earlier row, so whoever
// reuses the cell must set them again.
void TableViewCell::prepareForReuse()
{
    m_selected = false;
    m_highlighted = false;
    showSelection();
}

void TableViewCell::layoutSubviews()
{
    Rect b = bounds();
    double accessory = m_accessoryType == TableViewCellAccessoryType::None ? 0 : 20;
    m_contentView->setFrame({0, 0, b.width() - accessory, b.height()});
    // For a 320 by 44 cell with an accessory, the content is 300 wide and this area spans x 8 to
    // 292. A 30-point-wide image moves x to 44 and leaves 248 for text.
    Rect area = m_contentView->bounds().insetBy(8, 4);
    double x = area.x();
    if (auto image = m_imageView->image()) {
        Size s = image->size();
        m_imageView->setFrame({x, area.midY() - s.height / 2, s.width, s.height});
        x += s.width + 6;
    } else {
        m_imageView->setFrame({});
    }
    // An image wider than the area would otherwise give a negative width.
    double width = std::max(0.0, area.maxX() - x);
    Size text = m_textLabel->sizeThatFits({width, 0});
    text.width = std::min(text.width, width);
    if (m_style == TableViewCellStyle::Subtitle && m_detailTextLabel) {
        Size detail = m_detailTextLabel->sizeThatFits({width, 0});
        detail.width = std::min(detail.width, width);
        // Title and detail are centred as one block: heights 20 and 16 around a middle of 22 put
        // the title at 4 and the detail at 24.
        double top = area.midY() - (text.height + detail.height) / 2;
        m_textLabel->setFrame({x, top, width, text.height});
        m_detailTextLabel->setFrame({x, top + text.height, width, detail.height});
    } else if (m_detailTextLabel) {
        // Both value styles share this layout. The detail takes its width first, up to all of it,
        // and the title gets the rest: of 248 points, a 60-point detail leaves 188.
        Size detail = m_detailTextLabel->sizeThatFits({0, 0});
        detail.width = std::min(detail.width, width);
        m_textLabel->setFrame({x, area.midY() - text.height / 2, width - detail.width, text.height});
        m_detailTextLabel->setTextAlignment(TextAlignment::Right);
        m_detailTextLabel->setFrame({area.maxX() - detail.width, area.midY() - detail.height / 2, detail.width,
                                     detail.height});
    } else {
        m_textLabel->setFrame({x, area.midY() - text.height / 2, width, text.height});
    }
}

}
