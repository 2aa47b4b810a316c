// platform/Merrow/MRLSShellBundle.h
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace ui {
class ViewController;
}
class MUISAlertProvider;

// What the shell tells a bundle it loads: the bundle's folder (its resources live in "Resources" there).
struct MRLSShellBundleContext {
    std::string bundlePath;
};

// What a bundle offers the shell: a glance (the shell makes its controller when it first shows the glance)
// or an alert provider.
struct MRLSShellBundlePrincipal {
    std::function<std::shared_ptr<ui::ViewController>()> makeGlanceController;
    std::shared_ptr<MUISAlertProvider> alertProvider;
};

// The entry function a bundle's manifest names: extern "C", filled in by the bundle.
using MRLSShellBundleEntry = void (*)(const MRLSShellBundleContext& context, MRLSShellBundlePrincipal& principal);
