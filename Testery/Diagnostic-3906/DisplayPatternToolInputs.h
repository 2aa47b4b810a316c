// Testery/Diagnostic-3906/DisplayPatternToolInputs.h
#pragma once
#include <Core/Value.h>
#include <UI/Color.h>
#include <Vexkit/VKDiagnosticInputs.h>
#include <string>
#include <vector>

// The display pattern tool's inputs, all parameters: "testImages" (1 to 256 asset names, required),
// "drawColor" (a hexadecimal colour of at most 7 characters, required), "minimumSquareLength" (1 to 5000
// points, required), "randomizeImageOrder" (required), "brightnessAdjustable" and "resetBrightnessOnChange"
// (default NO). An empty "testImages" is refused: the tool has no page to show without an image.
class DisplayPatternToolInputs : public VKDiagnosticInputs {
public:
    static constexpr size_t kMaxImages = 256;
    static constexpr size_t kMaxColorLength = 7;

    bool validateAndInitializeParameters(const core::Dictionary& parameters) override;

    float minimumSquareLength() const { return m_minimumSquareLength; }
    bool randomizeImageOrder() const { return m_randomizeImageOrder; }
    bool brightnessAdjustable() const { return m_brightnessAdjustable; }
    bool resetBrightnessOnChange() const { return m_resetBrightnessOnChange; }
    const std::vector<std::string>& imageFileNames() const { return m_imageFileNames; }
    const ui::Color& drawColor() const { return m_drawColor; }

private:
    float m_minimumSquareLength = 0;
    bool m_randomizeImageOrder = false;
    bool m_brightnessAdjustable = false;
    bool m_resetBrightnessOnChange = false;
    std::vector<std::string> m_imageFileNames;
    ui::Color m_drawColor = ui::Color::clearColor();
};
