// Testery/Diagnostic-2386/UncleanShutdownHistoryInputs.h
#pragma once
#include <Core/Error.h>
#include <Core/Value.h>
#include <Vexkit/VKDiagnosticInputs.h>
#include <optional>
#include <set>
#include <string>

// Parameters of the unclean shutdown history check:
//   "includeTypes"         array of strings or numbers naming allowed record types, at most 6; default all
//   "includeProcessNames"  array of strings or numbers naming allowed processes, at most 3; default all
// An empty array selects everything; any element outside the allowed set fails validation.
class UncleanShutdownHistoryInputs : public VKDiagnosticInputs {
public:
    static constexpr const char* kErrorDomain = "com.tamber.Testery.Diagnostic-2386";
    static constexpr int64_t kInvalidParameterCode = -912;

    bool validateAndInitializeParameters(const core::Dictionary& parameters) override;

    // The allowed strings of a parameter value; reports an error (once per call is enough) through `error`
    // for a value that is not an array, too long, or holds an element outside `allowed`.
    std::set<std::string> _generateSanitizedStringSetFromArray(const std::optional<core::Value>& value,
                                                               const std::set<std::string>& allowed,
                                                               size_t maxLength, core::ErrorPtr* error) const;

    static const std::set<std::string>& _logTypesWhitelist();
    static const std::set<std::string>& _processNamesWhitelist();

    const std::set<std::string>& logTypesIds() const { return m_logTypesIds; }
    const std::set<std::string>& processNames() const { return m_processNames; }

private:
    std::set<std::string> m_logTypesIds = _logTypesWhitelist();
    std::set<std::string> m_processNames = _processNamesWhitelist();
};
