/*
 * Shows an alert's background as a blurred image and offers the unblurred one to other blur views.
 * The background arrives in two ways: through a notification from the alert view controller whose
 * view contains this one, or by a search up the responder chain when the view enters a window with
 * no image yet. Both end in applyBackground. The observer is registered in the constructor and
 * removed in the destructor.
 */
#include <Merrow/MUISAlertBackgroundView.h>

#include <Merrow/MUISAlertViewController.h>
#include <Zestor/ZUICBlur.h>
#include <Zestor/ZUICBlurViewFactory.h>

MUISAlertBackgroundView::MUISAlertBackgroundView(const ui::Rect& frame) : ui::View(frame)
{
    m_backgroundView = std::make_shared<ui::ImageView>(bounds());
    m_backgroundView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    addSubview(m_backgroundView);
    m_observesBackgroundChanges = true;
    startObservingBackgroundChanges();
}

MUISAlertBackgroundView::~MUISAlertBackgroundView()
{
    stopObservingBackgroundChanges();
}

void MUISAlertBackgroundView::applyBackground(const std::shared_ptr<MUISAlertBackground>& background)
{
    auto image = background ? background->image() : nullptr;
    m_backgroundView->setImage(image ? ZUICBlurApply(image, 0) : nullptr);
    // Stored before the blurs are invalidated, because snapshotImage reads it: a blur view that
    // takes a new snapshot then gets the new image.
    m_background = background;
    ZUICBlurViewFactory::sharedFactory()->invalidateBlursForSource(this);
}

void MUISAlertBackgroundView::backgroundDidChangeNotification(const core::Notification& notification)
{
    auto* controller = dynamic_cast<MUISAlertViewController*>(notification.object.get());
    if (!controller)
        return;
    // The observer is registered for every alert's changes, so a controller whose view does not
    // contain this one is ignored, as is one with no view yet.
    auto controllerView = controller->viewIfLoaded();
    if (controllerView && isDescendantOfView(controllerView.get()))
        applyBackground(controller->background());
}

void MUISAlertBackgroundView::startObservingBackgroundChanges()
{
    // A second registration would overwrite the token of the first, which could then no longer be
    // removed.
    if (m_observingBackgroundChanges)
        return;
    // The view may be under construction (no shared owner yet): the observer reaches it through a plain
    // pointer, and the view removes the observer before it goes.
    m_observer = core::NotificationCenter::defaultCenter()->addObserver(
        MUISAlertViewControllerBackgroundDidChangeNotification, {}, {},
        [this](const core::Notification& n) { backgroundDidChangeNotification(n); });
    m_observingBackgroundChanges = true;
}

void MUISAlertBackgroundView::stopObservingBackgroundChanges()
{
    m_observingBackgroundChanges = false;
    if (m_observer) {
        core::NotificationCenter::defaultCenter()->removeObserver(m_observer);
        m_observer.reset();
    }
}

void MUISAlertBackgroundView::setObservesBackgroundChanges(bool observes)
{
    // Compares the setting, not whether an observer is registered now; start and stop called
    // directly leave the setting as it was.
    if (observes == m_observesBackgroundChanges)
        return;
    m_observesBackgroundChanges = observes;
    if (observes)
        startObservingBackgroundChanges();
    else
        stopObservingBackgroundChanges();
}

MUISAlertViewController* MUISAlertBackgroundView::alertViewController() const
{
    // The walk starts at the view itself and ends at the nearest matching controller, so with
    // nested alerts the inner one is found.
    for (const ui::Responder* r = this; r; r = r->nextResponder())
        if (auto* controller = dynamic_cast<const MUISAlertViewController*>(r))
            return const_cast<MUISAlertViewController*>(controller);
    return nullptr;
}

void MUISAlertBackgroundView::didMoveToWindow()
{
    ui::View::didMoveToWindow();
    // An image already showing is kept when the view changes windows. Leaving a window gives a
    // null pointer here and applies nothing, yet the notification below is still posted.
    if (windowPointer() && m_observesBackgroundChanges && !m_backgroundView->image()) {
        auto* controller = alertViewController();
        applyBackground(controller ? controller->background() : nullptr);
    }
    // Locking the weak pointer gives null when no shared pointer owns the view, where
    // shared_from_this would throw.
    core::NotificationCenter::defaultCenter()->post(ZUICBlurViewSourceDidMoveToWindowNotification,
                                                    weak_from_this().lock());
}

std::shared_ptr<ui::Image> MUISAlertBackgroundView::snapshotImage() const
{
    return m_background ? m_background->image() : nullptr;
}
