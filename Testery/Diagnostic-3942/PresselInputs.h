// Testery/Diagnostic-3942/PresselInputs.h
#pragma once
#include <Core/Value.h>
#include <Vexkit/VKDiagnosticInputs.h>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The keys of the Pressel pressure test's inputs (the explicit "testCoordinates" has none).
extern const char* const kParameterRandomizeCoordinatesKey;
extern const char* const kParameterNoInputTimeoutKey;
extern const char* const kParameterPartialInputTimeoutKey;
extern const char* const kParameterHapticFeedbackKey;
extern const char* const kParameterPresselSensitivityTextKey;
extern const char* const kParameterPressurePointsKey;
extern const char* const kSpecificationStartingCircleRatioKey;
extern const char* const kSpecificationEndingCircleRatioKey;
extern const char* const kSpecificationGridRowsKey;
extern const char* const kSpecificationGridColumnsKey;

// The Pressel pressure test's inputs. Specifications: "startingCircleRatio" and "endingCircleRatio" (0.001 to 1,
// the ring's radius at no and at full pressure as fractions of half a cell's width), "gridRows" and "gridColumns"
// (1 to 9). Parameters: "pressurePoints" (1 to 1000 forces, each 1 to 1000, asked for in order at every target),
// "presselSensitivityText" (at most 100 characters), "noInputTimeout" and "partialInputTimeout" (0 to 3600 s,
// default 10), "hapticFeedback" and "randomizeCoordinates" (default NO), and the optional "testCoordinates" (1 to
// 18 dictionaries naming target cells and their colours, read by the test at set-up).
//
// An empty "pressurePoints" or "testCoordinates" list is refused: it would leave the test without a point to ask
// for or without a target.
class PresselInputs : public VKDiagnosticInputs {
public:
    static constexpr size_t kMaxPressurePoints = 1000;
    static constexpr size_t kMaxTestCoordinates = 18;
    static constexpr size_t kMaxSensitivityTextLength = 100;

    bool validateAndInitializeSpecifications(const core::Dictionary& specifications) override;
    bool validateAndInitializeParameters(const core::Dictionary& parameters) override;

    const std::optional<core::Array>& testCoordinateColorsParameter() const { return m_testCoordinateColorsParameter; }
    // The numbers as given (the test posts them as they came) and their values.
    const core::Array& pressurePoints() const { return m_pressurePoints; }
    double pressurePoint(size_t index) const { return m_pressurePoints[index].doubleValue(); }
    double noInputTimeout() const { return m_noInputTimeout; }
    double partialInputTimeout() const { return m_partialInputTimeout; }
    bool hapticFeedback() const { return m_hapticFeedback; }
    const std::string& presselSensitivityText() const { return m_presselSensitivityText; }
    float startingCircleRatio() const { return m_startingCircleRatio; }
    void setStartingCircleRatio(float ratio) { m_startingCircleRatio = ratio; }
    float endingCircleRatio() const { return m_endingCircleRatio; }
    void setEndingCircleRatio(float ratio) { m_endingCircleRatio = ratio; }
    int32_t gridRows() const { return m_gridRows; }
    int32_t gridColumns() const { return m_gridColumns; }
    bool randomizeCoordinates() const { return m_randomizeCoordinates; }

    // Test seam: a grid the validators would refuse.
    void setGrid(int32_t rows, int32_t columns) { m_gridRows = rows, m_gridColumns = columns; }

private:
    std::optional<core::Array> m_testCoordinateColorsParameter;
    core::Array m_pressurePoints;
    double m_noInputTimeout = 10;
    double m_partialInputTimeout = 10;
    bool m_hapticFeedback = false;
    std::string m_presselSensitivityText;
    float m_startingCircleRatio = 0;
    float m_endingCircleRatio = 0;
    int32_t m_gridRows = 0;
    int32_t m_gridColumns = 0;
    bool m_randomizeCoordinates = false;
};
