// Diagnostics/Shared/Engine/DADiagnosticsHost.h
#pragma once
#include <Core/Error.h>
#include <Core/Object.h>
#include <Core/Value.h>
#include <Vexkit/VKAssetResponder.h>
#include <Vexkit/VKResult.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ViewController;
}

// What the device uses of the extension host: list, describe, begin and cancel the installed test
// extensions. The app's one is the framework's VKHost (DAVexkitHost); tests drive a fake.
class DADiagnosticsHost {
public:
    struct Entry {
        core::Value identifier;   // a number
        std::string version;
    };
    // Called once per begun test, with a result or none and an error or none, on the host's threads.
    using Completion = std::function<void(std::shared_ptr<VKResult> result, core::ErrorPtr error)>;

    virtual ~DADiagnosticsHost() = default;
    virtual void setAssetResponder(std::weak_ptr<VKAssetResponder> responder) = 0;
    virtual std::vector<Entry> availableDiagnostics() = 0;
    // `isHeadless` of the test's attributes; none when the host has no attributes for it.
    virtual std::optional<bool> isHeadless(const core::Value& identifier) = 0;
    virtual void beginDiagnostic(const core::Value& identifier, const core::Dictionary& parameters,
                                 std::weak_ptr<ui::ViewController> presentingViewController, Completion completion) = 0;
    virtual void cancelAllDiagnostics() = 0;
};
