// Testery/Diagnostic-3939/DAStateRange.h
#pragma once
#include <Testery/Diagnostic-3939/DASpecification.h>
#include <cstdint>

// A run of sprite-sheet frames: the first frame's number (from 0) and how many frames.
struct DAFrameRange {
    uint32_t location = 0;
    uint32_t length = 0;
    bool operator==(const DAFrameRange&) const = default;
};

// The frames one segment or switch state shows: a transition played once (none when absent), then a display
// loop. Each range dictionary gives "start" and "finish" (0 to 1000, both frames included); a "finish" one
// below "start" is an empty range, a lower one is invalid.
class DAStateRange : public DASpecification {
public:
    static std::shared_ptr<DAStateRange> initWithDictionary(const core::Dictionary& dictionary);

    const DAFrameRange& displayAssetRange() const { return m_displayAssetRange; }
    const DAFrameRange& transitionAssetRange() const { return m_transitionAssetRange; }

    // The frame range of one "start"/"finish" dictionary; sets `failed` when it is invalid.
    static DAFrameRange frameRange(const core::Dictionary& range, bool* failed);

private:
    DAFrameRange m_displayAssetRange;
    DAFrameRange m_transitionAssetRange;
};
