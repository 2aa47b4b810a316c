// Diagnostics/CWMainView.cpp
#include <Diagnostics/CWMainView.h>
#include <Diagnostics/Shared/Views/CWDeviceVariant.h>
#include <UI/Font.h>

// Builds the middle of the main screen and lays it out with constraints. The constructor makes the
// spinner, the status label and the check mark, adds them as subviews and asks for a constraint
// pass; `updateConstraints` then places them with sizes that depend on the compact variant. Which
// of the three is visible is left to the callers, who reach them through the accessors.
CWMainView::CWMainView(const ui::Rect& frame)
    : ui::View(frame)
    , m_progressActivityView(QPProgressIndicatorView::createWithFrame({}))
    , m_statusLabel(CWLabel::create())
    , m_checkAnimationView(DACheckAnimationView::create({}, ui::Color::whiteColor(), 1.0))
{
    setBackgroundColor(ui::Color::blackColor());

    m_progressActivityView->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_progressActivityView->setContentHuggingPriority(750, ui::LayoutAxis::Horizontal);
    m_progressActivityView->setContentHuggingPriority(750, ui::LayoutAxis::Vertical);
    addSubview(m_progressActivityView);

    m_statusLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_statusLabel->setOpaque(false);
    m_statusLabel->setContentMode(ui::ContentMode::Left);
    m_statusLabel->setContentHuggingPriority(251, ui::LayoutAxis::Horizontal);
    m_statusLabel->setContentHuggingPriority(251, ui::LayoutAxis::Vertical);
    m_statusLabel->setTextAlignment(ui::TextAlignment::Center);
    m_statusLabel->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    // Longer text is cut at the end of the third line.
    m_statusLabel->setNumberOfLines(3);
    m_statusLabel->setFont(ui::Font::systemFont(isDeviceCompact() ? 15 : 16, ui::FontWeight::Regular));
    m_statusLabel->setTextColor(ui::Color::whiteColor());
    addSubview(m_statusLabel);

    m_checkAnimationView->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(m_checkAnimationView);
    setNeedsUpdateConstraints();
}

bool CWMainView::isDeviceCompact()
{
    return CWDeviceVariant::isDeviceCompact();
}

void CWMainView::updateConstraints()
{
    const bool compact = isDeviceCompact();
    auto& label = *m_statusLabel;
    auto& spinner = *m_progressActivityView;
    auto& check = *m_checkAnimationView;
    // The pass can run again and again, so the previous set goes first; otherwise several copies
    // of the same constraints would be active.
    ui::LayoutConstraint::deactivateConstraints(m_passConstraints);
    // Spinner and check mark hang from the same top edge. The view's height follows from the
    // spinner: on compact, a spinner 30 high puts the baseline, and so the view's bottom, at 30 +
    // 16.5 = 46.5.
    m_passConstraints = {
        label.widthAnchor().constraintEqualToConstant(compact ? 128 : 148),
        label.heightAnchor().constraintGreaterThanOrEqualToConstant(compact ? 15 : 16),
        label.centerXAnchor().constraintEqualToAnchor(centerXAnchor()),
        label.firstBaselineAnchor().constraintEqualToAnchor(spinner.bottomAnchor(), compact ? 16.5 : 18.5),
        bottomAnchor().constraintEqualToAnchor(label.firstBaselineAnchor()),
        spinner.centerXAnchor().constraintEqualToAnchor(centerXAnchor()),
        spinner.topAnchor().constraintEqualToAnchor(topAnchor()),
        check.widthAnchor().constraintEqualToConstant(compact ? 19.2 : 24),
        check.heightAnchor().constraintEqualToConstant(compact ? 14.4 : 18),
        check.centerXAnchor().constraintEqualToAnchor(centerXAnchor()),
        check.topAnchor().constraintEqualToAnchor(topAnchor()),
    };
    ui::LayoutConstraint::activateConstraints(m_passConstraints);
    ui::View::updateConstraints();
}
