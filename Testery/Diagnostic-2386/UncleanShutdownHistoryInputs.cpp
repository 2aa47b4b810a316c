/*
 * Turns the two optional parameters into the sets of record types and process names that the check
 * follows. Both go through the same sanitizing function, which compares each element as text with
 * an allowed set and falls back to that whole set when nothing usable is given. Problems are
 * logged one by one but gathered into a single error, and that error decides whether validation
 * succeeds.
 */
#include <Testery/Diagnostic-2386/UncleanShutdownHistoryInputs.h>

#include <Vexbase/DiagnosticLogHandle.h>

namespace {

core::Log checkLog()
{
    return DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests);
}

const char* className(const core::Value& value)
{
    return core::kindName(value.kind());
}

}

const std::set<std::string>& UncleanShutdownHistoryInputs::_logTypesWhitelist()
{
    static const std::set<std::string> types = {"109", "110", "115", "210", "288", "298"};
    return types;
}

const std::set<std::string>& UncleanShutdownHistoryInputs::_processNamesWhitelist()
{
    static const std::set<std::string> names = {"Lobbor", "claimd", "dunmord"};
    return names;
}

std::set<std::string> UncleanShutdownHistoryInputs::_generateSanitizedStringSetFromArray(
    const std::optional<core::Value>& value, const std::set<std::string>& allowed, size_t maxLength,
    core::ErrorPtr* error) const
{
    // Keeps the first error and leaves later ones to the log. A caller that passes no error
    // pointer still gets the sanitized set.
    auto report = [error] {
        if (error && !*error)
            *error = core::Error::create(kErrorDomain, kInvalidParameterCode);
    };
    // An absent parameter is no error and selects everything.
    if (!value)
        return allowed;
    const core::Array* array = value->ifArray();
    if (!array) {
        checkLog().error("Parameter is not an array: %@", className(*value));
        report();
        return allowed;
    }
    if (array->size() > maxLength) {
        checkLog().error("Parameter has too many elements: %lu", static_cast<unsigned long>(array->size()));
        report();
        return allowed;
    }
    std::set<std::string> result;
    // Numbers are compared by their text, so 109 and "109" select the same type and take one place
    // in the set.
    for (const auto& element : *array) {
        std::optional<std::string> text;
        if (element.isString())
            text = *element.ifString();
        else if (element.isInteger() || element.isReal())
            text = element.stringValue();
        else {
            checkLog().error("Value is not a string or number: %@", className(element));
            report();
        }
        // An element of another kind arrives here without text, so it is logged twice: once for
        // its kind and once as <null>.
        if (!text || text->empty() || !allowed.count(*text)) {
            checkLog().error("Value is not part of the whitelisted set: %@",
                             text ? core::Value(*text) : core::Value::null());
            report();
            continue;
        }
        result.insert(*text);
    }
    // Reached with an empty set both for an empty array, which is valid, and for one whose
    // elements were all rejected, which has already been reported.
    return result.empty() ? allowed : result;
}

bool UncleanShutdownHistoryInputs::validateAndInitializeParameters(const core::Dictionary& parameters)
{
    // Both calls share this error, and the second runs even if the first failed, so both sets are
    // assigned in every case.
    core::ErrorPtr error;
    m_logTypesIds = _generateSanitizedStringSetFromArray(parameters.get("includeTypes"), _logTypesWhitelist(),
                                                         _logTypesWhitelist().size(), &error);
    m_processNames = _generateSanitizedStringSetFromArray(parameters.get("includeProcessNames"),
                                                          _processNamesWhitelist(), _processNamesWhitelist().size(),
                                                          &error);
    return !error;
}
