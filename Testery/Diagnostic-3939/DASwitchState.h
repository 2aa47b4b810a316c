// Testery/Diagnostic-3939/DASwitchState.h
#pragma once
#include <Testery/Diagnostic-3939/DAStateRange.h>

// One position of a switch test's sequence: the frames shown while the wearer is to move the switch on.
class DASwitchState : public DASpecification {
public:
    static std::shared_ptr<DASwitchState> initWithDictionary(const core::Dictionary& dictionary);

    const std::shared_ptr<DAStateRange>& range() const { return m_range; }

private:
    std::shared_ptr<DAStateRange> m_range;
};
