// Diagnostics/Shared/Views/CWMessagePanelView.h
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

// What both forms of the message panel do alike: a scrollable panel with a title, a message below it and one
// action button (hidden until a button title is set), and a constraint pass that remakes its unkept
// constraints every time. Each form adds its own spacings and its own reaction to a new title or button title.
class CWMessagePanelView : public ui::ScrollView {
public:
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
    void updateConstraints() override;
    static bool isDeviceCompact();

    const std::shared_ptr<ui::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<ui::Label>& messageLabel() const { return m_messageLabel; }
    const std::shared_ptr<ZUICButton>& actionButton() const { return m_actionButton; }

protected:
    // `messageShrinksToFit`: the message font may shrink to fit the width.
    CWMessagePanelView(const ui::Rect& frame, const std::optional<std::string>& title, bool messageShrinksToFit);

    // Called after a new title is set, before the panel asks for a layout.
    virtual void titleDidChange() {}
    // Called after the button's title is set, before the button is shown.
    virtual void buttonTitleDidChange() {}
    // The title's distance from the panel's top.
    virtual double titleTop(bool compact) const = 0;
    // Constraints of this form remade on every pass, besides the shared ones.
    virtual void addPassConstraints(std::vector<std::shared_ptr<ui::LayoutConstraint>>&, bool) {}
    // Constraints this form makes once and keeps, made after the pass's ones are active.
    virtual void makeKeptConstraints() {}

private:
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Label> m_messageLabel;
    std::shared_ptr<ZUICButton> m_actionButton;
    std::optional<std::string> m_buttonTitle;
    std::function<void()> m_buttonAction;
    std::vector<std::shared_ptr<ui::LayoutConstraint>> m_passConstraints;   // remade on every pass
};
