// Diagnostics/Shared/DisplayTool/CWContentUnavailableView.cpp
#include <Diagnostics/Shared/CWDeviceVariant.h>
#include <Diagnostics/Shared/CWPanelStyle.h>
#include <Diagnostics/Shared/DisplayTool/CWContentUnavailableView.h>

namespace displaytool {

std::shared_ptr<CWContentUnavailableView> CWContentUnavailableView::create(const ui::Rect& frame,
                                                                           const std::optional<std::string>& title)
{
    return std::make_shared<CWContentUnavailableView>(frame, title);
}

CWContentUnavailableView::CWContentUnavailableView(const ui::Rect& frame, const std::optional<std::string>& title)
    : ui::ScrollView(frame)
    , m_titleLabel(ui::Label::create())
    , m_messageLabel(ui::Label::create())
    , m_actionButton(ZUICButton::buttonWithType(ZUICButton::kTypePlatter))
{
    CWPanelStyle::configurePanel(*this);
    CWPanelStyle::configureTitleLabel(*m_titleLabel);
    m_titleLabel->setText(title.value_or(""));
    CWPanelStyle::configureMessageLabel(*m_messageLabel, false);
    CWPanelStyle::configureButton(*m_actionButton);
    // The view holds the button and the button holds this action, so a strong pointer to the view
    // here would form a cycle.
    m_actionButton->addAction([this](ui::Control&) { _actionButtonPressed(); }, ui::ControlEvent::TouchUpInside);

    setNeedsUpdateConstraints();
    addSubview(m_titleLabel);
    addSubview(m_messageLabel);
    addSubview(m_actionButton);
}

bool CWContentUnavailableView::isDeviceCompact()
{
    return CWDeviceVariant::isDeviceCompact();
}

void CWContentUnavailableView::setTitle(const std::string& title)
{
    if (m_titleLabel->text() == title)
        return;
    m_titleLabel->setText(title);
    setNeedsLayout();
}

void CWContentUnavailableView::setMessage(const std::string& message)
{
    if (m_messageLabel->text() == message)
        return;
    m_messageLabel->setText(message);
    // Sizes the label at once, so messageLabelHeight() reflects the new text before the next
    // layout pass.
    m_messageLabel->sizeToFit();
    setNeedsLayout();
}

void CWContentUnavailableView::setButtonTitle(const std::optional<std::string>& title)
{
    // The second test lets a first call with no title through: unset equals unset, yet the empty
    // text must still be stored and the button shown.
    if (m_buttonTitle == title && m_buttonTitle)
        return;
    m_buttonTitle = title.value_or("");
    m_actionButton->setTitle(*m_buttonTitle, ui::ControlState::Normal);
    m_actionButton->setHidden(false);
    setNeedsLayout();
}

void CWContentUnavailableView::_actionButtonPressed()
{
    if (m_buttonAction) {
        // Runs a copy, because the action may call setButtonAction() and would otherwise destroy
        // the function that is still running.
        auto action = m_buttonAction;
        action();
    }
}

double CWContentUnavailableView::messageLabelHeight() const
{
    return m_messageLabel->frame().height();
}

double CWContentUnavailableView::messageLabelOffsetFromBottom() const
{
    auto message = m_messageLabel->frame();
    // With a height of 200 and a message at y 120 that is 30 high, the result is 50; it turns
    // negative when the message reaches below the bounds.
    return bounds().height() - (message.y() + message.height());
}

void CWContentUnavailableView::updateConstraints()
{
    const bool compact = isDeviceCompact();
    // The previous pass's constraints must go first; after a change of the compact state, old and
    // new spacings such as 38 and 32.75 would both be active and conflict.
    ui::LayoutConstraint::deactivateConstraints(m_passConstraints);
    m_passConstraints =
        CWPanelStyle::sharedConstraints(*this, *m_titleLabel, *m_messageLabel, *m_actionButton, compact);
    m_passConstraints.push_back(m_titleLabel->topAnchor().constraintEqualToAnchor(topAnchor(), compact ? 32.75 : 38));
    m_passConstraints.push_back(
        m_messageLabel->topAnchor().constraintEqualToAnchor(m_titleLabel->bottomAnchor(), compact ? 21 : 29));
    m_passConstraints.push_back(
        m_actionButton->heightAnchor().constraintEqualToConstant(CWPanelStyle::buttonHeight(compact)));
    ui::LayoutConstraint::activateConstraints(m_passConstraints);
    // The base class runs last, once the new set is active.
    ui::ScrollView::updateConstraints();
}

}
