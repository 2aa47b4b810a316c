// Testery/Diagnostic-3905/UnexpectedTouchInputs.h
#pragma once
#include <Testery/Diagnostic-3905/UnexpectedTouchPixel.h>
#include <UI/Color.h>
#include <Vexkit/VKDiagnosticInputs.h>
#include <cstdint>
#include <memory>
#include <vector>

// The unexpected touch test's inputs (parameters only): "connectedToPowerRequired" (default NO), "fadeColor" and
// "touchColor" (hexadecimal colour texts of at most 7 characters, required), "minutesToRun" (1 to 10,
// required) and "touchMap" (required: a dictionary whose values are the regions {"xPos", "yPos": -5000 to 5000,
// "width", "height": 0 to 5000}, in pixels; its keys are not used).
class UnexpectedTouchInputs : public VKDiagnosticInputs {
public:
    bool validateAndInitializeParameters(const core::Dictionary& parameters) override;

    const std::vector<std::shared_ptr<UnexpectedTouchPixel>>& touchMap() const { return m_touchMap; }
    const ui::Color& fadeColor() const { return m_fadeColor; }
    const ui::Color& touchColor() const { return m_touchColor; }
    int32_t minutesToRun() const { return m_minutesToRun; }
    bool connectedToPowerRequired() const { return m_connectedToPowerRequired; }

private:
    std::vector<std::shared_ptr<UnexpectedTouchPixel>> m_touchMap;
    ui::Color m_fadeColor = ui::Color::clearColor();
    ui::Color m_touchColor = ui::Color::clearColor();
    int32_t m_minutesToRun = 0;
    bool m_connectedToPowerRequired = false;
};
