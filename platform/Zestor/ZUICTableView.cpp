/*
 * Sets up the black table from the current layout and keeps its bottom content inset equal to the
 * stored padding.
 */
#include <Zestor/ZUICLayout.h>
#include <Zestor/ZUICTableView.h>

ZUICTableView::ZUICTableView(const ui::Rect& frame, ui::TableViewStyle style)
    : ui::TableView(frame, style), m_bottomPadding(ZUICLayout::current().buttonHeight)
{
    setBackgroundColor(ui::Color::blackColor());
    // The row includes the gap between platters: 42 + 5 = 47 on the regular layout, 38 + 4 = 42 on
    // the compact one.
    setRowHeight(ZUICLayout::current().buttonHeight + ZUICLayout::current().buttonSpacing);
    setCrownInputScrollDirection(ui::CrownScrollDirection::Vertical);
}

void ZUICTableView::setBottomPadding(double padding)
{
    // A negative padding counts as 0. The inset itself changes in the next layoutSubviews.
    m_bottomPadding = padding < 0 ? 0 : padding;
    setNeedsLayout();
}

void ZUICTableView::layoutSubviews()
{
    ui::TableView::layoutSubviews();
    ui::EdgeInsets insets = contentInset();
    // Only the bottom edge is replaced, and only when it differs, so a settled table is not
    // written to on each layout pass.
    if (insets.bottom != m_bottomPadding) {
        insets.bottom = m_bottomPadding;
        setContentInset(insets);
    }
}
