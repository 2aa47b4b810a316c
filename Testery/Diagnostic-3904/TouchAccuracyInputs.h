// Testery/Diagnostic-3904/TouchAccuracyInputs.h
#pragma once
#include <Core/Value.h>
#include <Vexkit/VKDiagnosticInputs.h>
#include <cstddef>
#include <cstdint>

// The touch accuracy test's parameters: "connectedToPowerRequired" (default NO), "partialInputTimeout" (0 to
// 3600 seconds, default 8), "noInputTimeout" (0 to 3600, default 30), "blockWidth" and "blockHeight" (required,
// 0 to 5000 points) and "positions" (required, at most 25,000,000 dictionaries, each with the numbers "xPos" and
// "yPos" from -5000 to 5000: a target square's centre in the test view's points).
class TouchAccuracyInputs : public VKDiagnosticInputs {
public:
    static constexpr size_t kMaximumPositions = 25'000'000;
    static constexpr double kPositionBound = 5000;
    static constexpr double kBlockBound = 5000;
    static constexpr double kTimeoutBound = 3600;

    bool validateAndInitializeParameters(const core::Dictionary& parameters) override;
    // A position's dictionary: "xPos" and "yPos" required numbers within bounds; other keys are ignored.
    static bool isValidPosition(const core::Value& position);

    bool connectedToPowerRequired() const { return m_connectedToPowerRequired; }
    double partialInputTimeout() const { return m_partialInputTimeout; }
    double noInputTimeout() const { return m_noInputTimeout; }
    float blockWidth() const { return m_blockWidth; }
    float blockHeight() const { return m_blockHeight; }
    // After set-up, in the order the targets are shown.
    const core::Array& positions() const { return m_positions; }
    void setPositions(core::Array positions) { m_positions = std::move(positions); }
    int32_t numberOfBlocks() const { return m_numberOfBlocks; }

private:
    bool m_connectedToPowerRequired = false;
    double m_partialInputTimeout = 8;
    double m_noInputTimeout = 30;
    float m_blockWidth = 0;
    float m_blockHeight = 0;
    core::Array m_positions;
    int32_t m_numberOfBlocks = 0;
};
