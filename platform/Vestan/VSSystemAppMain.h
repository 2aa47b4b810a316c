// platform/Vestan/VSSystemAppMain.h
#pragma once
#include <Vestan/VSSystemApp.h>
#include <Zestor/ZUICApplicationDelegate.h>
#include <functional>
#include <memory>

// A system app's main: configures the main screen for the device, makes the app and its delegate, puts the
// platform's system overlays on screen (the migration progress, while a migration service runs on the watch),
// launches the app as a system app and runs the main run loop until it terminates. Answers the exit status
// (1 when the delegate refused to launch or no app was made).
int VSSystemAppMain(int argc, char** argv, std::function<std::shared_ptr<VSSystemApp>()> makeApp,
                    std::function<std::shared_ptr<ZUICApplicationDelegate>()> makeDelegate);
