// platform/Vexkit/VKHost.h
#pragma once
#include <Core/DispatchQueue.h>
#include <Core/Error.h>
#include <Core/Value.h>
#include <Vexkit/VKAssetResponder.h>
#include <Vexkit/VKDiagnosticAttributes.h>
#include <Vexkit/VKError.h>
#include <Vexkit/VKResult.h>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace ui {
class ViewController;
}
class VKRunningDiagnostic;

// The app's side of the test extensions: lists the installed ones and runs each begun test in a child process
// of its own, connected by a socket pair (VKChannel).
//
//     auto host = VKHost::create();
//     host->setAssetResponder(device);
//     host->beginDiagnosticWithIdentifier(3983, inputs, presenter, [](auto result, auto error) { ... });
//
// Inputs: the dictionary given to begin holds the test's "parameters", "predicates" and "specifications", each
// a dictionary (a missing one is empty; one that is not a dictionary fails with VKErrorInvalidInputs).
// The environment dictionary adds environment variables (strings) to the extension's process.
//
// The completion comes exactly once per begun test, on the host's queue, with a result that has a status code,
// or with no result and an error of VKErrorDomain (codes in VKError.h). It comes once the extension's process
// has ended and been reaped; a process that crashes, exits early, stops answering for responseTimeout, runs
// past timeLimit or ignores a cancel for cancelGracePeriod is killed and still completes. Timers follow the
// installed clock.
//
// The extension draws its own screen (a test with a screen shows it in its own process); the presenting
// controller is only held weakly.
class VKHost : public std::enable_shared_from_this<VKHost> {
public:
    using Completion = std::function<void(std::shared_ptr<VKResult> result, core::ErrorPtr error)>;
    using BrightnessHandler = std::function<void(double brightness, bool animate)>;

    struct Limits {
        double responseTimeout = 15;      // seconds without any message from a running extension
        double timeLimit = 3600;          // seconds a test may run at most
        double cancelGracePeriod = 5;     // seconds a cancelled test has to end by itself
        double closeGracePeriod = 5;      // seconds an extension may live on after closing its socket
    };

    static std::shared_ptr<VKHost> create();
    VKHost();
    ~VKHost();

    // The folder of the installed extensions: $ORRIN_EXTENSIONS_DIR, else the build's extensions folder.
    std::string extensionsDirectory() const;
    void setExtensionsDirectory(std::string folder);
    Limits limits() const;
    void setLimits(Limits limits);

    void setAssetResponder(std::weak_ptr<VKAssetResponder> responder);
    std::shared_ptr<VKAssetResponder> assetResponder() const;
    // Where the tests' brightness requests go (the display's brightness client); without one they are logged.
    void setScreenBrightnessHandler(BrightnessHandler handler);

    // The installed extensions, in identifier order.
    std::vector<std::shared_ptr<const VKDiagnosticAttributes>> availableDiagnostics() const;
    // Empty for an identifier that is not installed.
    std::shared_ptr<const VKDiagnosticAttributes> attributesForIdentifier(int64_t identifier) const;

    void beginDiagnosticWithIdentifier(int64_t identifier, core::Dictionary parameters,
                                       std::shared_ptr<ui::ViewController> presentingViewController,
                                       Completion completion);
    void beginDiagnosticWithIdentifier(int64_t identifier, core::Dictionary parameters,
                                       std::shared_ptr<ui::ViewController> presentingViewController,
                                       core::Dictionary environment, Completion completion);
    // Asks every running test to stop; each still completes once.
    void cancelAllDiagnostics();

    size_t runningDiagnosticsCount() const;
    // Process ids of the running extensions (tests).
    std::vector<int> runningProcessIDs() const;

    // For the running tests (on the host's queue).
    void vk_forwardAsset(const std::string& name, std::function<void(std::optional<core::Data>)> completion) const;
    void vk_forwardBrightness(double brightness, bool animate) const;
    void vk_diagnosticStarted(const std::shared_ptr<VKRunningDiagnostic>& diagnostic);
    void vk_diagnosticEnded(const std::shared_ptr<VKRunningDiagnostic>& diagnostic);
    const std::shared_ptr<core::DispatchQueue>& vk_queue() const { return m_queue; }

private:
    void launch(int64_t identifier, core::Dictionary parameters, core::Dictionary environment, Completion completion);
    void completeLater(const Completion& completion, int code, const std::string& text);
    void completeLater(const Completion& completion, core::ErrorPtr error);

    std::shared_ptr<core::DispatchQueue> m_queue;
    mutable std::mutex m_mutex;
    std::string m_extensionsDirectory;
    Limits m_limits;
    std::weak_ptr<VKAssetResponder> m_assetResponder;
    BrightnessHandler m_brightnessHandler;
    std::map<int64_t, std::shared_ptr<VKRunningDiagnostic>> m_running;
    std::set<int64_t> m_starting;   // being launched by a caller: started, not yet in m_running
};
