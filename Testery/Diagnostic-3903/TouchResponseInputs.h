// Testery/Diagnostic-3903/TouchResponseInputs.h
#pragma once
#include <Core/Value.h>
#include <Testery/Diagnostic-3903/TouchResponsePixel.h>
#include <UI/Color.h>
#include <Vexkit/VKDiagnosticInputs.h>
#include <memory>
#include <string>
#include <vector>

// The touch response test's parameters: "connectedToPowerRequired" (default NO), "noInputTimeout" (0 to 3600
// seconds, default 30), "timeoutSeconds" (required, 0 to 3600), "blockColor" (required hexadecimal colour text
// of at most 7 characters) and "touchMap" (required: a dictionary whose values are the regions {"xPos", "yPos":
// -5000 to 5000, "width", "height": 0 to 5000}, in pixels; its keys are not used).
class TouchResponseInputs : public VKDiagnosticInputs {
public:
    bool validateAndInitializeParameters(const core::Dictionary& parameters) override;

    bool connectedToPowerRequired() const { return m_connectedToPowerRequired; }
    double noInputTimeout() const { return m_noInputTimeout; }
    double timeoutSeconds() const { return m_timeoutSeconds; }
    const ui::Color& blockColor() const { return m_blockColor; }
    const std::string& blockColorText() const { return m_blockColorText; }
    // The touch map as received, and its regions in the map's order.
    const core::Dictionary& touchMapDictionary() const { return m_touchMapDictionary; }
    const std::vector<std::shared_ptr<TouchResponsePixel>>& touchMap() const { return m_touchMap; }

private:
    bool m_connectedToPowerRequired = false;
    double m_noInputTimeout = 30;
    double m_timeoutSeconds = 0;
    ui::Color m_blockColor = ui::Color::clearColor();
    std::string m_blockColorText;
    core::Dictionary m_touchMapDictionary;
    std::vector<std::shared_ptr<TouchResponsePixel>> m_touchMap;
};
