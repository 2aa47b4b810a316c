/*
 * Compares versions one-sidedly: {"34", none} equals {"34", "9"}, but with receiver and argument
 * swapped the result is false.
 */
#include <Testery/Diagnostic-4282/DAApplicationVersion.h>

bool DAApplicationVersion::isEqual(const DAApplicationVersion& other) const
{
    if (!shortVersion)
        return false;
    if (!bundleVersion)
        return shortVersion == other.shortVersion;
    return shortVersion == other.shortVersion && bundleVersion == other.bundleVersion;
}
