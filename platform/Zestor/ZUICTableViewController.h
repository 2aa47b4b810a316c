// platform/Zestor/ZUICTableViewController.h
#pragma once
#include <Zestor/ZUICTableView.h>
#include <Zestor/ZUICTableViewCell.h>
#include <Zestor/ZUICViewController.h>
#include <memory>

// A screen that is one table: the controller's view is a ZUICTableView whose data source and delegate are the
// controller. Subclasses answer the data-source calls; the table reloads each time the screen appears.
class ZUICTableViewController : public ZUICViewController, public ZUICTableViewDataSource,
                                public ZUICTableViewDelegate {
public:
    explicit ZUICTableViewController(ui::TableViewStyle style = ui::TableViewStyle::Plain);

    std::shared_ptr<ZUICTableView> tableView();   // loads the view
    void loadView() override;
    void viewWillAppear(bool animated) override;

    int64_t tableViewNumberOfRowsInSection(ui::TableView& tableView, int64_t section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;

private:
    ui::TableViewStyle m_style;
};
