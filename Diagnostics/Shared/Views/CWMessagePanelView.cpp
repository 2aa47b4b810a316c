// Diagnostics/Shared/Views/CWMessagePanelView.cpp
#include <Diagnostics/Shared/Views/CWDeviceVariant.h>
#include <Diagnostics/Shared/Views/CWMessagePanelView.h>
#include <Diagnostics/Shared/Views/CWPanelStyle.h>

// Drives a scrollable panel whose setters write through to its labels and button and then ask for
// a layout, while subclasses supply spacings and reactions through virtual hooks. A title equal to
// the shown one returns early, so titleDidChange() runs only on a real change. updateConstraints()
// replaces the last pass's constraints with the shared ones, the title's top and the subclass's
// own, then lets the subclass make those it keeps. A button press ends in _actionButtonPressed(),
// which runs whatever action is stored at that moment.
CWMessagePanelView::CWMessagePanelView(const ui::Rect& frame, const std::optional<std::string>& title,
                                       bool messageShrinksToFit)
    : ui::ScrollView(frame)
    , m_titleLabel(ui::Label::create())
    , m_messageLabel(ui::Label::create())
    , m_actionButton(ZUICButton::buttonWithType(ZUICButton::kTypePlatter))
{
    CWPanelStyle::configurePanel(*this);
    CWPanelStyle::configureTitleLabel(*m_titleLabel);
    // Written to the label directly: setTitle() would call titleDidChange(), which cannot reach
    // the subclass while this constructor runs.
    m_titleLabel->setText(title.value_or(""));
    CWPanelStyle::configureMessageLabel(*m_messageLabel, messageShrinksToFit);
    CWPanelStyle::configureButton(*m_actionButton);
    // The button's action must not keep the panel alive: the panel owns the button.
    m_actionButton->addAction([this](ui::Control&) { _actionButtonPressed(); }, ui::ControlEvent::TouchUpInside);

    // Asks for a pass and does not run one here: updateConstraints() calls the pure virtual
    // titleTop(), which needs the finished subclass.
    setNeedsUpdateConstraints();
    addSubview(m_titleLabel);
    addSubview(m_messageLabel);
    addSubview(m_actionButton);
}

bool CWMessagePanelView::isDeviceCompact()
{
    return CWDeviceVariant::isDeviceCompact();
}

void CWMessagePanelView::setTitle(const std::string& title)
{
    if (m_titleLabel->text() == title)
        return;
    m_titleLabel->setText(title);
    titleDidChange();
    setNeedsLayout();
}

void CWMessagePanelView::setMessage(const std::string& message)
{
    if (m_messageLabel->text() == message)
        return;
    m_messageLabel->setText(message);
    m_messageLabel->sizeToFit();
    setNeedsLayout();
}

void CWMessagePanelView::setButtonTitle(const std::optional<std::string>& title)
{
    // The second test lets a first call without a title through: both optionals are empty then,
    // yet the button must still be shown. Later a repeated "Done" stops here, while a repeated
    // empty optional goes on, since it never equals the stored "".
    if (m_buttonTitle == title && m_buttonTitle)
        return;
    m_buttonTitle = title.value_or("");
    m_actionButton->setTitle(*m_buttonTitle, ui::ControlState::Normal);
    buttonTitleDidChange();
    m_actionButton->setHidden(false);
    setNeedsLayout();
}

void CWMessagePanelView::_actionButtonPressed()
{
    if (m_buttonAction) {
        // Runs a copy, because the action may call setButtonAction() and so destroy the stored
        // function while it is still executing.
        auto action = m_buttonAction;
        action();
    }
}

double CWMessagePanelView::messageLabelHeight() const
{
    return m_messageLabel->frame().height();
}

double CWMessagePanelView::messageLabelOffsetFromBottom() const
{
    auto message = m_messageLabel->frame();
    // For bounds 150 high and a message at y 60 with height 40 this gives 50. It turns negative
    // when the message ends below the bounds. The frame is that of the last layout.
    return bounds().height() - (message.y() + message.height());
}

void CWMessagePanelView::updateConstraints()
{
    // The unkept constraints are made anew on every pass (the screen size may have changed): the last pass's
    // ones go first so that they do not pile up.
    const bool compact = isDeviceCompact();
    ui::LayoutConstraint::deactivateConstraints(m_passConstraints);
    m_passConstraints =
        CWPanelStyle::sharedConstraints(*this, *m_titleLabel, *m_messageLabel, *m_actionButton, compact);
    m_passConstraints.push_back(m_titleLabel->topAnchor().constraintEqualToAnchor(topAnchor(), titleTop(compact)));
    addPassConstraints(m_passConstraints, compact);
    ui::LayoutConstraint::activateConstraints(m_passConstraints);
    makeKeptConstraints();
    ui::ScrollView::updateConstraints();
}
