/*
 * Runs the shell's life from launch to exit. Launch goes in order: ringer state and recorder, face
 * window, bundles, alert host, crown listener, display timer, then the optional glance, battery
 * press and wearer script. While the shell runs, alert events and the battery press leave their
 * traces in members such as m_alertScreens and m_batteryLaunch. At termination the listeners come
 * off first, and record() then joins those members with the recorder's dictionary into one JSON
 * file, if a path was given. Windows are laid out before texts or positions are read from them.
 */
#include <Core/DispatchQueue.h>
#include <Core/NotificationCenter.h>
#include <Core/Json.h>
#include <Core/Log.h>
#include <Core/WatchFileSystem.h>
#include <Hardware/HardwareButtons.h>
#include <Merrow/MUISAlertProvider.h>
#include <Merrow/MUISPresentPowerReserveConfirmationAlert.h>
#include <Merrow/PowerReserve.h>
#include <System/DisplayState.h>
#include <UI/Button.h>
#include <UI/Label.h>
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

// Turns the switch into a number: on or no switch gives 1, off gives 0. It runs before the
// recorder starts, so the recorder's "before" settings already hold this value.
void ShellAppDelegate::seedRingerState()
{
    // The ringer state follows the ringer switch from boot; a watch without a switch rings.
    auto on = hw::HardwareButtons::shared()->switchIsOn();
    sys::NotifyService::shared()->setState("com.tamber.lobbor.ringerstate", on.value_or(true) ? 1 : 0);
}

// Reads the script and hands it to a ShellWearer whose finished handler ends the shell with exit
// code 0. A script that cannot be read ends it with code 1 instead, and its error stays in
// m_wearerError for record().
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
    // The handler waits in m_wearer and then in the main queue, so it holds the application weakly
    // and does nothing once the application is gone.
    std::weak_ptr<ZUICApplication> app = std::static_pointer_cast<ZUICApplication>(application.shared_from_this());
    m_wearer->start([app] {
        // Let the last step's screens settle into their pictures before the shell ends.
        core::DispatchQueue::main()->after(1.0, [app] {
            if (auto a = app.lock())
                a->terminate(0);
        });
    });
}

namespace {
// Walks the tree depth first, a view before its subviews, and appends label texts in that order.
// Equal texts are kept as often as they occur.
void collectTexts(const ui::View& view, std::vector<core::Value>& texts)
{
    // Returning here drops the whole subtree: children of a hidden or fully transparent view do
    // not show, even when they are not marked hidden themselves.
    if (view.isHidden() || view.alpha() <= 0)
        return;
    if (auto* label = dynamic_cast<const ui::Label*>(&view); label && !label->text().empty())
        texts.push_back(label->text());
    for (const auto& sub : view.subviews())
        collectTexts(*sub, texts);
}
}

void ShellAppDelegate::hostAlertProviders()
{
    m_alertHost = AlertHost::create();
    // The system alerts (the power-reserve confirmation among them) show above everything.
    m_systemAlerts = ZUICUserNotificationAlertPresenter::install();
    // The observer is set before the providers get their delegate, so the first alert is recorded
    // too. The texts are read inside it, so each entry holds what showed at that event and not
    // what the alert showed later.
    m_alertHost->setObserver([this](const std::string& event) {
        m_alertScreens.push_back(core::Dictionary{{"event", event}, {"texts", alertTexts()}});
    });
    for (const auto& bundle : m_bundles)
        if (bundle.manifest.kind == BundleManifest::Kind::AlertProvider && bundle.principal.alertProvider)
            bundle.principal.alertProvider->setAlertProviderDelegate(m_alertHost);
    // The backlight observer holds the host weakly, so being registered does not prolong the
    // host's life. State 0 is the backlight going off; other states are ignored.
    std::weak_ptr<AlertHost> host = m_alertHost;
    m_backlightObserver = sys::SystemNotificationCenter::shared()->addObserver(
        sys::DisplayState::kBacklightNotification, core::DispatchQueue::main(), [host](const sys::NotifyPost& post) {
            if (auto h = host.lock(); h && post.state == 0)
                h->backlightTurnedOff();
        });
}

