/*
 * Reads the pressure test's specifications and parameters into members, checking types and ranges
 * on the way. Each validator passes one failure flag through all its reads and reports it at the
 * end. A bad key therefore does not stop later ones from being stored, and after a false result
 * the members may be partly filled.
 */
#include <Testery/Diagnostic-3942/PresselInputs.h>

#include <Vexbase/VBDictionaryReaders.h>

const char* const kParameterRandomizeCoordinatesKey = "randomizeCoordinates";
const char* const kParameterNoInputTimeoutKey = "noInputTimeout";
const char* const kParameterPartialInputTimeoutKey = "partialInputTimeout";
const char* const kParameterHapticFeedbackKey = "hapticFeedback";
const char* const kParameterPresselSensitivityTextKey = "presselSensitivityText";
const char* const kParameterPressurePointsKey = "pressurePoints";
const char* const kSpecificationStartingCircleRatioKey = "startingCircleRatio";
const char* const kSpecificationEndingCircleRatioKey = "endingCircleRatio";
const char* const kSpecificationGridRowsKey = "gridRows";
const char* const kSpecificationGridColumnsKey = "gridColumns";

namespace {

constexpr const char* kTestCoordinatesKey = "testCoordinates";
// The smallest ring ratio, in single precision as the ratios are stored.
const double kMinimumRatio = static_cast<double>(0.001f);

// The range is checked in double precision before the value is narrowed. An empty result leaves
// the caller's member unchanged, and `failed` carries the refusal.
std::optional<float> ratio(const core::Dictionary& specifications, const char* key, bool* failed)
{
    auto value = vb_numberFromRequiredKey(specifications, key, kMinimumRatio, 1.0, failed);
    return value ? std::optional<float>(static_cast<float>(value->doubleValue())) : std::nullopt;
}

std::optional<int32_t> gridSize(const core::Dictionary& specifications, const char* key, bool* failed)
{
    auto value = vb_numberFromRequiredKey(specifications, key, 1, 9, failed);
    return value ? std::optional<int32_t>(static_cast<int32_t>(value->integerValue())) : std::nullopt;
}

// Applied to each list entry. NaN fails both comparisons and is refused; the lower bound of 1 also
// keeps zero out of the later division of force by point.
bool isPressurePoint(const core::Value& value)
{
    double point = value.doubleValue();
    return point <= 1000.0f && point >= 1.0f;
}

}

bool PresselInputs::validateAndInitializeSpecifications(const core::Dictionary& specifications)
{
    bool failed = false;
    if (auto v = ratio(specifications, kSpecificationStartingCircleRatioKey, &failed))
        m_startingCircleRatio = *v;
    if (auto v = ratio(specifications, kSpecificationEndingCircleRatioKey, &failed))
        m_endingCircleRatio = *v;
    if (auto v = gridSize(specifications, kSpecificationGridRowsKey, &failed))
        m_gridRows = *v;
    if (auto v = gridSize(specifications, kSpecificationGridColumnsKey, &failed))
        m_gridColumns = *v;
    return !failed;
}

bool PresselInputs::validateAndInitializeParameters(const core::Dictionary& parameters)
{
    bool failed = false;
    if (auto points = vb_arrayFromRequiredKey(parameters, kParameterPressurePointsKey, {VBClass::Number},
                                              kMaxPressurePoints, &failed, isPressurePoint)) {
        m_pressurePoints = *points;
        // The array reader gets only an upper limit on the count, so emptiness is tested here. The
        // `failed ||` keeps an earlier failure from being overwritten by a non-empty list.
        failed = failed || points->empty();
    }
    if (auto text = vb_stringFromRequiredKey(parameters, kParameterPresselSensitivityTextKey,
                                             kMaxSensitivityTextLength, &failed))
        m_presselSensitivityText = *text;
    // The two timeouts are optional: the 10 passed here stands in for a missing key.
    if (auto v = vb_numberFromKey(parameters, kParameterPartialInputTimeoutKey, 0, 3600, core::Value(10.0), &failed))
        m_partialInputTimeout = v->doubleValue();
    if (auto v = vb_numberFromKey(parameters, kParameterNoInputTimeoutKey, 0, 3600, core::Value(10.0), &failed))
        m_noInputTimeout = v->doubleValue();
    m_randomizeCoordinates = vb_boolFromKey(parameters, kParameterRandomizeCoordinatesKey, false, &failed);
    m_hapticFeedback = vb_boolFromKey(parameters, kParameterHapticFeedbackKey, false, &failed);
    // Clears a list left by an earlier call, so that an absent key reads as absent when the object
    // is reused.
    m_testCoordinateColorsParameter.reset();
    // Presence is tested first because absent and empty differ: without the key the test targets
    // every grid cell, whereas an empty list is refused.
    if (parameters.find(kTestCoordinatesKey)) {
        if (auto list = vb_arrayFromKey(parameters, kTestCoordinatesKey, {VBClass::Dictionary}, kMaxTestCoordinates,
                                        core::Array{}, &failed)) {
            m_testCoordinateColorsParameter = *list;
            failed = failed || list->empty();
        }
    }
    return !failed;
}
