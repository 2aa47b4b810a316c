// Diagnostics/CWHistoryViewCell.h
#pragma once
#include <Zestor/ZUICTableViewCell.h>
#include <memory>
#include <string>

// A history row: the suite's name with its start time below it. Always the subtitle style, whatever is asked.
class CWHistoryViewCell : public ZUICTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "CWHistoryCell";
    CWHistoryViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
        : ZUICTableViewCell(ui::TableViewCellStyle::Subtitle, reuseIdentifier)
    {
        (void)style;
    }
};
