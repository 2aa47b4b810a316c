// Testery/Diagnostic-3939/DAParameters.h
#pragma once
#include <Testery/Diagnostic-3939/DASpecification.h>
#include <cstdint>
#include <optional>

// What button and switch parameters share: "totalPressEvents" (1 to 100, kept, not used) and the two
// time-outs (0 to 3600 s). A listen time-out wins over a no-input time-out; the no-input timer is re-armed on
// every event exactly when only "noInputTimeout" was given.
class DAParameters : public DASpecification {
public:
    std::optional<int32_t> totalPressEvents() const { return m_totalPressEvents; }
    double listenForInputTimeout() const { return m_listenForInputTimeout; }
    double noInputTimeout() const { return m_noInputTimeout; }
    bool resetTimer() const { return m_resetTimer; }

protected:
    // Reads the shared keys into this record; sets `failed` for a bad value.
    void readParameters(const core::Dictionary& dictionary, bool* failed);

private:
    std::optional<int32_t> m_totalPressEvents;
    double m_listenForInputTimeout = 0;
    double m_noInputTimeout = 0;
    bool m_resetTimer = false;
};
