// Diagnostics/Shared/Components/DAPlatformInterface.h
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

class DABlockingAlert;

// What the suite asks of the platform it runs on.
class DAPlatformInterface {
public:
    virtual ~DAPlatformInterface() = default;
    // Whether the device runs in the diagnostic boot environment.
    virtual bool isQuadrillActive() = 0;
    // A blocking, top-most alert; `handler` runs on this thread when the wearer picks the default-button name.
    virtual void activateSimpleAlertWithTitle(const std::string& title, const std::optional<std::string>& message,
                                              const std::string& defaultButtonName,
                                              const std::string& cancelButtonName, std::function<void()> handler) = 0;
};
