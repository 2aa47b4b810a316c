// battery/PWRGButtonDelegateProtocol.h
#pragma once

// What the battery glance's content view reports to its controller. Both calls are optional: a delegate
// answers which ones it takes, and the view calls only those.
class PWRGButtonDelegateProtocol {
public:
    virtual ~PWRGButtonDelegateProtocol() = default;
    virtual bool respondsToPowerReserveWasPressed() const { return false; }
    virtual bool respondsToDoneButtonPressed() const { return false; }
    virtual void powerReserveWasPressed() {}
    virtual void doneButtonPressed() {}
};
