/*
 * Checks the kind of the user-shutdown option, then passes all the options to the shared power
 * reserve.
 */
#include <Merrow/MRLSShutdownForEcoMode.h>

#include <Core/Log.h>
#include <Merrow/PowerReserve.h>

bool MRLSShutdownForEcoMode(const core::Dictionary& options)
{
    // A missing option is accepted; a present one of the wrong kind is refused.
    if (const core::Value* user = options.find(kMRLSEcoModeUserShutdownKey); user && !user->isNumber()) {
        core::Log(core::Log::kDefaultCategory, "com.tamber.merrow").error("eco mode shutdown: bad options %@", core::Value(options));
        return false;
    }
    merrow::PowerReserve::shared().enter(options);
    return true;
}
