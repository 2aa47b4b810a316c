// Diagnostics/Shared/Views/CWContentUnavailableView.cpp
#include <Diagnostics/Shared/Views/CWContentUnavailableView.h>
#include <Diagnostics/Shared/Views/CWPanelStyle.h>

namespace {

// Title top, and the title-to-message spacing before and after a title is set.
struct SpacingConstants {
    double titleTop, initialSpacing, titledSpacing;
};

// The tables are built once and live until the program ends, so the returned reference stays
// valid.
const SpacingConstants& constants(bool compact)
{
    static const SpacingConstants compactConstants{28.5, 2, 20};
    static const SpacingConstants regularConstants{35, 29, 48.5};
    return compact ? compactConstants : regularConstants;
}

// Asks for the size variant on each call and stores nothing.
const SpacingConstants& constants()
{
    return constants(CWContentUnavailableView::isDeviceCompact());
}

}

std::shared_ptr<CWContentUnavailableView> CWContentUnavailableView::create(const ui::Rect& frame,
                                                                           const std::optional<std::string>& title)
{
    return std::make_shared<CWContentUnavailableView>(frame, title);
}

// The spacing starts at the untitled value, 2 compact or 29 regular; titleDidChange moves it to 20
// or 48.5.
CWContentUnavailableView::CWContentUnavailableView(const ui::Rect& frame, const std::optional<std::string>& title)
    : CWMessagePanelView(frame, title, true)
    , m_spacingBase(constants().initialSpacing)
{
}

void CWContentUnavailableView::titleDidChange()
{
    titleLabel()->sizeToFit();
    setSpacingBase(constants().titledSpacing);
}

// The value is stored even before the constraint exists, and makeKeptConstraints picks it up
// later. Setting it also undoes any earlier shrinking.
void CWContentUnavailableView::setSpacingBase(double base)
{
    m_spacingBase = base;
    if (m_titleLabelToMessageLabelConstraint)
        m_titleLabelToMessageLabelConstraint->setConstant(base);
}

void CWContentUnavailableView::buttonTitleDidChange()
{
    m_buttonHeight = CWPanelStyle::buttonHeight(isDeviceCompact());
    if (m_actionButtonHeightConstraint)
        m_actionButtonHeightConstraint->setConstant(m_buttonHeight);
}

// With a base of 48.5, a height of 10 gives 38.5, and a second call gives 38.5 again, not 28.5; a
// height of 0 restores the base. The height itself is not stored.
void CWContentUnavailableView::shrinkHeight(double height)
{
    if (m_titleLabelToMessageLabelConstraint)
        m_titleLabelToMessageLabelConstraint->setConstant(m_spacingBase - height);
    setNeedsLayout();
}

double CWContentUnavailableView::titleTop(bool compact) const
{
    return constants(compact).titleTop;
}

void CWContentUnavailableView::makeKeptConstraints()
{
    // The null checks let this run repeatedly without stacking a second active constraint on the
    // same views.
    if (!m_titleLabelToMessageLabelConstraint) {
        // Measured from the title's last baseline, so a title of several lines pushes the message
        // down.
        m_titleLabelToMessageLabelConstraint =
            messageLabel()->topAnchor().constraintEqualToAnchor(titleLabel()->lastBaselineAnchor(), m_spacingBase);
        m_titleLabelToMessageLabelConstraint->setActive(true);
    }
    if (!m_actionButtonHeightConstraint) {
        m_actionButtonHeightConstraint = actionButton()->heightAnchor().constraintEqualToConstant(m_buttonHeight);
        m_actionButtonHeightConstraint->setActive(true);
    }
}
