// Diagnostics/Shared/Views/DisplayTool/CWContentUnavailableView.h
#pragma once
#include <Diagnostics/Shared/Views/CWMessagePanelView.h>
#include <memory>
#include <optional>
#include <string>

namespace displaytool {

// The display pattern tool's message panel: the older, simpler form of the app's panel. Its spacings and
// button height are fixed constants made on every constraint pass, the message font never shrinks, and there
// is no height shrinking.
class CWContentUnavailableView : public CWMessagePanelView {
public:
    static std::shared_ptr<CWContentUnavailableView> create(const ui::Rect& frame,
                                                            const std::optional<std::string>& title);
    CWContentUnavailableView(const ui::Rect& frame, const std::optional<std::string>& title);

protected:
    double titleTop(bool compact) const override;
    void addPassConstraints(std::vector<std::shared_ptr<ui::LayoutConstraint>>& constraints,
                            bool compact) override;
};

}
