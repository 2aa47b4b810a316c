// Diagnostics/Shared/Views/CWContentUnavailableView.h
#pragma once
#include <Diagnostics/Shared/Views/CWMessagePanelView.h>
#include <memory>
#include <optional>
#include <string>

// A scrollable message panel: a title, a message below it and one optional action button at the bottom of its
// first screenful (hidden, with no height, until a button title is set). Its constants follow the watch's size
// variant.
//
// `shrinkHeight` lifts the message by a height measured from the spacing the title gave it, not from the
// current spacing: a panel shown again and again (the network panel comes and goes) keeps one place.
class CWContentUnavailableView : public CWMessagePanelView {
public:
    // initWithFrame:title:
    static std::shared_ptr<CWContentUnavailableView> create(const ui::Rect& frame,
                                                            const std::optional<std::string>& title);
    CWContentUnavailableView(const ui::Rect& frame, const std::optional<std::string>& title);

    void shrinkHeight(double height);

    const std::shared_ptr<ui::LayoutConstraint>& titleLabelToMessageLabelConstraint() const
    {
        return m_titleLabelToMessageLabelConstraint;
    }
    const std::shared_ptr<ui::LayoutConstraint>& actionButtonHeightConstraint() const
    {
        return m_actionButtonHeightConstraint;
    }

protected:
    void titleDidChange() override;
    void buttonTitleDidChange() override;
    double titleTop(bool compact) const override;
    void makeKeptConstraints() override;

private:
    void setSpacingBase(double base);

    std::shared_ptr<ui::LayoutConstraint> m_titleLabelToMessageLabelConstraint;
    std::shared_ptr<ui::LayoutConstraint> m_actionButtonHeightConstraint;
    double m_spacingBase;        // the title-to-message spacing before any shrinking
    double m_buttonHeight = 0;   // none until a button title is set
};
