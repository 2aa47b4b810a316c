// Testery/Diagnostic-3939/DAButtonSegment.h
#pragma once
#include <Testery/Diagnostic-3939/DAStateRange.h>
#include <cstdint>
#include <string>

// One step of a button test: press and release the button "numberOfActions" times (1 to 100) while the
// segment's frames play. "location" (up to 100 characters) is kept and not used.
class DAButtonSegment : public DASpecification {
public:
    static std::shared_ptr<DAButtonSegment> initWithDictionary(const core::Dictionary& dictionary);

    const std::string& location() const { return m_location; }
    int32_t numberOfActions() const { return m_numberOfActions; }
    const std::shared_ptr<DAStateRange>& range() const { return m_range; }

private:
    std::string m_location;
    int32_t m_numberOfActions = 0;
    std::shared_ptr<DAStateRange> m_range;
};
