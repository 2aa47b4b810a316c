/*
 * Converts an archive error into a status by a fixed offset: code 3 becomes -2007.
 */
#include <Testery/Common/DASharedTestStatusHelper.h>

int64_t DASharedTestStatusHelper::statusCodeForArchiveError(const core::ErrorPtr& error)
{
    if (!error)
        return kUnknownArchiveError;
    int64_t code = error->code();
    if (code >= 1 && code <= 10)
        return code - 2010;
    return kUnknownArchiveError;
}
