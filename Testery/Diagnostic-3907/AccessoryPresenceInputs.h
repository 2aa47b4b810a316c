// Testery/Diagnostic-3907/AccessoryPresenceInputs.h
#pragma once
#include <Core/Value.h>
#include <Vexkit/VKDiagnosticInputs.h>
#include <cstdint>
#include <string>
#include <vector>

// Inputs of the accessory presence check:
//   predicate "identifier"             "USB" (a docked accessory) or "MiniJack" (headphones or line out); required
//   parameter "accessoryModelNumbers"  strings, at most 100; default none
//   parameter "timeOut"                seconds, 1 to 3600; default 1
// The two validators share one failed flag.
class AccessoryPresenceInputs : public VKDiagnosticInputs {
public:
    bool validateAndInitializePredicates(const core::Dictionary& predicates) override;
    bool validateAndInitializeParameters(const core::Dictionary& parameters) override;

    const std::string& identifier() const { return m_identifier; }
    const std::vector<std::string>& modelNumbers() const { return m_modelNumbers; }
    uint64_t timeout() const { return m_timeout; }

private:
    bool m_failed = false;
    std::string m_identifier;
    std::vector<std::string> m_modelNumbers;
    uint64_t m_timeout = 1;
};
