/*
 * Puts the confirmation screen inside a black container and, when the screen asks to go, has the
 * presenter dismiss it and then tells the glance through a weak delegate.
 */
#include <UI/View.h>
#include <quicksettings/KPRFTheaterModeAlertViewController.h>

std::shared_ptr<KPRFTheaterModeAlertViewController> KPRFTheaterModeAlertViewController::initWithModel(
    std::shared_ptr<KPRFGlanceTheaterModeModel> model)
{
    auto container = std::make_shared<KPRFTheaterModeAlertViewController>();
    container->m_theaterModeVC = KPRFTheaterModeViewController::initWithModel(std::move(model));
    // shared_from_this() works only once a shared_ptr owns the container, so this wiring cannot
    // move into a constructor.
    container->m_theaterModeVC->setControllerDelegate(
        std::static_pointer_cast<KPRFTheaterModeAlertViewController>(container->shared_from_this()));
    container->addChildViewController(container->m_theaterModeVC);
    container->view()->addSubview(container->m_theaterModeVC->view());
    container->m_theaterModeVC->didMoveToParentViewController(container.get());
    container->view()->setBackgroundColor(ui::Color::blackColor());
    return container;
}

void KPRFTheaterModeAlertViewController::dismissAlertController(void*)
{
    // With no presenter there is nothing to dismiss, and the delegate is not told either.
    auto presenter = presentingViewController();
    if (!presenter)
        return;
    // Weak, so a pending completion does not keep the container alive.
    std::weak_ptr<KPRFTheaterModeAlertViewController> weak =
        std::static_pointer_cast<KPRFTheaterModeAlertViewController>(shared_from_this());
    presenter->dismissViewController(true, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto d = self->controllerDelegate())
            d->theaterModeAlertControllerDismissed();
    });
}
