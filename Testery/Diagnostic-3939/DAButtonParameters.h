// Testery/Diagnostic-3939/DAButtonParameters.h
#pragma once
#include <Testery/Diagnostic-3939/DAButtonSegment.h>
#include <Testery/Diagnostic-3939/DAParameters.h>
#include <vector>

// A button test's parameters: the shared ones and "segments" (up to 100, in order).
class DAButtonParameters : public DAParameters {
public:
    static std::shared_ptr<DAButtonParameters> initWithDictionary(const core::Dictionary& dictionary);

    const std::vector<std::shared_ptr<DAButtonSegment>>& segments() const { return m_segments; }

private:
    std::vector<std::shared_ptr<DAButtonSegment>> m_segments;
};
