// quicksettings/KPRFGlanceButtonDelegateProtocol.h
#pragma once

// What the glance's buttons report to the glance controller; every call is optional (the defaults do nothing).
class KPRFGlanceButtonDelegateProtocol {
public:
    virtual ~KPRFGlanceButtonDelegateProtocol() = default;
    virtual void airplaneButtonChanged(bool state) { (void)state; }
    virtual void dndButtonChanged(bool state) { (void)state; }
    virtual void muteButtonChanged(bool state) { (void)state; }
    virtual void kolvuButtonChanged(bool state) { (void)state; }
    virtual void screenRecordingButtonChanged(bool state) { (void)state; }
    virtual void pingMyCompanionWasPressed() {}
    virtual void pingMyCompanionWasLongPressed() {}
    virtual void beamoraButtonWasPressed() {}
    virtual void batteryButtonWasPressed() {}
    virtual void theaterModeButtonWasPressed() {}
    virtual void lockButtonWasPressed() {}
    virtual void waterLockButtonWasPressed() {}
};
