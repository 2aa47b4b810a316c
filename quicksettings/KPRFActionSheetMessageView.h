// quicksettings/KPRFActionSheetMessageView.h
#pragma once
#include <UI/Label.h>
#include <UI/View.h>
#include <memory>
#include <string>

// A header of the route picker: one white, centred message of any number of lines, 12 points below the top.
class KPRFActionSheetMessageView : public ui::View {
public:
    const std::shared_ptr<ui::Label>& label();
    std::string message() { return label()->text(); }
    void setMessage(const std::string& message);
    ui::Size sizeThatFits(const ui::Size& size) const override;
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Label> m_label;
};
