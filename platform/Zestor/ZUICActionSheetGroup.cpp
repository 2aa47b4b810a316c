/*
 * Builds a group in one of two forms: actions under an optional title, or actions under a header
 * view. Each factory leaves the other kind of heading unset, so a group made here does not carry
 * both.
 */
#include <Zestor/ZUICActionSheetGroup.h>

#include <UI/View.h>

std::shared_ptr<ZUICActionSheetGroup> ZUICActionSheetGroup::groupWithActions(Items actions,
                                                                             std::optional<std::string> title)
{
    auto group = std::make_shared<ZUICActionSheetGroup>();
    group->m_actions = std::move(actions);
    group->m_title = std::move(title);
    return group;
}

std::shared_ptr<ZUICActionSheetGroup> ZUICActionSheetGroup::groupWithActions(Items actions,
                                                                             std::shared_ptr<ui::View> headerView)
{
    auto group = std::make_shared<ZUICActionSheetGroup>();
    group->m_actions = std::move(actions);
    group->m_headerView = std::move(headerView);
    return group;
}
