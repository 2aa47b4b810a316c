// Testery/Common/DAConcurrentEnumeration.h
#pragma once
#include <cstddef>
#include <functional>

// Runs a body for the indexes 0 ..< count on several threads of the global queue and returns once every
// started body has returned. A body answers true to stop the enumeration: bodies already running finish,
// no new index is started. Bodies run in no particular order; callers that need the input order store
// results by index.
class DAConcurrentEnumeration {
public:
    using Body = std::function<bool(size_t index)>;

    // Threads used at most (the machine's cores, at least one).
    static size_t defaultWidth();
    static void enumerate(size_t count, const Body& body);
    static void enumerate(size_t count, size_t width, const Body& body);
};
