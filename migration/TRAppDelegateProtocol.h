// migration/TRAppDelegateProtocol.h
#pragma once

// What the app asks of its delegate when the lock button has been held long enough.
class TRAppDelegateProtocol {
public:
    virtual ~TRAppDelegateProtocol() = default;
    virtual void showUI() = 0;
};
