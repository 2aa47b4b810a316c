// platform/Zestor/ZUICActionSheetGroup.h
#pragma once
#include <Zestor/ZUICActionSheetItem.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class View;
}

// A run of actions in a sheet under an optional title or header view.
class ZUICActionSheetGroup : public core::Object {
public:
    using Items = std::vector<std::shared_ptr<ZUICActionSheetItem>>;

    // A call with actions alone resolves here and gives a group with no heading.
    static std::shared_ptr<ZUICActionSheetGroup> groupWithActions(Items actions, std::optional<std::string> title = {});
    static std::shared_ptr<ZUICActionSheetGroup> groupWithActions(Items actions, std::shared_ptr<ui::View> headerView);

    const Items& actions() const { return m_actions; }
    // Changes the model alone; a sheet already showing this group keeps its old rows until its
    // reloadActions() runs.
    void setActions(Items actions) { m_actions = std::move(actions); }
    const std::optional<std::string>& title() const { return m_title; }
    const std::shared_ptr<ui::View>& headerView() const { return m_headerView; }

private:
    Items m_actions;
    std::optional<std::string> m_title;
    // When set, the sheet shows this view and ignores the title.
    std::shared_ptr<ui::View> m_headerView;
};
