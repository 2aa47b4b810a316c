// quicksettings/KPRFTheaterModeProtocols.h
#pragma once

// The glance controller hears that the theater-mode confirmation has gone.
class KPRFTheaterModeAlertViewControllerDelegate {
public:
    virtual ~KPRFTheaterModeAlertViewControllerDelegate() = default;
    virtual void theaterModeAlertControllerDismissed() = 0;
};

// The confirmation's container hears that the screen wants to go (the sender is always empty).
class KPRFTheaterModeViewControllerDelegate {
public:
    virtual ~KPRFTheaterModeViewControllerDelegate() = default;
    virtual void dismissAlertController(void* sender) = 0;
};

// The confirmation screen hears its two buttons; both calls are optional.
class KPRFTheaterModeActionButtonDelegateProtocol {
public:
    virtual ~KPRFTheaterModeActionButtonDelegateProtocol() = default;
    virtual void theaterModeConfirmationButtonWasPressed() {}
    virtual void theaterModeDoneButtonPressed() {}
};
