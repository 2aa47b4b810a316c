/*
 * Shows a two-button alert and blocks the calling thread until it is answered.
 * activateSimpleAlertWithTitle() forwards to activateSimpleAlert(), which builds the options, lets
 * a subclass add its own, and waits on the alert that the current service creates. That service is
 * shared by the whole process behind a mutex, made on first use and replaceable at run time.
 */
#include <Diagnostics/Shared/Components/DAPlatform_Embedded.h>

#include <Vexbase/DiagnosticLogHandle.h>
#include <Diagnostics/Shared/Components/DAUserNotificationAlertService.h>

namespace {
std::mutex s_serviceMutex;
std::shared_ptr<DABlockingAlertService> s_service;
}

void DAPlatform_Embedded::setAlertService(std::shared_ptr<DABlockingAlertService> service)
{
    std::lock_guard lock(s_serviceMutex);
    s_service = std::move(service);
}

std::shared_ptr<DABlockingAlertService> DAPlatform_Embedded::alertService()
{
    std::lock_guard lock(s_serviceMutex);
    if (!s_service)
        s_service = std::make_shared<DAUserNotificationAlertService>();
    // Returned as a shared pointer, so a caller's service stays alive even if another one is
    // installed meanwhile. The lock ends here and is not held while an alert waits.
    return s_service;
}

void DAPlatform_Embedded::activateSimpleAlertWithTitle(const std::string& title, const std::optional<std::string>& message,
                                                       const std::string& defaultButtonName,
                                                       const std::string& cancelButtonName, std::function<void()> handler)
{
    activateSimpleAlert(title, message, defaultButtonName, cancelButtonName, std::move(handler), nullptr);
}

void DAPlatform_Embedded::activateSimpleAlert(const std::string& title, const std::optional<std::string>& message,
                                              const std::string& defaultButtonName, const std::string& cancelButtonName,
                                              std::function<void()> handler,
                                              std::function<void(std::shared_ptr<DABlockingAlert>)> shown)
{
    // The alert's default button carries the cancel-button name and its alternate button the default-button
    // name: only the alternate answer runs the handler.
    core::MutableDictionary options;
    options.set(DABlockingAlertService::kHeaderKey, title);
    if (message)
        options.set(DABlockingAlertService::kMessageKey, *message);
    // With the default name "Erase" and the cancel name "Keep", the alert's default button reads
    // "Keep" and its alternate button "Erase".
    options.set(DABlockingAlertService::kDefaultButtonKey, cancelButtonName);
    options.set(DABlockingAlertService::kAlternateButtonKey, defaultButtonName);
    options.set(DABlockingAlertService::kTopMostKey, true);
    // Runs after the common options are set, so a subclass gets the filled dictionary and can
    // still change it.
    addPlatformOptions(options);

    auto service = alertService();
    auto alert = service ? service->createAlert(options.build()) : nullptr;
    if (!alert) {
        DiagnosticLogHandleForCategory(DiagnosticLogCategoryAlerts).error("Could not create the alert \"%@\"", title);
        // Without an alert there is nothing to answer, so neither callback runs.
        return;
    }
    // Must come before the wait, which blocks this thread; handed over later, the alert could no
    // longer be dismissed from another thread.
    if (shown)
        shown(alert);
    if (alert->waitForResponse() == DABlockingAlert::Response::Alternate && handler)
        handler();
}
