/*
 * Creates the error first, then gives it to an empty out-parameter or, failing that, writes it to
 * the tests' log, so that the error is not lost silently.
 */
#include <Testery/Common/OSDError.h>

#include <Vexbase/DiagnosticLogHandle.h>

bool OSDError::store(core::ErrorPtr* error, std::string domain, int64_t code,
                     const std::optional<std::string>& description)
{
    core::MutableDictionary userInfo;
    if (description)
        userInfo.set(kLocalizedDescriptionKey, *description);
    // Without a description the error's text is empty and the user info lacks the key.
    auto created = core::Error::create(std::move(domain), code, description.value_or(std::string()), userInfo.build());
    if (error && !*error) {
        *error = created;
        return true;
    }
    const char* message = error ? "Error variable was previously assigned.  New unsaved error: %@"
                                : "Error variable was nil.  New unsaved error: %@";
    DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests).error(message, created);
    return false;
}
