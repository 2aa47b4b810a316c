// platform/Merrow/MRLSShutdownForEcoMode.h
#pragma once
#include <Core/Value.h>

// Option of MRLSShutdownForEcoMode: YES when the wearer asked for the power reserve.
inline constexpr const char* kMRLSEcoModeUserShutdownKey = "MRLSEcoModeUserShutdown";

// Asks the shell to shut the watch down into the power reserve. Answers NO, doing nothing, when an option
// has the wrong kind (the user-shutdown option must be a boolean or a number).
bool MRLSShutdownForEcoMode(const core::Dictionary& options);
