// Diagnostics/Shared/Views/DisplayTool/CWContentUnavailableView.cpp
#include <Diagnostics/Shared/Views/CWPanelStyle.h>
#include <Diagnostics/Shared/Views/DisplayTool/CWContentUnavailableView.h>

namespace displaytool {

// Adapts the shared message panel by handing its base class a title offset and two further
// constraints, each chosen by the compact flag.
std::shared_ptr<CWContentUnavailableView> CWContentUnavailableView::create(const ui::Rect& frame,
                                                                           const std::optional<std::string>& title)
{
    return std::make_shared<CWContentUnavailableView>(frame, title);
}

CWContentUnavailableView::CWContentUnavailableView(const ui::Rect& frame, const std::optional<std::string>& title)
    : CWMessagePanelView(frame, title, false)
{
}

double CWContentUnavailableView::titleTop(bool compact) const
{
    return compact ? 32.75 : 38;
}

void CWContentUnavailableView::addPassConstraints(std::vector<std::shared_ptr<ui::LayoutConstraint>>& constraints,
                                                  bool compact)
{
    // The gap starts at the title's bottom edge, so a taller title pushes the message down instead
    // of running into it: 21 points when compact, 29 otherwise.
    constraints.push_back(
        messageLabel()->topAnchor().constraintEqualToAnchor(titleLabel()->bottomAnchor(), compact ? 21 : 29));
    constraints.push_back(
        actionButton()->heightAnchor().constraintEqualToConstant(CWPanelStyle::buttonHeight(compact)));
}

}
