// quicksettings/KPRFTheaterModeContentView.h
#pragma once
#include <UI/Button.h>
#include <UI/Label.h>
#include <UI/View.h>
#include <memory>
#include <quicksettings/KPRFTheaterModeButton.h>
#include <quicksettings/KPRFTheaterModeProtocols.h>

// The theater-mode confirmation's content: a Cancel button, the orange confirm button and the description,
// stacked by constraints; its height follows the text.
class KPRFTheaterModeContentView : public ui::View {
public:
    // Use this instead of the constructor, which leaves the three subviews null.
    static std::shared_ptr<KPRFTheaterModeContentView> create(const ui::Rect& frame);   // initWithFrame:
    explicit KPRFTheaterModeContentView(const ui::Rect& frame) : ui::View(frame) {}

    // Can be called directly as well as by a tap; does nothing while the Cancel button is
    // disabled.
    void _doneAction();
    // Pushes a statistic too, but only if a delegate is there to hear the press.
    void _theaterModeConfirmationButtonPressed();
    // Null when no delegate was set or it has been destroyed.
    std::shared_ptr<KPRFTheaterModeActionButtonDelegateProtocol> buttonDelegate() const { return m_buttonDelegate.lock(); }
    void setButtonDelegate(std::weak_ptr<KPRFTheaterModeActionButtonDelegateProtocol> d) { m_buttonDelegate = std::move(d); }

    const std::shared_ptr<ui::Button>& doneButton() const { return m_doneButton; }
    const std::shared_ptr<KPRFTheaterModeButton>& theaterModeButton() const { return m_theaterModeButton; }
    const std::shared_ptr<ui::Label>& theaterModeLabel() const { return m_theaterModeLabel; }

private:
    // Called once, by create(), after a shared_ptr owns the view.
    void construct();

    std::shared_ptr<ui::Button> m_doneButton;
    std::shared_ptr<KPRFTheaterModeButton> m_theaterModeButton;
    std::shared_ptr<ui::Label> m_theaterModeLabel;
    // Weak, because the delegate is the controller that owns this view; a strong pointer would
    // keep both alive.
    std::weak_ptr<KPRFTheaterModeActionButtonDelegateProtocol> m_buttonDelegate;
};
