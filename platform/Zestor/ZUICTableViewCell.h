// platform/Zestor/ZUICTableViewCell.h
#pragma once
#include <UI/TableViewCell.h>
#include <string>

// The framework's table row: its content on a rounded dark-grey platter, white text and a grey detail line.
class ZUICTableViewCell : public ui::TableViewCell {
public:
    ZUICTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    void setHighlighted(bool highlighted, bool animated) override;
    void setSelected(bool selected, bool animated) override;

private:
    void showPlatter();
};
