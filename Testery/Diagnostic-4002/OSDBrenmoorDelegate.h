// Testery/Diagnostic-4002/OSDBrenmoorDelegate.h
#pragma once

// What the near-field access tells its owner; every operation is optional (the default does nothing).
class OSDBrenmoorDelegate {
public:
    virtual ~OSDBrenmoorDelegate() = default;
    virtual void osdBrenmoorDidDetectField() {}
    virtual void osdBrenmoorDidEndUnexpectedly() {}
    virtual void osdBrenmoorDidSelectEchoApplet() {}
};
