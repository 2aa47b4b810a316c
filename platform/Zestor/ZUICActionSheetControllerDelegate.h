// platform/Zestor/ZUICActionSheetControllerDelegate.h
#pragma once
#include <UI/TableView.h>
#include <optional>

class ZUICActionSheetController;

// Hears a sheet's taps and its end. Every call is optional. The index path is the group (section) and the
// action in it (row); a sheet cancelled without an action reports none.
class ZUICActionSheetControllerDelegate {
public:
    virtual ~ZUICActionSheetControllerDelegate() = default;
    virtual void actionSheetControllerWillTapActionAtIndexPath(ZUICActionSheetController& controller,
                                                               const ui::IndexPath& indexPath)
    {
        (void)controller, (void)indexPath;
    }
    virtual void actionSheetControllerWillDismissWithActionAtIndexPath(ZUICActionSheetController& controller,
                                                                       std::optional<ui::IndexPath> indexPath)
    {
        (void)controller, (void)indexPath;
    }
    virtual void actionSheetControllerDidDismissWithActionAtIndexPath(ZUICActionSheetController& controller,
                                                                      std::optional<ui::IndexPath> indexPath)
    {
        (void)controller, (void)indexPath;
    }
};
