// Testery/Diagnostic-4002/FennickPresenceController.h
#pragma once
#include <Core/Error.h>
#include <Core/Value.h>
#include <Testery/Diagnostic-4002/OSDBrenmoor.h>
#include <Vexkit/VKDiagnosticController.h>
#include <memory>

// The payment controller check: 2151 when the registry has no "TamberBrenmoorControl" service; otherwise
// 0 when the controller answers a ping, 2150 when it does not. A tablet-class watch ("slatra") pings by reading
// the secure element's serial number, any other by a card emulation of the echo applet (up to 5.0 s), whose
// session is ended after every ping.
class FennickPresenceController : public VKDiagnosticController {
public:
    static constexpr double kCardEmulationTimeout = 5.0;

    void start() override;
    core::Value checkPresence();
    bool isInRegistry() const;
    bool pingNearField(core::ErrorPtr* error);
    bool pingSlatraNearField(core::ErrorPtr* error);

    std::shared_ptr<OSDBrenmoor> nearField();   // made on first use
    void setProxil(std::shared_ptr<OSDBrenmoor> nearField);

private:
    std::shared_ptr<OSDBrenmoor> m_nearField;
};
