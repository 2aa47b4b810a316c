/*
 * Shows the confirmation in a scroll view and lets the first answer, from a tap or from
 * handleButton(), dismiss it. That answer sets m_acted, which turns later ones into no-ops; only a
 * confirm writes to the model. Each accepted answer ends in dismiss(), which disables the buttons
 * and asks the controller delegate to take the screen away.
 */
#include <UI/LayoutConstraint.h>
#include <Zestor/ZUICCrownInput.h>
#include <quicksettings/KPRFGlanceTheaterModeModel.h>
#include <quicksettings/KPRFTheaterModeViewController.h>

std::shared_ptr<KPRFTheaterModeViewController> KPRFTheaterModeViewController::initWithModel(
    std::shared_ptr<KPRFGlanceTheaterModeModel> model)
{
    return std::make_shared<KPRFTheaterModeViewController>(std::move(model));
}

void KPRFTheaterModeViewController::viewDidLoad()
{
    ZUICViewController::viewDidLoad();
    auto& root = view();
    m_scrollView = std::make_shared<ui::ScrollView>(root->bounds());
    m_scrollView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    zuic_setCrownInputScrollDirection(*m_scrollView, 2);
    root->addSubview(m_scrollView);

    m_contentView = KPRFTheaterModeContentView::create(root->bounds());
    m_contentView->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The text keeps its full height, and what does not fit is scrolled to instead of squeezed.
    m_contentView->setContentCompressionResistancePriority(1000, ui::LayoutAxis::Vertical);
    // shared_from_this() needs the owner made by initWithModel(), so the view must not be loaded
    // from the constructor.
    m_contentView->setButtonDelegate(std::dynamic_pointer_cast<KPRFTheaterModeActionButtonDelegateProtocol>(
        std::static_pointer_cast<KPRFTheaterModeViewController>(shared_from_this())));
    m_scrollView->addSubview(m_contentView);
    // The edges make the content define the scrolled area; the equal width makes the text wrap, so
    // scrolling is only vertical.
    ui::LayoutConstraint::activateConstraints({
        m_contentView->topAnchor().constraintEqualToAnchor(m_scrollView->topAnchor()),
        m_contentView->leadingAnchor().constraintEqualToAnchor(m_scrollView->leadingAnchor()),
        m_contentView->trailingAnchor().constraintEqualToAnchor(m_scrollView->trailingAnchor()),
        m_contentView->bottomAnchor().constraintEqualToAnchor(m_scrollView->bottomAnchor()),
        m_contentView->widthAnchor().constraintEqualToAnchor(m_scrollView->widthAnchor()),
    });
}

void KPRFTheaterModeViewController::dismiss()
{
    // The answer is given: the buttons take no further tap while the screen goes.
    if (m_contentView) {
        m_contentView->doneButton()->setEnabled(false);
        m_contentView->theaterModeButton()->setEnabled(false);
    }
    if (auto d = controllerDelegate())
        d->dismissAlertController(nullptr);
}

bool KPRFTheaterModeViewController::handleButton(uint32_t button, uint32_t eventType)
{
    if (eventType != 2 || (button != 1 && button != 2))
        return false;
    // Acts as a cancel, so the dialog is not marked as seen. A repeated press still returns true
    // but dismisses nothing.
    if (!m_acted) {
        m_acted = true;
        dismiss();
    }
    return true;
}

void KPRFTheaterModeViewController::theaterModeConfirmationButtonWasPressed()
{
    // One answer per confirmation: a second confirm would run theater on again and remember the silenced
    // ringer and gesture as the states to restore.
    if (m_acted)
        return;
    m_acted = true;
    // Set before dismiss(), so that the glance finds theater mode already on when it hears that
    // the confirmation has gone.
    m_theaterModeModel->setTheaterModeEnabled(true);
    m_theaterModeModel->setConfirmationDialogSeen(true);
    dismiss();
}

void KPRFTheaterModeViewController::theaterModeDoneButtonPressed()
{
    if (m_acted)
        return;
    m_acted = true;
    dismiss();
}
