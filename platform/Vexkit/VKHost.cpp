/*
 * Runs test extensions as child processes and keeps track of which identifiers are in use. A begin
 * is checked on the caller's thread, its identifier is reserved in m_starting, and a
 * VKRunningDiagnostic is launched; vk_diagnosticStarted then moves the identifier to m_running and
 * vk_diagnosticEnded takes it out. Launches that fail go through completeLater, so their
 * completion runs on m_queue and not inside begin. m_mutex guards the settings and both
 * collections, and it is released before the responder, the brightness handler, cancel or abandon
 * is called.
 */
#include <Vexkit/VKHost.h>

#include <Vexbase/DiagnosticLogHandle.h>
#include <Vexkit/VKRunningDiagnostic.h>
#include <cstdlib>

#ifndef ORRIN_DEFAULT_EXTENSIONS_DIR
#define ORRIN_DEFAULT_EXTENSIONS_DIR ""
#endif

namespace {

const core::Log& hostLog()
{
    // Made at first use, which C++ guards against several threads arriving together.
    static const core::Log log = DiagnosticLogHandleForCategory(DiagnosticLogCategoryLifecycle);
    return log;
}

std::string defaultExtensionsDirectory()
{
    // A variable that is set but empty counts as not set, and the build's folder is taken.
    if (const char* env = std::getenv("ORRIN_EXTENSIONS_DIR"); env && *env)
        return env;
    return ORRIN_DEFAULT_EXTENSIONS_DIR;
}

}

std::shared_ptr<VKHost> VKHost::create() { return std::make_shared<VKHost>(); }

// The environment is read once, here; later changes to the variable do not reach this host, while
// setExtensionsDirectory does.
VKHost::VKHost()
    : m_queue(core::DispatchQueue::create("com.tamber.Vexkit.host")), m_extensionsDirectory(defaultExtensionsDirectory())
{
}

VKHost::~VKHost()
{
    // The tests are taken out under the lock and abandoned after it, so m_mutex is not held during
    // the calls. Weak pointers to the host have expired by now, so the one given to a diagnostic
    // no longer leads back here.
    std::map<int64_t, std::shared_ptr<VKRunningDiagnostic>> running;
    {
        std::lock_guard lock(m_mutex);
        running.swap(m_running);
    }
    for (auto& [identifier, diagnostic] : running)
        diagnostic->abandon();
}

std::string VKHost::extensionsDirectory() const
{
    std::lock_guard lock(m_mutex);
    return m_extensionsDirectory;
}

void VKHost::setExtensionsDirectory(std::string folder)
{
    std::lock_guard lock(m_mutex);
    m_extensionsDirectory = std::move(folder);
}

VKHost::Limits VKHost::limits() const
{
    std::lock_guard lock(m_mutex);
    return m_limits;
}

void VKHost::setLimits(Limits limits)
{
    std::lock_guard lock(m_mutex);
    m_limits = limits;
}

void VKHost::setAssetResponder(std::weak_ptr<VKAssetResponder> responder)
{
    std::lock_guard lock(m_mutex);
    m_assetResponder = std::move(responder);
}

std::shared_ptr<VKAssetResponder> VKHost::assetResponder() const
{
    std::lock_guard lock(m_mutex);
    // The host does not keep the responder alive: this is null when none was set and also once its
    // owner has let it go.
    return m_assetResponder.lock();
}

void VKHost::setScreenBrightnessHandler(BrightnessHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_brightnessHandler = std::move(handler);
}

std::vector<std::shared_ptr<const VKDiagnosticAttributes>> VKHost::availableDiagnostics() const
{
    // extensionsDirectory() copies the path and drops the lock, so m_mutex is not held while the
    // folder is looked through.
    return VKDiagnosticAttributes::inFolder(extensionsDirectory());
}

std::shared_ptr<const VKDiagnosticAttributes> VKHost::attributesForIdentifier(int64_t identifier) const
{
    return VKDiagnosticAttributes::forIdentifier(extensionsDirectory(), identifier);
}

void VKHost::beginDiagnosticWithIdentifier(int64_t identifier, core::Dictionary parameters,
                                           std::shared_ptr<ui::ViewController> presentingViewController,
                                           Completion completion)
{
    beginDiagnosticWithIdentifier(identifier, std::move(parameters), std::move(presentingViewController), {},
                                  std::move(completion));
}

void VKHost::beginDiagnosticWithIdentifier(int64_t identifier, core::Dictionary parameters,
                                           std::shared_ptr<ui::ViewController> presentingViewController,
                                           core::Dictionary environment, Completion completion)
{
    (void)presentingViewController;   // the extension shows its own screen
    // Started on the calling thread, at once; the completion comes later, on the host's queue.
    launch(identifier, std::move(parameters), std::move(environment), std::move(completion));
}

void VKHost::completeLater(const Completion& completion, int code, const std::string& text)
{
    completeLater(completion, core::Error::create(VKErrorDomain, code, text));
}

void VKHost::completeLater(const Completion& completion, core::ErrorPtr error)
{
    hostLog().error("Could not launch a test: %@", error);
    // The block holds the completion and the error but not the host, so it does not depend on the
    // host's lifetime. Because it is only queued, launch may call this with m_mutex held: the
    // completion can begin another test without meeting that lock on its own stack.
    m_queue->async([completion, error] {
        if (completion)
            completion(nullptr, error);
    });
}

