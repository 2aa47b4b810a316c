// platform/Services/Tallybook.h
#pragma once
#include <mutex>
#include <string>
#include <vector>

// The statistics library: values pushed to named distributions. The simulated watch records every push, in
// order, for its report and for tests.
class Tallybook {
public:
    struct Push {
        std::string key;
        double value;
    };

    static void pushDistributionValue(const std::string& key, double value);

    static std::vector<Push> recordedPushes();
    static void resetRecordForTesting();
};
