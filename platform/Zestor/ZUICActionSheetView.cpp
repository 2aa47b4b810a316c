/*
 * Builds and stacks the parts of a sheet page. The constructor creates the cancel button and
 * labels once, setHeaderView() and setRows() swap the variable parts in and out as subviews, and
 * layoutSubviews() walks down the page with a running y, measuring each visible part at the
 * available width. The final y sets the scrollable height, so a change to texts or rows needs a
 * new layout pass.
 */
#include <Zestor/ZUICActionSheetView.h>

#include <UI/Font.h>
#include <UI/ResourceBundle.h>
#include <Zestor/ZUICLayout.h>
#include <algorithm>
#include <limits>

ZUICActionSheetView::ZUICActionSheetView(const ui::Rect& frame) : ui::ScrollView(frame)
{
    const auto& layout = ZUICLayout::current();
    setBackgroundColor(ui::Color::blackColor());
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    setCrownInputScrollDirection(ui::CrownScrollDirection::Vertical);

    m_cancelButton = ZUICButton::buttonWithType(ZUICButton::kTypePlain);
    m_cancelButton->setTitle(ui::ResourceBundle::mainBundle()->localizedString("CANCEL", "Cancel"),
                             ui::ControlState::Normal);
    m_cancelButton->titleLabel()->setFont(ui::Font::systemFont(layout.cancelFontSize, ui::FontWeight::Regular));
    m_cancelButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    addSubview(m_cancelButton);

    auto makeLabel = [&](double size, ui::FontWeight weight, const ui::Color& color) {
        auto label = ui::Label::create();
        label->setFont(ui::Font::systemFont(size, weight));
        label->setTextColor(color);
        label->setTextAlignment(ui::TextAlignment::Center);
        // Zero lines means no limit, so long texts wrap and layoutSubviews() gives them the height
        // they need.
        label->setNumberOfLines(0);
        label->setLineBreakMode(ui::LineBreakMode::WordWrap);
        label->setBackgroundColor(ui::Color::clearColor());
        label->setOpaque(false);
        addSubview(label);
        return label;
    };
    m_titleLabel = makeLabel(layout.titleFontSize, ui::FontWeight::Semibold, ui::Color::whiteColor());
    m_messageLabel = makeLabel(layout.bodyFontSize, ui::FontWeight::Regular, ui::Color::lightGrayColor());
}

void ZUICActionSheetView::setHeaderView(std::shared_ptr<ui::View> view)
{
    if (m_headerView)
        m_headerView->removeFromSuperview();
    m_headerView = std::move(view);
    if (m_headerView)
        addSubview(m_headerView);
    setNeedsLayout();
}

void ZUICActionSheetView::setRows(std::vector<std::shared_ptr<ui::View>> rows)
{
    // The old rows leave before the new ones are added, because a view such as a group's header
    // can be in both lists; in the reverse order it would end up removed.
    for (auto& row : m_rows)
        row->removeFromSuperview();
    m_rows = std::move(rows);
    for (auto& row : m_rows)
        addSubview(row);
    setNeedsLayout();
}

void ZUICActionSheetView::layoutSubviews()
{
    const auto& layout = ZUICLayout::current();
    const double width = bounds().size.width;
    const double textWidth = std::max(0.0, width - 2 * layout.sideMargin);
    const double unbounded = std::numeric_limits<double>::max();

    m_cancelButton->setFrame({layout.sideMargin, 0, width / 2, layout.topInset});
    // Content starts below the cancel row even when that button is hidden.
    double y = layout.topInset;

    if (m_headerView && !m_headerView->isHidden()) {
        double h = m_headerView->sizeThatFits({width, unbounded}).height;
        m_headerView->setFrame({0, y, width, h});
        y += h + layout.buttonSpacing;
    }
    bool anyText = false;
    for (auto* label : {m_titleLabel.get(), m_messageLabel.get()}) {
        bool shown = !label->text().empty() && !label->isHidden();
        // An empty or hidden label collapses to no height and leaves y alone, so no gap is left
        // for it.
        if (!shown) {
            label->setFrame({layout.sideMargin, y, textWidth, 0});
            continue;
        }
        double h = label->sizeThatFits({textWidth, unbounded}).height;
        label->setFrame({layout.sideMargin, y, textWidth, h});
        // A title 20 high at y 30 puts the message at 52.
        y += h + 2;
        anyText = true;
    }
    if (anyText)
        y += layout.textToButtons;

    for (auto& row : m_rows) {
        if (row->isHidden())
            continue;
        double h = row->sizeThatFits({width - 2, unbounded}).height;
        row->setFrame({1, y, width - 2, h});
        y += h + layout.buttonSpacing;
    }
    // After at least one visible row, y includes the gap below the last one; a short page is
    // stretched to the full height of the view.
    setContentSize({width, std::max(y, bounds().size.height)});
}
