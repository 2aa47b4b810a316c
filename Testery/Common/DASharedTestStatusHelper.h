// Testery/Common/DASharedTestStatusHelper.h
#pragma once
#include <Core/Error.h>
#include <cstdint>

// Turns a failure of the support library's archive writer into a check's status code.
class DASharedTestStatusHelper {
public:
    static constexpr int64_t kUnknownArchiveError = -999;

    // The writer's own codes 1 to 10 give -2009 to -2000; no error, or any other code, gives -999.
    // The domain is not looked at.
    static int64_t statusCodeForArchiveError(const core::ErrorPtr& error);
};
