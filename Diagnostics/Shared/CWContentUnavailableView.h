// Diagnostics/Shared/CWContentUnavailableView.h
#pragma once
#include <Zestor/ZUICButton.h>
#include <UI/Label.h>
#include <UI/LayoutConstraint.h>
#include <UI/ScrollView.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A scrollable message panel: a title, a message below it and one optional action button at the bottom of its
// first screenful (hidden, with no height, until a button title is set). Its constants follow the watch's size
// variant.
//
// `shrinkHeight` lifts the message by a height measured from the spacing the title gave it, not from the
// current spacing: a panel shown again and again (the network panel comes and goes) keeps one place.
class CWContentUnavailableView : public ui::ScrollView {
public:
    // initWithFrame:title:
    static std::shared_ptr<CWContentUnavailableView> create(const ui::Rect& frame,
                                                            const std::optional<std::string>& title);
    CWContentUnavailableView(const ui::Rect& frame, const std::optional<std::string>& title);

    std::string title() const { return m_titleLabel->text(); }
    void setTitle(const std::string& title);
    std::string message() const { return m_messageLabel->text(); }
    void setMessage(const std::string& message);
    const std::optional<std::string>& buttonTitle() const { return m_buttonTitle; }
    void setButtonTitle(const std::optional<std::string>& title);
    const std::function<void()>& buttonAction() const { return m_buttonAction; }
    void setButtonAction(std::function<void()> action) { m_buttonAction = std::move(action); }
    void _actionButtonPressed();

    double messageLabelHeight() const;
    double messageLabelOffsetFromBottom() const;
    void shrinkHeight(double height);
    void updateConstraints() override;
    static bool isDeviceCompact();

    const std::shared_ptr<ui::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<ui::Label>& messageLabel() const { return m_messageLabel; }
    const std::shared_ptr<ZUICButton>& actionButton() const { return m_actionButton; }
    const std::shared_ptr<ui::LayoutConstraint>& titleLabelToMessageLabelConstraint() const
    {
        return m_titleLabelToMessageLabelConstraint;
    }
    const std::shared_ptr<ui::LayoutConstraint>& actionButtonHeightConstraint() const
    {
        return m_actionButtonHeightConstraint;
    }

private:
    void setSpacingBase(double base);

    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Label> m_messageLabel;
    std::shared_ptr<ZUICButton> m_actionButton;
    std::optional<std::string> m_buttonTitle;
    std::function<void()> m_buttonAction;
    std::shared_ptr<ui::LayoutConstraint> m_titleLabelToMessageLabelConstraint;
    std::shared_ptr<ui::LayoutConstraint> m_actionButtonHeightConstraint;
    std::vector<std::shared_ptr<ui::LayoutConstraint>> m_passConstraints;   // remade on every pass
    double m_spacingBase;        // the title-to-message spacing before any shrinking
    double m_buttonHeight = 0;   // none until a button title is set
};
