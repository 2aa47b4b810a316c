// Diagnostics/CWHistoryViewController.cpp
#include <Core/DateFormat.h>
#include <Diagnostics/CWHistoryViewCell.h>
#include <Diagnostics/CWHistoryViewController.h>
#include <Diagnostics/Shared/Engine/DALocalization.h>

// Shows the started suites as a plain table that cannot be selected, one row per dictionary in the
// list. The list starts empty, so the table works before setHistory() is called. Row counts and
// cells are read from the list on each request, with no copy kept here.
CWHistoryViewController::CWHistoryViewController()
    : m_history(std::make_shared<std::vector<core::Dictionary>>())
{
}

void CWHistoryViewController::viewDidLoad()
{
    ZUICTableViewController::viewDidLoad();
    setTitle(DALocalizedString("HISTORY"));
    auto table = tableView();
    table->registerCell(CWHistoryViewCell::kReuseIdentifier, [](const std::string& identifier) {
        return std::make_shared<CWHistoryViewCell>(ui::TableViewCellStyle::Default, identifier);
    });
    table->setAllowsSelection(false);
    table->setBackgroundColor(ui::Color::blackColor());
}

int64_t CWHistoryViewController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t)
{
    return static_cast<int64_t>(m_history->size());
}

std::string CWHistoryViewController::timeText(const core::Dictionary& entry)
{
    auto time = entry.get("time");
    // An entry whose time is missing or is not a date gets an empty detail line.
    if (!time || !time->ifDate())
        return {};
    core::DateFormat formatter("h:mm a", core::DateFormat::Zone::Local);
    return formatter.format(*time->ifDate()).value_or("");
}

std::shared_ptr<ui::TableViewCell> CWHistoryViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                           const ui::IndexPath& path)
{
    auto cell = table.dequeueReusableCell(CWHistoryViewCell::kReuseIdentifier, path);
    // The list is shared and may change between the row count and this call, so the index is
    // checked again.
    if (!cell || path.row < 0 || static_cast<size_t>(path.row) >= m_history->size())
        return cell;
    const auto& entry = (*m_history)[static_cast<size_t>(path.row)];
    auto name = entry.get("suiteName");
    // An empty text is set even without a name, since a reused cell may still show another row's.
    cell->textLabel()->setText(name && name->ifString() ? *name->ifString() : "");
    if (cell->detailTextLabel())
        cell->detailTextLabel()->setText(timeText(entry));
    return cell;
}
