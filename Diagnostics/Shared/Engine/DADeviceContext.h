// Diagnostics/Shared/Engine/DADeviceContext.h
#pragma once
#include <Core/NotificationCenter.h>
#include <Core/Object.h>
#include <Diagnostics/Shared/Engine/DAButtonEventMonitor.h>
#include <Diagnostics/Shared/Engine/DADiagnosticsHost.h>
#include <Diagnostics/Shared/Components/DAProfileSource.h>
#include <functional>
#include <memory>
#include <string>

// The services a device stands on, in one place; tests hand a device their fakes.
struct DADeviceContext {
    // A new extension host for a device (each device makes its own).
    std::function<std::shared_ptr<DADiagnosticsHost>()> makeDiagnosticsHost;
    std::shared_ptr<DAProfileSource> components;
    std::function<std::shared_ptr<DAButtonEventMonitor>()> makeButtonEventMonitor;
    // Takes the accessibility assertion that disables the system gestures; dropping the object ends it.
    // Answers none when the assertion cannot be taken.
    std::function<std::shared_ptr<core::Object>(const std::string& identifier)> disableSystemGestures;
    std::shared_ptr<core::NotificationCenter> notificationCenter;
    std::string bundleIdentifier = "com.tamber.Checkwell";

    // No tests, no components, no buttons.
    static DADeviceContext empty();
    // The watch's own services: the extension host, the component manager, the support library's button
    // monitor and the accessibility assertion.
    static DADeviceContext watch();
    // What devices are made with: `watch()` unless another context was installed.
    static DADeviceContext standard();
    static void setStandard(DADeviceContext context);
};
