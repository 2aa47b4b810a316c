// migration/MRLAlertSheetViewControllerDelegate.h
#pragma once
#include <UI/TableView.h>

class MRLAlertSheetViewController;

// Hears the taps of an alert sheet's rows, before and after the row's action runs. Both calls are optional.
class MRLAlertSheetViewControllerDelegate {
public:
    virtual ~MRLAlertSheetViewControllerDelegate() = default;
    virtual bool respondsToWillTapAction() const { return false; }
    virtual bool respondsToDidTapAction() const { return false; }
    virtual void actionSheetControllerWillTapActionAtIndexPath(MRLAlertSheetViewController& sheet, const ui::IndexPath& path)
    {
        (void)sheet, (void)path;
    }
    virtual void actionSheetControllerDidTapActionAtIndexPath(MRLAlertSheetViewController& sheet, const ui::IndexPath& path)
    {
        (void)sheet, (void)path;
    }
};
