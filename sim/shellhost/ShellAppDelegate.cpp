#include <Core/DispatchQueue.h>
#include <Core/Json.h>
#include <Core/Log.h>
#include <Core/WatchFileSystem.h>
#include <Hardware/HardwareButtons.h>
#include <System/NotifyService.h>
#include <UI/Application.h>
#include <Zestor/ZUICApplication.h>
#include <sim/watchd/WearerScriptReader.h>
#include <sim/shellhost/ShellAppDelegate.h>

namespace {
const core::Log& shellLog()
{
    static const core::Log log(0, "com.tamber.shell");
    return log;
}
}

void ShellAppDelegate::seedRingerState()
{
    // The ringer state follows the ringer switch from boot; a watch without a switch rings.
    auto on = hw::HardwareButtons::shared()->switchIsOn();
    sys::NotifyService::shared()->setState("com.tamber.lobbor.ringerstate", on.value_or(true) ? 1 : 0);
}

void ShellAppDelegate::startWearer(ZUICApplication& application)
{
    std::string error;
    auto script = watchd::WearerScriptReader::readFile(*m_options.wearerScript, &error);
    if (!script) {
        m_wearerError = error;
        shellLog().error("[ERROR] wearer script %@: %@", *m_options.wearerScript, error);
        application.terminate(1);
        return;
    }
    m_wearer = ShellWearer::create(std::move(*script));
    std::weak_ptr<ZUICApplication> app = std::static_pointer_cast<ZUICApplication>(application.shared_from_this());
    m_wearer->start([app] {
        // Let the last step's screens settle into their pictures before the shell ends.
        core::DispatchQueue::main()->after(1.0, [app] {
            if (auto a = app.lock())
                a->terminate(0);
        });
    });
}

bool ShellAppDelegate::applicationDidFinishLaunchingWithOptions(ZUICApplication& application, const core::Dictionary&)
{
    seedRingerState();
    m_recorder = ShellRecorder::create();
    m_recorder->start();

    m_window = ui::Window::createOnMainScreen();
    m_face = std::make_shared<WatchFaceViewController>();
    m_window->setRootViewController(m_face);
    m_window->makeKeyAndVisible();

    std::vector<core::ErrorPtr> errors;
    m_bundles = BundleLoader::loadAll(m_options.bundlesFolder, &errors);
    for (const auto& error : errors) {
        shellLog().error("[ERROR] bundle left out: %@", error->localizedDescription());
        m_bundleErrors.push_back(error->localizedDescription());
    }
    for (const auto& bundle : m_bundles) {
        shellLog().info("loaded %@ (%@) from %@", bundle.manifest.name, BundleManifest::kindName(bundle.manifest.kind),
                        bundle.folder);
        if (bundle.manifest.kind == BundleManifest::Kind::Glance && !m_glanceHost)
            m_glanceHost = GlanceHost::create(bundle.principal.makeGlanceController, m_window);
    }

    std::weak_ptr<GlanceHost> host = m_glanceHost;
    m_crownToken = hw::HardwareButtons::shared()->addListener(
        kCrownListenerPriority, [host](const hw::HardwareButtonEvent& event) {
            if (event.button != hw::kButtonCrown || event.event != hw::kButtonEventPress)
                return false;
            core::DispatchQueue::main()->async([host] {
                if (auto h = host.lock())
                    h->crownPressed();
            });
            return true;
        });
    // The display: what changed is laid out before the next frame, as the screen would show it.
    m_display = core::Timer::scheduled(kDisplayInterval, true, [](core::Timer&) {
        for (const auto& window : ui::Application::shared()->windows())
            if (window->isVisible())
                window->layoutIfNeeded();
    });
    if (m_options.showGlanceAtLaunch && m_glanceHost)
        m_glanceHost->showGlance();
    if (m_options.wearerScript)
        startWearer(application);
    return true;
}

core::Dictionary ShellAppDelegate::record()
{
    core::Dictionary record = m_recorder ? m_recorder->finish() : core::Dictionary{};
    std::vector<core::Value> bundles;
    for (const auto& bundle : m_bundles)
        bundles.push_back(core::Dictionary{{"name", bundle.manifest.name},
                                           {"kind", BundleManifest::kindName(bundle.manifest.kind)}});
    std::vector<core::Value> glance;
    if (m_glanceHost)
        for (const auto& event : m_glanceHost->events())
            glance.push_back(event);
    std::vector<core::Value> errors(m_bundleErrors.begin(), m_bundleErrors.end());
    std::vector<core::Dictionary::Entry> entries(record.begin(), record.end());
    entries.push_back({"bundles", core::Array(std::move(bundles))});
    entries.push_back({"bundleErrors", core::Array(std::move(errors))});
    entries.push_back({"glance", core::Array(std::move(glance))});
    std::vector<core::Value> played;
    if (m_wearer)
        for (const auto& step : m_wearer->played())
            played.push_back(step);
    entries.push_back({"wearer", core::Dictionary{{"script", m_options.wearerScript.value_or("")},
                                                  {"finished", m_wearer && m_wearer->isFinished()},
                                                  {"error", m_wearerError},
                                                  {"played", core::Array(std::move(played))}}});
    return core::Dictionary(std::move(entries));
}

void ShellAppDelegate::applicationWillTerminate(ZUICApplication&)
{
    if (m_crownToken)
        hw::HardwareButtons::shared()->removeListener(m_crownToken);
    if (m_display)
        m_display->invalidate();
    if (!m_options.recordFile)
        return;
    core::ErrorPtr error;
    core::Json::WriteOptions options;
    options.pretty = true;
    if (!core::WatchFileSystem::writeHostFileAtomically(*m_options.recordFile, core::Json::write(record(), options), 0644,
                                                       &error))
        shellLog().error("[ERROR] could not write the shell record: %@",
                         error ? error->localizedDescription() : std::string("unknown error"));
}
