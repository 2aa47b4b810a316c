// sim/orrin/TestCatalogue.h
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orrin {

// What the command knows of the host's test catalogue, to explain results: what each Diagnostic-<number>
// checks and what its status codes mean.
class TestCatalogue {
public:
    struct Entry {
        int64_t identifier;
        const char* title;
        bool interactive;
    };

    static const std::vector<Entry>& entries();
    static const Entry* find(int64_t identifier);

    // "system stability (crash-report collection)", or "test <number>" for one the catalogue does not know.
    static std::string title(int64_t identifier);
    // A short meaning of a status code for that test: the test's own codes first, then the ones every test
    // shares and the app's launch codes.
    static std::string statusMeaning(int64_t identifier, int64_t status);
    // Whether the code says the test passed or found nothing (0, and 1 for the stability check).
    static bool isPass(int64_t identifier, int64_t status);
};

}
