// platform/Zestor/ZUICActionSheetView.h
#pragma once
#include <UI/Label.h>
#include <UI/ScrollView.h>
#include <Zestor/ZUICButton.h>
#include <memory>
#include <vector>

// The scrolling page of an action or alert sheet, top to bottom: the cancel button in the status-bar row, an
// optional header view, the title, the message, then the rows (group titles and action buttons), each row the
// width of the screen less one point on each side. The crown scrolls it.
class ZUICActionSheetView : public ui::ScrollView {
public:
    explicit ZUICActionSheetView(const ui::Rect& frame = {});

    const std::shared_ptr<ZUICButton>& cancelButton() const { return m_cancelButton; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<ui::Label>& messageLabel() const { return m_messageLabel; }

    void setHeaderView(std::shared_ptr<ui::View> view);
    // Rows in order; a row's height is its size that fits the row width (a platter button's is fixed).
    void setRows(std::vector<std::shared_ptr<ui::View>> rows);
    const std::vector<std::shared_ptr<ui::View>>& rows() const { return m_rows; }

    void layoutSubviews() override;

private:
    std::shared_ptr<ZUICButton> m_cancelButton;
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Label> m_messageLabel;
    std::shared_ptr<ui::View> m_headerView;
    std::vector<std::shared_ptr<ui::View>> m_rows;
};
