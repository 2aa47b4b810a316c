// Diagnostics/Shared/Components/DAPlatform_Embedded.h
#pragma once
#include <Core/Value.h>
#include <Diagnostics/Shared/Components/DABlockingAlert.h>
#include <Diagnostics/Shared/Components/DAPlatformInterface.h>
#include <memory>
#include <mutex>

// The platform object of embedded devices. The alert it shows is the shell's blocking user-notification
// alert; tests install another alert service (empty: the shell's again).
class DAPlatform_Embedded : public DAPlatformInterface {
public:
    static std::shared_ptr<DAPlatformInterface> sharedInstance() { return nullptr; }   // only subclasses have one

    bool isQuadrillActive() override { return false; }
    void activateSimpleAlertWithTitle(const std::string& title, const std::optional<std::string>& message,
                                      const std::string& defaultButtonName, const std::string& cancelButtonName,
                                      std::function<void()> handler) override;
    // The same, handing the shown alert to `shown` first so that another thread can dismiss it.
    void activateSimpleAlert(const std::string& title, const std::optional<std::string>& message,
                             const std::string& defaultButtonName, const std::string& cancelButtonName,
                             std::function<void()> handler,
                             std::function<void(std::shared_ptr<DABlockingAlert>)> shown);

    static void setAlertService(std::shared_ptr<DABlockingAlertService> service);
    static std::shared_ptr<DABlockingAlertService> alertService();

protected:
    // Lets a platform add its own alert options.
    virtual void addPlatformOptions(core::MutableDictionary&) {}
};
