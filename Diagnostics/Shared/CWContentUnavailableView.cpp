// Diagnostics/Shared/CWContentUnavailableView.cpp
#include <Diagnostics/Shared/CWContentUnavailableView.h>
#include <Diagnostics/Shared/CWDeviceVariant.h>
#include <Diagnostics/Shared/CWPanelStyle.h>

namespace {

// Title top, and the title-to-message spacing before and after a title is set.
struct SpacingConstants {
    // Which of the two value sets applies depends on the watch's size variant alone, so a title
    // change moves between initialSpacing and titledSpacing within one set.
    double titleTop, initialSpacing, titledSpacing;
};

const SpacingConstants& constants()
{
    // Both sets are function-local statics, built once and never destroyed before exit, so the
    // returned reference stays good for each caller.
    static const SpacingConstants compact{28.5, 2, 20};
    static const SpacingConstants regular{35, 29, 48.5};
    return CWContentUnavailableView::isDeviceCompact() ? compact : regular;
}

}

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
    , m_spacingBase(constants().initialSpacing)
{
    CWPanelStyle::configurePanel(*this);
    CWPanelStyle::configureTitleLabel(*m_titleLabel);
    // A title given here sets only the text. The spacing stays at initialSpacing until setTitle
    // brings in a different text.
    m_titleLabel->setText(title.value_or(""));
    CWPanelStyle::configureMessageLabel(*m_messageLabel, true);
    CWPanelStyle::configureButton(*m_actionButton);
    // The button's action must not keep the panel alive: the panel owns the button.
    m_actionButton->addAction(
        [this](ui::Control&) { _actionButtonPressed(); }, ui::ControlEvent::TouchUpInside);

    // The layout constraints are made in updateConstraints, not here. Until that pass the two kept
    // constraint pointers are null, which is why the setters test them.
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
    // An unchanged title leaves the spacing alone too, so a lift made by shrinkHeight survives.
    if (m_titleLabel->text() == title)
        return;
    m_titleLabel->setText(title);
    m_titleLabel->sizeToFit();
    // This writes the full titled spacing into the constraint and so undoes an earlier
    // shrinkHeight.
    setSpacingBase(constants().titledSpacing);
    setNeedsLayout();
}

void CWContentUnavailableView::setSpacingBase(double base)
{
    // The base is stored even when the constraint does not exist yet, because updateConstraints
    // builds the constraint from it.
    m_spacingBase = base;
    if (m_titleLabelToMessageLabelConstraint)
        m_titleLabelToMessageLabelConstraint->setConstant(base);
}

void CWContentUnavailableView::setMessage(const std::string& message)
{
    if (m_messageLabel->text() == message)
        return;
    m_messageLabel->setText(message);
    m_messageLabel->sizeToFit();
    setNeedsLayout();
}

void CWContentUnavailableView::setButtonTitle(const std::optional<std::string>& title)
{
    // Only a repeat of a stored title is skipped. The second test lets the first call through even
    // when both sides are none.
    if (m_buttonTitle == title && m_buttonTitle)
        return;
    m_buttonTitle = title.value_or("");
    m_actionButton->setTitle(*m_buttonTitle, ui::ControlState::Normal);
    // The height leaves its initial 0 here. If the constraint is not made yet, updateConstraints
    // picks the value up from m_buttonHeight.
    m_buttonHeight = CWPanelStyle::buttonHeight(isDeviceCompact());
    if (m_actionButtonHeightConstraint)
        m_actionButtonHeightConstraint->setConstant(m_buttonHeight);
    m_actionButton->setHidden(false);
    setNeedsLayout();
}

void CWContentUnavailableView::_actionButtonPressed()
{
    if (m_buttonAction) {
        // The copy keeps the running function object alive if the action calls setButtonAction and
        // replaces the stored one.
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
    // Both values come from the current frames, so layout must have run. With bounds 200 high and
    // a message at y 120, 50 high, the result is 30; a message reaching below the bounds gives a
    // negative number.
    auto message = m_messageLabel->frame();
    return bounds().height() - (message.y() + message.height());
}

void CWContentUnavailableView::shrinkHeight(double height)
{
    // The base itself is not changed, so calls do not add up: from a base of 20, shrinkHeight(15)
    // gives 5 however often it is called, and shrinkHeight(0) restores 20.
    if (m_titleLabelToMessageLabelConstraint)
        m_titleLabelToMessageLabelConstraint->setConstant(m_spacingBase - height);
    setNeedsLayout();
}

void CWContentUnavailableView::updateConstraints()
{
    // The unkept constraints are made anew on every pass (the screen size may have changed): the last pass's
    // ones go first so that they do not pile up.
    ui::LayoutConstraint::deactivateConstraints(m_passConstraints);
    m_passConstraints =
        CWPanelStyle::sharedConstraints(*this, *m_titleLabel, *m_messageLabel, *m_actionButton, isDeviceCompact());
    m_passConstraints.push_back(m_titleLabel->topAnchor().constraintEqualToAnchor(topAnchor(), constants().titleTop));
    ui::LayoutConstraint::activateConstraints(m_passConstraints);
    // This constraint and the button height below are made once and kept, since the setters change
    // their constants later. Making them anew on each pass would lose the current lift.
    if (!m_titleLabelToMessageLabelConstraint) {
        m_titleLabelToMessageLabelConstraint =
            m_messageLabel->topAnchor().constraintEqualToAnchor(m_titleLabel->lastBaselineAnchor(), m_spacingBase);
        m_titleLabelToMessageLabelConstraint->setActive(true);
    }
    if (!m_actionButtonHeightConstraint) {
        m_actionButtonHeightConstraint = m_actionButton->heightAnchor().constraintEqualToConstant(m_buttonHeight);
        m_actionButtonHeightConstraint->setActive(true);
    }
    ui::ScrollView::updateConstraints();
}
