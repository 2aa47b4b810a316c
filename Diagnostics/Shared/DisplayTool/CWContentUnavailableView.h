// Diagnostics/Shared/DisplayTool/CWContentUnavailableView.h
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

namespace displaytool {

// The display pattern tool's message panel: the older, simpler form of the app's panel. Its spacings and
// button height are fixed constants made on every constraint pass, the message font never shrinks, and there
// is no height shrinking.
class CWContentUnavailableView : public ui::ScrollView {
public:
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
    void updateConstraints() override;
    static bool isDeviceCompact();

    const std::shared_ptr<ui::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<ui::Label>& messageLabel() const { return m_messageLabel; }
    const std::shared_ptr<ZUICButton>& actionButton() const { return m_actionButton; }

private:
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Label> m_messageLabel;
    std::shared_ptr<ZUICButton> m_actionButton;
    std::optional<std::string> m_buttonTitle;
    std::function<void()> m_buttonAction;
    std::vector<std::shared_ptr<ui::LayoutConstraint>> m_passConstraints;   // remade on every pass
};

}
