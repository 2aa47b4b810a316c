// Testery/Diagnostic-3939/DASwitchParameters.h
#pragma once
#include <Testery/Diagnostic-3939/DAParameters.h>
#include <Testery/Diagnostic-3939/DASwitchState.h>
#include <cstdint>
#include <vector>

// A switch test's parameters: the shared ones, "startingState" ("on" 1, "off" 0) and "states" (up to 100).
class DASwitchParameters : public DAParameters {
public:
    static std::shared_ptr<DASwitchParameters> initWithDictionary(const core::Dictionary& dictionary);

    int32_t startingState() const { return m_startingState; }
    const std::vector<std::shared_ptr<DASwitchState>>& states() const { return m_states; }

private:
    int32_t m_startingState = 0;
    std::vector<std::shared_ptr<DASwitchState>> m_states;
};
