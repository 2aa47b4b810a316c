// Testery/Diagnostic-3907/AccessoryPresenceController.h
#pragma once
#include <Testery/Diagnostic-3907/AccessoryPresenceInputs.h>
#include <Vexkit/VKDiagnosticController.h>
#include <memory>

// The accessory presence check: polls once a second, for at most the inputs' time-out, whether a listed
// accessory is docked ("USB": result data {"dockModel"}) or headphones or a line out are plugged in
// ("MiniJack"). 0 once one is seen (about a second later), 900 when none came, -901 for an identifier it has no
// probe for.
class AccessoryPresenceController : public VKDiagnosticController {
public:
    static constexpr double kPollInterval = 1.0;

    void setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs, std::shared_ptr<VKResponder> responder) override;
    void start() override;
    bool isDeviceDocked();
    bool isHeadsetPluggedIn();

    const std::shared_ptr<AccessoryPresenceInputs>& inputs() const { return m_inputs; }

private:
    std::shared_ptr<AccessoryPresenceInputs> m_inputs;
};
