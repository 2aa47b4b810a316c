// Testery/Common/testing/DAAlertChoice.h
#pragma once
#include <UI/ViewController.h>
#include <Zestor/ZUICActionSheetItem.h>
#include <Zestor/ZUICAlertSheetController.h>
#include <gtest/gtest.h>

// Answers the alert sheet a test presents, as the wearer's tap on one of its actions would: the sheet goes,
// then the action runs.
inline void chooseAlertAction(const std::shared_ptr<ui::ViewController>& presenter, size_t action)
{
    auto alert = std::dynamic_pointer_cast<ZUICAlertSheetController>(presenter->presentedViewController());
    ASSERT_NE(alert, nullptr) << "no alert is shown";
    ASSERT_LT(action, alert->actions().size());
    auto item = alert->actions().at(action);
    presenter->dismissViewController(false);
    item->actionHandler()(item);
}