namespace {
// The glance's battery button: the button whose title is the charge ("78%").
ui::View* findBatteryButton(ui::View& view)
{
    // A hidden button is not taken, but the search still goes on into its subviews.
    if (auto* button = dynamic_cast<ui::Button*>(&view); button && !view.isHidden()) {
        const std::string& title = button->titleLabel()->text();
        // The percent sign is the whole test, so "5%" and "100%" both match, and the first match
        // in depth-first order wins.
        if (!title.empty() && title.find('%') != std::string::npos)
            return button;
    }
    for (const auto& sub : view.subviews())
        if (auto* found = findBatteryButton(*sub))
            return found;
    return nullptr;
}
}

// Presses by a touch at the button's centre, as a wearer would, instead of calling its action. The
// two error returns leave m_batteryLaunch at its initial "none", which is how the record tells
// that nothing was launched.
void ShellAppDelegate::pressBatteryButton()
{
    auto window = m_glanceHost ? m_glanceHost->glanceWindow() : nullptr;
    if (!window || !window->isVisible()) {
        shellLog().error("[ERROR] no glance shown: the battery button cannot be pressed");
        return;
    }
    // The frames must be current before the centre is computed, or the tap could land where the
    // button no longer is.
    window->layoutIfNeeded();
    ui::View* button = findBatteryButton(*window);
    if (!button) {
        shellLog().error("[ERROR] the glance shows no battery button");
        return;
    }
    if (auto* control = dynamic_cast<ui::Control*>(button); control && !control->isEnabled()) {
        // Store demo mode disables the glance's buttons: the shell posts what the button would have.
        m_batteryLaunch = "posted";
        shellLog().info("the battery button is disabled: the launch notification is posted for it");
        core::NotificationCenter::defaultCenter()->post(kCellhubLaunchNotification);
        return;
    }
    ui::Point center = button->convertPointToView(button->bounds().center(), nullptr);
    // The injector is a member so that it outlives this call; a later press replaces it.
    m_batteryPress = std::make_unique<ui::TouchInjector>(window);
    m_batteryPress->tap(center);
    m_batteryLaunch = "button";
    shellLog().info("battery button pressed at %@", center.description());
}

// Gives an empty array when there is no alert host or its window is not visible, so callers need
// no check of their own.
core::Array ShellAppDelegate::alertTexts() const
{
    // What the alert shows once laid out (its views are placed by the layout pass).
    std::vector<core::Value> texts;
    auto window = m_alertHost ? m_alertHost->alertWindow() : nullptr;
    if (window && window->isVisible()) {
        window->layoutIfNeeded();
        for (const auto& sub : window->subviews())
            collectTexts(*sub, texts);
    }
    return core::Array(std::move(texts));
}

// Joins three sources: the launch and alert screens kept by this class, the power-reserve alerts
// the system presenter has shown, and the requests PowerReserve has received.
core::Dictionary ShellAppDelegate::batteryRecord() const
{
    std::vector<core::Value> confirmations;
    if (m_systemAlerts)
        for (const auto& alert : m_systemAlerts->shownAlerts()) {
            // An alert without a service name compares unequal as well and is skipped.
            if (alert->serviceName() != std::optional<std::string>(MUISPowerReserveAlertServiceName))
                continue;
            auto response = alert->response();
            // An unanswered alert gives "none" and confirmed false, because an empty optional does
            // not equal Alternate. A response other than Alternate gives its own name, also with
            // confirmed false.
            confirmations.push_back(core::Dictionary{
                {"header", alert->header()},
                {"answer", response ? services::userNotificationResponseName(*response) : "none"},
                {"confirmed", response == services::UserNotificationResponse::Alternate}});
        }
    std::vector<core::Value> requests;
    for (const auto& options : merrow::PowerReserve::shared().requests())
        requests.push_back(options);
    std::vector<core::Value> activations = m_alertHost ? m_alertHost->events() : std::vector<core::Value>{};
    return core::Dictionary{{"launch", m_batteryLaunch},
                            {"activations", core::Array(std::move(activations))},
                            {"screens", core::Array(m_alertScreens)},
                            {"finalTexts", alertTexts()},
                            {"confirmations", core::Array(std::move(confirmations))},
                            {"powerReserve", core::Dictionary{{"entered", merrow::PowerReserve::shared().isInPowerReserve()},
                                                              {"requests", core::Array(std::move(requests))}}}};
}

