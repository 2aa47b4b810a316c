/*
 * Gives the framework's navigation stack a black background and lets hardware buttons pass by it.
 */
#include <Zestor/ZUICNavigationController.h>

ZUICNavigationController::ZUICNavigationController(std::shared_ptr<ui::ViewController> root)
    : ui::NavigationController(std::move(root))
{
}

std::shared_ptr<ZUICNavigationController> ZUICNavigationController::initWithRootViewController(
    std::shared_ptr<ui::ViewController> root)
{
    return std::make_shared<ZUICNavigationController>(std::move(root));
}

bool ZUICNavigationController::handleButton(uint32_t button, uint32_t eventType)
{
    (void)button, (void)eventType;
    // False reports the button as not taken, whatever it is.
    return false;
}

void ZUICNavigationController::viewDidLoad()
{
    ui::NavigationController::viewDidLoad();
    // The base call comes first, so the black is not overwritten by what it sets up.
    view()->setBackgroundColor(ui::Color::blackColor());
}
