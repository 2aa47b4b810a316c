/*
 * Turns the log type into a word, "other" for an unknown number, and writes one line through a log
 * object created on the first call.
 */
#include <Merrow/MRLResponderLogger.h>

#include <Core/Log.h>

void MRL_logResponderSelector(std::string_view selector, bool result, int logType)
{
    static const core::Log log(core::Log::kDefaultCategory, "com.tamber.Merrow");
    const char* kind = logType == MRLResponderLogTypeBecome ? "become" : logType == MRLResponderLogTypeResign ? "resign" : "other";
    log.info("responder %@ (%s): %s", selector, kind, result ? "YES" : "NO");
}
