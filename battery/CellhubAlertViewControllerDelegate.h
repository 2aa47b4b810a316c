// battery/CellhubAlertViewControllerDelegate.h
#pragma once
#include <memory>

class MUISAlertViewController;

// Asked to take a battery alert down. The glance's controller passes no controller (empty); the alert passes
// itself.
class CellhubAlertViewControllerDelegate {
public:
    virtual ~CellhubAlertViewControllerDelegate() = default;
    virtual void dismissAlertController(const std::shared_ptr<MUISAlertViewController>& alertController) = 0;
};
