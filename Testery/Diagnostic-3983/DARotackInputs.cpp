/*
 * Checks the test's specifications and parameters and stores them in typed members. A failed key
 * does not stop the later ones from being read, so a false result can leave some members already
 * changed.
 */
#include <Testery/Diagnostic-3983/DARotackInputs.h>

#include <Vexbase/VBDictionaryReaders.h>

bool DARotackInputs::validateAndInitializeSpecifications(const core::Dictionary& specifications)
{
    bool failed = false;
    // The minimum of 1 keeps the ring's division by this count away from zero.
    if (auto count = vb_numberFromRequiredKey(specifications, "fullRotationStepCount", 1, 10000, &failed))
        m_fullRotationStepCount = static_cast<int32_t>(count->integerValue());
    return !failed;
}

bool DARotackInputs::validateAndInitializeParameters(const core::Dictionary& parameters)
{
    bool failed = false;
    if (auto directions = vb_arrayFromRequiredKey(parameters, "direction", VBStringSet{"Up", "Down"}, 100, &failed)) {
        m_direction.clear();
        // The dereference relies on the reader having let through only strings from the set.
        for (const auto& d : directions->values())
            m_direction.push_back(*d.ifString());
    }
    if (auto rotations = vb_numberFromKey(parameters, "totalRotations", 1, 100, core::Value(int64_t{1}), &failed))
        m_totalRotations = static_cast<int32_t>(rotations->integerValue());
    m_hapticFeedback = vb_boolFromKey(parameters, "hapticFeedback", false, &failed);
    if (auto partial = vb_numberFromKey(parameters, "partialInputTimeout", 0, 3600, core::Value(10.0), &failed))
        m_partialInputTimeout = partial->doubleValue();
    if (auto none = vb_numberFromKey(parameters, "noInputTimeout", 0, 3600, core::Value(10.0), &failed))
        m_noInputTimeout = none->doubleValue();
    return !failed;
}
