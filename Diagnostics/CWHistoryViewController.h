// Diagnostics/CWHistoryViewController.h
#pragma once
#include <Core/Value.h>
#include <Zestor/ZUICTableViewController.h>
#include <memory>
#include <vector>

// The suites started during this run of the app, oldest first, each with its start time. Each entry is a
// dictionary with "suiteName" (string) and "time" (date). The list is the main screen's own: rows it appends
// while this screen is open show when the table reloads.
class CWHistoryViewController : public ZUICTableViewController {
public:
    using History = std::shared_ptr<std::vector<core::Dictionary>>;

    static std::shared_ptr<CWHistoryViewController> create() { return std::make_shared<CWHistoryViewController>(); }
    CWHistoryViewController();

    const History& history() const { return m_history; }
    // Keeps the list itself, not a copy.
    void setHistory(History history)
    {
        m_history = history ? std::move(history) : std::make_shared<std::vector<core::Dictionary>>();
    }

    void viewDidLoad() override;
    int64_t numberOfSectionsInTableView(ui::TableView&) override { return 1; }
    int64_t tableViewNumberOfRowsInSection(ui::TableView& table, int64_t section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ui::IndexPath& path) override;

    // The detail line of an entry: its time in the short time style, or empty without one.
    static std::string timeText(const core::Dictionary& entry);

private:
    History m_history;
};
