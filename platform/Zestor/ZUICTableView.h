// platform/Zestor/ZUICTableView.h
#pragma once
#include <UI/TableView.h>

// The framework's data source and delegate are the toolkit's.
using ZUICTableViewDataSource = ui::TableViewDataSource;
using ZUICTableViewDelegate = ui::TableViewDelegate;

// The framework's table: black, rows of the device's platter height, crown scrolling, and a bottom padding
// (empty space after the last row, so the last row can be scrolled up from the screen's curved edge).
class ZUICTableView : public ui::TableView {
public:
    explicit ZUICTableView(const ui::Rect& frame = {}, ui::TableViewStyle style = ui::TableViewStyle::Plain);

    double bottomPadding() const { return m_bottomPadding; }
    void setBottomPadding(double padding);
    void layoutSubviews() override;

private:
    double m_bottomPadding;
};
