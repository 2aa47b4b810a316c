// Testery/Diagnostic-3734/AppCrashHistoryInputs.h
#pragma once
#include <Core/Value.h>
#include <Vexkit/VKDiagnosticInputs.h>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

// Parameters of the app crash history check:
//   "crashTypes"            up to 10 strings (at most 50 characters) or numbers above 0; default "109", "288"
//   "whitelistedAppNames"   up to 10000 bundle identifiers of at most 100 characters; default none
//   "minCrashesToConsider"  0 to 100000, default 0
//   "avgCrashesToConsider"  0 to 100000, default 0
class AppCrashHistoryInputs : public VKDiagnosticInputs {
public:
    bool validateAndInitializeParameters(const core::Dictionary& parameters) override;

    // Each answers its reader's failed flag (true = failed).
    bool _applyCrashTypesParameter(const core::Dictionary& parameters);
    bool _applyWhitelistParameter(const core::Dictionary& parameters);

    const std::vector<std::string>& logIds() const { return m_logIds; }
    const std::set<std::string>& whitelist() const { return m_whitelist; }
    int32_t minCrashesToConsider() const { return m_minCrashes; }
    int32_t avgCrashesToConsider() const { return m_avgCrashes; }

private:
    std::vector<std::string> m_logIds;
    std::set<std::string> m_whitelist;
    int32_t m_minCrashes = 0;
    int32_t m_avgCrashes = 0;
};
