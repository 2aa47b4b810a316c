/*
 * Builds the confirmation's two buttons and description, stacks them with constraints and turns
 * taps into delegate calls. A tap runs the button's closure, which calls an action method; that
 * method checks that its button is still enabled before it tells the delegate. The controller
 * behind the delegate disables both buttons once an answer is given, so a late tap ends in this
 * class.
 */
#include <Services/Tallybook.h>
#include <UI/Control.h>
#include <UI/Font.h>
#include <UI/LayoutConstraint.h>
#include <quicksettings/KPRFResources.h>
#include <quicksettings/KPRFStatisticsKeys.h>
#include <quicksettings/KPRFTheaterModeContentView.h>

std::shared_ptr<KPRFTheaterModeContentView> KPRFTheaterModeContentView::create(const ui::Rect& frame)
{
    // The view needs an owner before construct() runs: shared_from_this() throws while no
    // shared_ptr holds the object, so this work cannot be done in the constructor.
    auto view = std::make_shared<KPRFTheaterModeContentView>(frame);
    view->construct();
    return view;
}

void KPRFTheaterModeContentView::construct()
{
    // The view owns its buttons and they hold the closures below, so a strong reference in a
    // closure would form a cycle and the view would never be freed.
    std::weak_ptr<KPRFTheaterModeContentView> weak =
        std::static_pointer_cast<KPRFTheaterModeContentView>(shared_from_this());
    setBackgroundColor(ui::Color::clearColor());

    m_doneButton = ui::Button::create(ui::ButtonType::Custom);
    m_doneButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_doneButton->setTitle(KPRFResources::text("CANCEL", "Cancel"), ui::ControlState::Normal);
    m_doneButton->titleLabel()->setFont(ui::Font::systemFont(15, ui::FontWeight::Medium));
    m_doneButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    m_doneButton->setTitleColor(ui::Color::whiteColor().withAlpha(0.75), ui::ControlState::Highlighted);
    m_doneButton->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Normal);
    m_doneButton->addTarget(weak, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->_doneAction();
    }, ui::ControlEvent::TouchUpInside);
    addSubview(m_doneButton);

    m_theaterModeButton = std::make_shared<KPRFTheaterModeButton>();
    m_theaterModeButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_theaterModeButton->setTitle(KPRFResources::text("THEATER_MODE", "Theater Mode"), ui::ControlState::Normal);
    m_theaterModeButton->setTitleColor(ui::Color::systemOrangeColor(), ui::ControlState::Normal);
    m_theaterModeButton->addTarget(weak, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->_theaterModeConfirmationButtonPressed();
    }, ui::ControlEvent::TouchUpInside);
    addSubview(m_theaterModeButton);

    m_theaterModeLabel = std::make_shared<ui::Label>();
    m_theaterModeLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Zero means no line limit: with word wrap the label grows downwards with its text, and the
    // view's height with it.
    m_theaterModeLabel->setNumberOfLines(0);
    m_theaterModeLabel->setLineBreakMode(ui::LineBreakMode::WordWrap);
    m_theaterModeLabel->setText(KPRFResources::text("THEATER_MODE_DESCRIPTION", "THEATER_MODE_DESCRIPTION"));
    m_theaterModeLabel->setTextColor(ui::Color::systemGrayColor());
    m_theaterModeLabel->setFont(ui::Font::preferredFont(ui::TextStyle::Body));
    addSubview(m_theaterModeLabel);
    // Both buttons keep their natural height; a content view taller than its text gives the room to the
    // description below them.
    m_doneButton->setContentHuggingPriority(1000, ui::LayoutAxis::Vertical);
    m_theaterModeButton->setContentHuggingPriority(1000, ui::LayoutAxis::Vertical);

    // The vertical chain runs unbroken from the top edge to the bottom one, which lets the content
    // set the height. Cancel starts 4.5 above the top edge, so with a natural height of 30 it ends
    // at 25.5 and the orange button begins at 30.5. Cancel has no trailing constraint, so its
    // width comes from its title.
    ui::LayoutConstraint::activateConstraints({
        m_doneButton->topAnchor().constraintEqualToAnchor(topAnchor(), -4.5),
        m_doneButton->leadingAnchor().constraintEqualToAnchor(leadingAnchor(), 1),
        m_theaterModeButton->topAnchor().constraintEqualToAnchor(m_doneButton->bottomAnchor(), 5),
        m_theaterModeButton->leadingAnchor().constraintEqualToAnchor(leadingAnchor(), 0),
        m_theaterModeButton->trailingAnchor().constraintEqualToAnchor(trailingAnchor(), 0),
        m_theaterModeLabel->topAnchor().constraintEqualToAnchor(m_theaterModeButton->bottomAnchor(), 5),
        m_theaterModeLabel->bottomAnchor().constraintEqualToAnchor(bottomAnchor(), 0),
        m_theaterModeLabel->leadingAnchor().constraintEqualToAnchor(leadingAnchor(), 2.5),
        m_theaterModeLabel->trailingAnchor().constraintEqualToAnchor(trailingAnchor(), 0),
    });
}

void KPRFTheaterModeContentView::_doneAction()
{
    if (!m_doneButton->isEnabled())
        return;
    if (auto d = buttonDelegate())
        d->theaterModeDoneButtonPressed();
}

void KPRFTheaterModeContentView::_theaterModeConfirmationButtonPressed()
{
    // Both conditions are checked before the push, so a press that nobody receives, or one after
    // the answer, is not counted. The local pointer also keeps the delegate alive through the
    // call.
    auto d = buttonDelegate();
    if (!d || !m_theaterModeButton->isEnabled())
        return;
    Tallybook::pushDistributionValue(TY_KEY_THEATER_MODE_ENABLED, 0);
    d->theaterModeConfirmationButtonWasPressed();
}
