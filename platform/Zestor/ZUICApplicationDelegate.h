// platform/Zestor/ZUICApplicationDelegate.h
#pragma once
#include <Core/Value.h>

class ZUICApplication;

// What an app hears of its life: launch, becoming active, leaving the front, the background, coming back
// and termination. Every call is optional; all come on the main thread.
class ZUICApplicationDelegate {
public:
    virtual ~ZUICApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunchingWithOptions(ZUICApplication& application, const core::Dictionary& options)
    {
        (void)application, (void)options;
        return true;
    }
    virtual void applicationDidBecomeActive(ZUICApplication& application) { (void)application; }
    virtual void applicationWillResignActive(ZUICApplication& application) { (void)application; }
    virtual void applicationDidEnterBackground(ZUICApplication& application) { (void)application; }
    virtual void applicationWillEnterForeground(ZUICApplication& application) { (void)application; }
    virtual void applicationWillTerminate(ZUICApplication& application) { (void)application; }
};
