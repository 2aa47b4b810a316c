// platform/Zestor/ZUICNavigationController.h
#pragma once
#include <UI/NavigationController.h>
#include <Zestor/ZUICHardwareButtonHandling.h>
#include <memory>

// The framework's navigation stack. The hardware buttons reach its visible controller first (see
// ZUICApplication); the stack itself takes none.
class ZUICNavigationController : public ui::NavigationController, public ZUICHardwareButtonHandling {
public:
    explicit ZUICNavigationController(std::shared_ptr<ui::ViewController> root = {});
    static std::shared_ptr<ZUICNavigationController> initWithRootViewController(std::shared_ptr<ui::ViewController> root);

    bool handleButton(uint32_t button, uint32_t eventType) override;
    void viewDidLoad() override;
};
