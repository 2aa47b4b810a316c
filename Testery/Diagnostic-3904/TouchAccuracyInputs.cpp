/*
 * Reads and checks the touch accuracy parameters. Each value goes through a reader that applies
 * its bounds and reports to one shared failure flag, and isValidPosition is handed to the list
 * reader to check the entries.
 */
#include <Testery/Diagnostic-3904/TouchAccuracyInputs.h>

#include <Testery/Diagnostic-3904/TouchAccuracyConstants.h>
#include <Vexbase/VBDictionaryReaders.h>
#include <limits>

bool TouchAccuracyInputs::isValidPosition(const core::Value& position)
{
    const core::Dictionary* dictionary = position.ifDictionary();
    if (!dictionary)
        return false;
    // A failure in x is not cleared by a good y, so both must pass.
    bool failed = false;
    vb_numberFromRequiredKey(*dictionary, kDAxPositionTouchAccuracy, -kPositionBound, kPositionBound, &failed);
    vb_numberFromRequiredKey(*dictionary, kDAyPositionTouchAccuracy, -kPositionBound, kPositionBound, &failed);
    return !failed;
}

// Reading goes on after a failure, so when this returns false the object may already hold some of
// the new values.
bool TouchAccuracyInputs::validateAndInitializeParameters(const core::Dictionary& parameters)
{
    bool failed = false;
    m_connectedToPowerRequired = vb_boolFromKey(parameters, kDAConnectedToPowerRequiredTouchAccuracy, false, &failed);
    // The default of 8 is for a missing key; a value that is present but out of range fails.
    if (auto partial = vb_numberFromKey(parameters, kDAPartialInputTimeout, 0, kTimeoutBound, core::Value(8.0), &failed))
        m_partialInputTimeout = partial->doubleValue();
    if (auto none = vb_numberFromKey(parameters, kDANoInputTimeoutTouchAccuracy, 0, kTimeoutBound, core::Value(30.0),
                                     &failed))
        m_noInputTimeout = none->doubleValue();
    if (auto width = vb_numberFromRequiredKey(parameters, kDABlockWidth, 0, kBlockBound, &failed))
        m_blockWidth = static_cast<float>(width->doubleValue());
    if (auto height = vb_numberFromRequiredKey(parameters, kDABlockHeight, 0, kBlockBound, &failed))
        m_blockHeight = static_cast<float>(height->doubleValue());
    // An empty list passes and gives a block count of 0.
    if (auto positions = vb_arrayFromRequiredKey(parameters, kDAPositions, VBClassSet{VBClass::Dictionary},
                                                 kMaximumPositions, &failed, isValidPosition))
        m_positions = *positions;
    // At most 25,000,000 entries: the count always fits.
    m_numberOfBlocks = static_cast<int32_t>(m_positions.size());
    return !failed;
}