void VKHost::launch(int64_t identifier, core::Dictionary parameters, core::Dictionary environment, Completion completion)
{
    auto attributes = attributesForIdentifier(identifier);
    if (!attributes)
        return completeLater(completion, VKErrorUnknownDiagnostic,
                             "no test extension with identifier " + std::to_string(identifier));
    core::MutableDictionary inputs;
    // Just these three keys reach the extension. Given {"parameters": {...}, "other": 1}, it gets
    // the parameters, two empty dictionaries and nothing of "other".
    for (const char* key : {"parameters", "predicates", "specifications"}) {
        const core::Value* v = parameters.find(key);
        if (v && !v->isDictionary())
            return completeLater(completion, VKErrorInvalidInputs, std::string("the test's ") + key + " are not a dictionary");
        inputs.set(key, v ? *v : core::Value(core::Dictionary{}));
    }
    // Checked before the identifier is reserved, so a refusal here has nothing to undo.
    std::map<std::string, std::string> variables;
    for (const auto& [name, value] : environment) {
        if (!value.isString())
            return completeLater(completion, VKErrorLaunchFailed, "environment values must be strings");
        variables[name] = *value.ifString();
    }
    {
        // Callers on several threads: the identifier is taken here until the test is running or refused.
        std::lock_guard lock(m_mutex);
        // Check and insert share one lock; with a gap between them, two callers could both find
        // the identifier free and launch it twice.
        if (m_running.contains(identifier) || m_starting.contains(identifier))
            return completeLater(completion, VKErrorRefused,
                                 "test " + std::to_string(identifier) + " is running already");
        m_starting.insert(identifier);
    }

    // limits() locks m_mutex itself, so this line must stay outside the block above. The
    // diagnostic gets a weak pointer because the host owns it through m_running, and a strong one
    // back would keep both alive.
    auto diagnostic = std::make_shared<VKRunningDiagnostic>(identifier, completion, limits(), weak_from_this());
    core::ErrorPtr error;
    if (!diagnostic->launch(attributes->executablePath(), variables, inputs.build(), &error)) {
        {
            // Without this the identifier would stay reserved, and later begins of it would all
            // end in VKErrorRefused.
            std::lock_guard lock(m_mutex);
            m_starting.erase(identifier);
        }
        return completeLater(completion, error);
    }
    hostLog().log("Launched test %lld (process %d).", static_cast<long long>(identifier), diagnostic->pid());
}

void VKHost::cancelAllDiagnostics()
{
    std::weak_ptr<VKHost> weak = weak_from_this();
    // Queued behind earlier work, so a start already waiting on the queue is in m_running by the
    // time the list is read.
    m_queue->async([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        // cancel is called on a copy, without the lock: a test that ends takes m_mutex in
        // vk_diagnosticEnded and erases from the map this would be walking.
        std::vector<std::shared_ptr<VKRunningDiagnostic>> running;
        {
            std::lock_guard lock(self->m_mutex);
            for (auto& [identifier, diagnostic] : self->m_running)
                running.push_back(diagnostic);
        }
        for (auto& diagnostic : running)
            diagnostic->cancel();
    });
}

size_t VKHost::runningDiagnosticsCount() const
{
    // Tests still in m_starting are not counted, though their identifiers are taken.
    std::lock_guard lock(m_mutex);
    return m_running.size();
}

std::vector<int> VKHost::runningProcessIDs() const
{
    std::lock_guard lock(m_mutex);
    std::vector<int> pids;
    for (auto& [identifier, diagnostic] : m_running)
        pids.push_back(diagnostic->pid());
    return pids;
}

void VKHost::vk_forwardAsset(const std::string& name, std::function<void(std::optional<core::Data>)> completion) const
{
    // The local pointer keeps the responder alive during the call. With no responder the
    // completion runs right here, before this returns.
    auto responder = assetResponder();
    if (!responder) {
        completion(std::nullopt);
        return;
    }
    responder->getAsset(name, std::move(completion));
}

void VKHost::vk_forwardBrightness(double brightness, bool animate) const
{
    // Called from a copy after the lock is gone, so a handler may itself call the host's setters
    // or getters.
    BrightnessHandler handler;
    {
        std::lock_guard lock(m_mutex);
        handler = m_brightnessHandler;
    }
    if (handler)
        handler(brightness, animate);
    else
        hostLog().log("A test asked for screen brightness %f (animated: %d); no brightness handler is set.",
                      brightness, animate);
}

void VKHost::vk_diagnosticStarted(const std::shared_ptr<VKRunningDiagnostic>& diagnostic)
{
    // Both changes happen under one lock; between them the identifier would look free to a begin
    // on another thread.
    std::lock_guard lock(m_mutex);
    m_starting.erase(diagnostic->identifier());
    m_running[diagnostic->identifier()] = diagnostic;
}

void VKHost::vk_diagnosticEnded(const std::shared_ptr<VKRunningDiagnostic>& diagnostic)
{
    std::lock_guard lock(m_mutex);
    auto it = m_running.find(diagnostic->identifier());
    // An end removes only its own entry: if the identifier has since been started again, the newer
    // test stays listed.
    if (it != m_running.end() && it->second == diagnostic)
        m_running.erase(it);
}
