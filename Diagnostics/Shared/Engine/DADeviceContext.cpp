/*
 * Builds the bundles of services a device runs on: an inert one whose parts answer with nothing or
 * an error, and one wired to the real services. Hosts and button monitors are stored as factories,
 * so none exists until a factory is called, while the component source and notification center are
 * pointers that copies of a context share. An installed context lives in one mutex-guarded slot,
 * which is read at each request for the standard one.
 */
#include <Diagnostics/Shared/Engine/DADeviceContext.h>

#include <Diagnostics/Shared/Components/DAComponentManager.h>
#include <Diagnostics/Shared/Engine/DAVexbaseButtonEventMonitor.h>
#include <Diagnostics/Shared/Engine/DAVexkitHost.h>
#include <Services/AccessibilityAssertion.h>
#include <Services/ScreenBrightness.h>

#include <Vexkit/VKError.h>
#include <mutex>
#include <optional>

namespace {

class NoDiagnosticsHost final : public DADiagnosticsHost {
public:
    void setAssetResponder(std::weak_ptr<VKAssetResponder>) override {}
    std::vector<Entry> availableDiagnostics() override { return {}; }
    std::optional<bool> isHeadless(const core::Value&) override { return std::nullopt; }
    void beginDiagnostic(const core::Value&, const core::Dictionary&, std::weak_ptr<ui::ViewController>,
                         Completion completion) override
    {
        // The completion runs inside this call, before it returns, so a caller must not hold a
        // lock that its completion also takes.
        if (completion)
            completion(nullptr, core::Error::create(VKErrorDomain, VKErrorUnknownDiagnostic, "no extension host"));
    }
    // Nothing can be running here, since each begin has already finished with an error.
    void cancelAllDiagnostics() override {}
};

class NoComponents final : public DAProfileSource {
public:
    core::Array profileWithFilter(const core::Dictionary&) override { return {}; }
    std::optional<std::string> serialNumber() override { return std::nullopt; }
    std::optional<std::string> marketingName() override { return std::nullopt; }
};

std::mutex s_mutex;
std::optional<DADeviceContext> s_standard;

}

DADeviceContext DADeviceContext::empty()
{
    DADeviceContext context;
    context.makeDiagnosticsHost = [] { return std::make_shared<NoDiagnosticsHost>(); };
    context.components = std::make_shared<NoComponents>();
    context.makeButtonEventMonitor = [] { return std::shared_ptr<DAButtonEventMonitor>(); };
    context.disableSystemGestures = [](const std::string&) { return std::shared_ptr<core::Object>(); };
    context.notificationCenter = core::NotificationCenter::defaultCenter();
    return context;
}

DADeviceContext DADeviceContext::watch()
{
    DADeviceContext context;
    context.makeDiagnosticsHost = [] {
        // A test's brightness requests (the display pattern tool's) go to the watch's screen.
        auto host = VKHost::create();
        // The shared brightness object is looked up per request, so a replaced instance takes
        // effect on hosts already made.
        host->setScreenBrightnessHandler([](double brightness, bool animate) {
            services::ScreenBrightness::shared()->setBrightness(brightness, animate);
        });
        return std::make_shared<DAVexkitHost>(host);
    };
    context.components = DAComponentManager::sharedInstance();
    context.makeButtonEventMonitor = [] { return std::make_shared<DAVexbaseButtonEventMonitor>(); };
    context.disableSystemGestures = [](const std::string& identifier) -> std::shared_ptr<core::Object> {
        return services::AccessibilityAssertion::disableSystemGestures(identifier);
    };
    context.notificationCenter = core::NotificationCenter::defaultCenter();
    return context;
}

DADeviceContext DADeviceContext::standard()
{
    // The lock is held while `watch()` runs, so nothing `watch()` calls may come back here or to
    // `setStandard`: the mutex is not recursive.
    std::lock_guard lock(s_mutex);
    // Callers get a copy, so a later `setStandard` leaves contexts already handed out unchanged.
    return s_standard ? *s_standard : watch();
}

void DADeviceContext::setStandard(DADeviceContext context)
{
    std::lock_guard lock(s_mutex);
    s_standard = std::move(context);
}
