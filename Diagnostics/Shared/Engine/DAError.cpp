/*
 * Creates an error and either stores it in the caller's empty slot or, when there is no slot or it
 * already holds an error, writes the new one to the log under a settable category.
 */
#include <Diagnostics/Shared/Engine/DAError.h>

#include <Diagnostics/Shared/Engine/DALog.h>
#include <atomic>

namespace {
// Atomic, so the category can be changed while another thread is logging.
std::atomic<int> s_logCategory{DALogCategoryComponents};
}

void DAError::setLogCategory(int category) { s_logCategory = category; }
int DAError::logCategory() { return s_logCategory; }

bool DAError::storeError(core::ErrorPtr* error, int64_t code, const std::optional<std::string>& text)
{
    // The text is the error's localized description; without one the information dictionary stays empty.
    auto created = core::Error::create(DAErrorDomain, code, text.value_or(std::string()), core::Dictionary());
    if (error && !*error) {
        *error = created;
        return true;
    }
    const char* message = error ? "Error variable was previously assigned.  New unsaved error: %@"
                                : "Error variable was nil.  New unsaved error: %@";
    DALogHandle(logCategory()).error(message, created);
    return false;
}
