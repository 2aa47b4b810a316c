/*
 * Validates the orientation test's three input dictionaries and turns them into typed fields. The
 * predicates choose the sensor and the range its bounds may have; the specifications use both to
 * read one set of thresholds per orientation; the parameters then accept names from that set.
 * Calling them in another order would check against the defaults or an empty set. Errors gather in
 * a local flag that decides the result, so fields can be partly filled when a step returns false.
 */
#include <Testery/Diagnostic-4154/InteractiveAccelerometerInputs.h>

#include <Diagnostics/Shared/Engine/DAVocabulary.h>
#include <Vexbase/VBDictionaryReaders.h>

namespace {

const VBStringSet kNames = {kDAPortrait, kDAPortraitUpsideDown, kDALandscapeLeft, kDALandscapeRight, kDAFaceUp,
                            kDAFaceDown};
const VBStringSet kThresholdKeys = {"lowerBoundOffsetX", "upperBoundOffsetX", "lowerBoundOffsetY", "upperBoundOffsetY",
                                    "lowerBoundOffsetZ", "upperBoundOffsetZ", "zeroRangeThreshold",
                                    "degreesShiftRangeThreshold"};

// Yields 0 when the reader returns nothing, which looks like a real 0; callers therefore judge by
// `failed`, not by the value.
float readFloat(const core::Dictionary& d, const char* key, double low, double high, bool* failed)
{
    auto v = vb_numberFromRequiredKey(d, key, low, high, failed);
    return v ? static_cast<float>(v->doubleValue()) : 0.0f;
}

}

bool InteractiveAccelerometerInputs::validateAndInitializePredicates(const core::Dictionary& given)
{
    // Kept before any check, because the controller posts the dictionaries as they were given.
    predicates = given;
    bool failed = false;
    auto type = vb_stringFromRequiredKey(given, DATypeKey, VBStringSet{DATypeAccelerometer, DATypeGyro}, &failed);
    if (type == std::string(DATypeAccelerometer)) {
        componentSensor = 0;
        // These limit the configured bounds, not the samples: an accelerometer bound of 1.1 lies
        // within -2 to 2, one of 2.5 does not.
        boundOffsetMin = -2.0f;
        boundOffsetMax = 2.0f;
    } else if (type == std::string(DATypeGyro)) {
        componentSensor = 1;
        boundOffsetMin = -90.0f;
        boundOffsetMax = 90.0f;
    }
    return !failed;
}

bool InteractiveAccelerometerInputs::validateAndInitializeSpecifications(const core::Dictionary& given)
{
    specifications = given;
    bool failed = false;
    const char* sensorKey = componentSensor == 0 ? "accelerometer" : "gyroscope";
    // Emptied first, so that a second validation does not keep orientations from an earlier one.
    componentOrientationSpecifications.clear();
    if (auto orientations = vb_dictionaryFromRequiredKey(given, "orientations", kNames, &failed)) {
        for (const auto& [name, value] : *orientations) {
            if (!value.isDictionary()) {
                failed = true;
                break;
            }
            auto bounds = vb_dictionaryFromRequiredKey(*value.ifDictionary(), sensorKey, kThresholdKeys, &failed);
            if (!bounds)
                break;
            auto spec = std::make_shared<ComponentOrientationSpecification>();
            spec->lowerBoundOffsetThresholdX = readFloat(*bounds, "lowerBoundOffsetX", boundOffsetMin, boundOffsetMax, &failed);
            spec->upperBoundOffsetThresholdX = readFloat(*bounds, "upperBoundOffsetX", boundOffsetMin, boundOffsetMax, &failed);
            spec->lowerBoundOffsetThresholdY = readFloat(*bounds, "lowerBoundOffsetY", boundOffsetMin, boundOffsetMax, &failed);
            spec->upperBoundOffsetThresholdY = readFloat(*bounds, "upperBoundOffsetY", boundOffsetMin, boundOffsetMax, &failed);
            spec->lowerBoundOffsetThresholdZ = readFloat(*bounds, "lowerBoundOffsetZ", boundOffsetMin, boundOffsetMax, &failed);
            spec->upperBoundOffsetThresholdZ = readFloat(*bounds, "upperBoundOffsetZ", boundOffsetMin, boundOffsetMax, &failed);
            spec->zeroRangeThreshold = readFloat(*bounds, "zeroRangeThreshold", 0.0f, 90.0f, &failed);
            spec->degreesShiftRangeThreshold = readFloat(*bounds, "degreesShiftRangeThreshold", 0.0f, 90.0f, &failed);
            // The flag covers all entries read so far, so a specification is stored only if it and
            // those before it were valid. Entries stored before a bad one stay in the map.
            if (failed)
                break;
            componentOrientationSpecifications[name] = spec;
        }
    }
    if (auto rate = vb_numberFromRequiredKey(given, "outputDataRate", 1, 10000, &failed))
        outputDataRate = static_cast<int32_t>(rate->integerValue());
    secondsToRunOrientation = readFloat(given, "secondsToRunOrientation", 0.0, 3600.0, &failed);
    return !failed;
}

bool InteractiveAccelerometerInputs::validateAndInitializeParameters(const core::Dictionary& given)
{
    parameters = given;
    bool failed = false;
    // The names that have thresholds are the ones a test may ask for. With only "portrait" and
    // "faceUp" specified, the accepted set holds just those two, and the controller's later lookup
    // by name finds an entry.
    VBStringSet specified;
    for (const auto& [name, spec] : componentOrientationSpecifications)
        specified.insert(name);
    orientationsParameter.clear();
    if (auto names = vb_arrayFromRequiredKey(given, kDAOrientationsParameter, specified, 100, &failed)) {
        for (const auto& name : names->values())
            orientationsParameter.push_back(*name.ifString());
        // A test without an orientation has nothing to ask of the wearer.
        if (orientationsParameter.empty())
            failed = true;
    }
    if (auto v = vb_numberFromRequiredKey(given, "notStationaryTimeout", 0.0, 3600.0, &failed))
        notStationaryTimeout = v->doubleValue();
    if (auto v = vb_numberFromRequiredKey(given, "holdStationaryTimeout", 0.0, 3600.0, &failed))
        holdStationaryTimeout = v->doubleValue();
    return !failed;
}
