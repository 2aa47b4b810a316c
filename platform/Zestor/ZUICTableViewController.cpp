/*
 * Builds a screen whose view is a ZUICTableView that asks the controller for its rows. The
 * defaults here describe an empty table, so a subclass overrides the row count and the cell method
 * together.
 */
#include <UI/Screen.h>
#include <Zestor/ZUICTableViewController.h>

ZUICTableViewController::ZUICTableViewController(ui::TableViewStyle style) : m_style(style) {}

std::shared_ptr<ZUICTableView> ZUICTableViewController::tableView()
{
    // Empty when a subclass has set a view of another kind, so callers check the result.
    return std::dynamic_pointer_cast<ZUICTableView>(view());
}

void ZUICTableViewController::loadView()
{
    auto table = std::make_shared<ZUICTableView>(ui::Screen::mainScreen()->bounds(), m_style);
    // shared_from_this needs the controller to be owned by a shared_ptr before its view loads.
    auto self = shared_from_this();
    table->setDataSource(std::dynamic_pointer_cast<ZUICTableViewDataSource>(self));
    table->setTableDelegate(std::dynamic_pointer_cast<ZUICTableViewDelegate>(self));
    setView(table);
}

void ZUICTableViewController::viewWillAppear(bool animated)
{
    ZUICViewController::viewWillAppear(animated);
    // Reloading on each appearance picks up data that changed while the screen was away.
    if (auto table = tableView())
        table->reloadData();
}

int64_t ZUICTableViewController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) { return 0; }

std::shared_ptr<ui::TableViewCell> ZUICTableViewController::tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                                           const ui::IndexPath&)
{
    return std::make_shared<ZUICTableViewCell>(ui::TableViewCellStyle::Default, std::string());
}