// The recorder listens before the bundles load, so posts made while loading can be recorded, and
// the wearer script starts last, when the hosts and the crown listener are in place. The result is
// true even when the script could not be read; startWearer has then asked the application to
// terminate.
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
    // A bundle that fails to load does not stop the launch; its message is logged and kept for the
    // record.
    for (const auto& error : errors) {
        shellLog().error("[ERROR] bundle left out: %@", error->localizedDescription());
        m_bundleErrors.push_back(error->localizedDescription());
    }
    for (const auto& bundle : m_bundles) {
        shellLog().info("loaded %@ (%@) from %@", bundle.manifest.name, BundleManifest::kindName(bundle.manifest.kind),
                        bundle.folder);
        // The first glance bundle gets the host. Further ones stay loaded and are listed in the
        // record, but get no host.
        if (bundle.manifest.kind == BundleManifest::Kind::Glance && !m_glanceHost)
            m_glanceHost = GlanceHost::create(bundle.principal.makeGlanceController, m_window);
    }

    hostAlertProviders();

    // Without a glance bundle m_glanceHost is null. Its weak copy then locks to null, and a crown
    // press that no alert takes has no effect.
    std::weak_ptr<GlanceHost> host = m_glanceHost;
    std::weak_ptr<AlertHost> alerts = m_alertHost;
    m_crownToken = hw::HardwareButtons::shared()->addListener(
        kCrownListenerPriority, [host, alerts](const hw::HardwareButtonEvent& event) {
            // Other buttons and other crown events give false. A crown press gives true at once,
            // before it is known whether the alert or the glance uses it, because that work is
            // queued.
            if (event.button != hw::kButtonCrown || event.event != hw::kButtonEventPress)
                return false;
            // A shown alert hears the press first; the glance only when no alert took it.
            core::DispatchQueue::main()->async([host, alerts] {
                if (auto a = alerts.lock(); a && a->crownPressed())
                    return;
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
    // The half-second delay gives the glance shown just above time to appear, since
    // pressBatteryButton gives up without a visible glance window.
    if (m_options.pressBatteryAtLaunch)
        core::DispatchQueue::main()->after(kBatteryPressDelay, [this] { pressBatteryButton(); });
    if (m_options.wearerScript)
        startWearer(application);
    return true;
}

// Sections are written even when their source is missing, so a reader of the record finds the same
// keys in each run: without a glance host, for instance, "glance" is an empty array.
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
    // The recorder's entries are copied into a vector so that the shell's own can be appended, and
    // the dictionary is rebuilt from it at the end.
    std::vector<core::Dictionary::Entry> entries(record.begin(), record.end());
    entries.push_back({"bundles", core::Array(std::move(bundles))});
    entries.push_back({"bundleErrors", core::Array(std::move(errors))});
    entries.push_back({"glance", core::Array(std::move(glance))});
    entries.push_back({"battery", batteryRecord()});
    std::vector<core::Value> played;
    if (m_wearer)
        for (const auto& step : m_wearer->played())
            played.push_back(step);
    // "finished" is also true when the script's own time-out ended it, and false when no script
    // was given or the shell ended first. "error" is filled when the script could not be read.
    entries.push_back({"wearer", core::Dictionary{{"script", m_options.wearerScript.value_or("")},
                                                  {"finished", m_wearer && m_wearer->isFinished()},
                                                  {"error", m_wearerError},
                                                  {"played", core::Array(std::move(played))}}});
    return core::Dictionary(std::move(entries));
}

// The observer, the crown listener and the display timer are taken down before the report is
// built, and this happens whether or not a record file was asked for. A crown token of 0 means
// that no listener was added.
void ShellAppDelegate::applicationWillTerminate(ZUICApplication&)
{
    if (m_backlightObserver)
        sys::SystemNotificationCenter::shared()->removeObserver(m_backlightObserver);
    if (m_crownToken)
        hw::HardwareButtons::shared()->removeListener(m_crownToken);
    if (m_display)
        m_display->invalidate();
    if (!m_options.recordFile)
        return;
    core::ErrorPtr error;
    core::Json::WriteOptions options;
    options.pretty = true;
    // record() runs here, so its "after" settings are those at shutdown. The atomic write keeps a
    // reader from finding half a file, and a failure is logged without stopping the termination.
    if (!core::WatchFileSystem::writeHostFileAtomically(*m_options.recordFile, core::Json::write(record(), options), 0644,
                                                       &error))
        shellLog().error("[ERROR] could not write the shell record: %@",
                         error ? error->localizedDescription() : std::string("unknown error"));
}
