/*
 * Wraps the battery glance in an alert and passes its request to be dismissed on to the alert's
 * own delegate, adding the alert itself as the one to take down.
 */
#include <battery/CellhubAlertViewController.h>
#include <battery/PWRGGlanceTableViewController.h>

std::shared_ptr<CellhubAlertViewController> CellhubAlertViewController::create()
{
    auto alert = std::make_shared<CellhubAlertViewController>();
    auto glance = PWRGGlanceTableViewController::create();
    alert->m_batteryGlanceVC = glance;
    glance->setControllerDelegate(alert);
    alert->addChildViewController(glance);
    alert->view()->addSubview(glance->view());   // loads the glance's view now
    glance->didMoveToParentViewController(alert.get());
    alert->view()->setBackgroundColor(ui::Color::blackColor());
    return alert;
}

void CellhubAlertViewController::dismissAlertController(const std::shared_ptr<MUISAlertViewController>&)
{
    // The delegate is held weakly; once it is gone the request is dropped.
    if (auto delegate = controllerDelegate())
        delegate->dismissAlertController(std::static_pointer_cast<MUISAlertViewController>(shared_from_this()));
}
