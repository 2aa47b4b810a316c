// Testery/Diagnostic-3983/DARotackInputs.h
#pragma once
#include <Core/Value.h>
#include <Vexkit/VKDiagnosticInputs.h>
#include <cstdint>
#include <string>
#include <vector>

// The crown rotation test's inputs. Specification "fullRotationStepCount" (1 to 10000, required); parameters
// "direction" (up to 100 of "Up" and "Down", required; an empty list ends the test with -9), "totalRotations" (1 to 100, default 1),
// "hapticFeedback" (default NO), "partialInputTimeout" and "noInputTimeout" (0 to 3600 seconds, default 10).
class DARotackInputs : public VKDiagnosticInputs {
public:
    bool validateAndInitializeSpecifications(const core::Dictionary& specifications) override;
    bool validateAndInitializeParameters(const core::Dictionary& parameters) override;

    const std::vector<std::string>& direction() const { return m_direction; }
    int32_t totalRotations() const { return m_totalRotations; }
    double noInputTimeout() const { return m_noInputTimeout; }
    double partialInputTimeout() const { return m_partialInputTimeout; }
    bool hapticFeedback() const { return m_hapticFeedback; }
    int32_t fullRotationStepCount() const { return m_fullRotationStepCount; }

    // Test seam: inputs as a test builds them, without validation.
    void setDirection(std::vector<std::string> direction) { m_direction = std::move(direction); }

private:
    std::vector<std::string> m_direction;
    int32_t m_totalRotations = 1;
    double m_noInputTimeout = 10;
    double m_partialInputTimeout = 10;
    bool m_hapticFeedback = false;
    int32_t m_fullRotationStepCount = 0;
};
