// Testery/Common/testing/DAFixtureApps.h
#pragma once
#include <Services/ApplicationRegistry.h>
#include <initializer_list>

// The apps installed on a fixture watch: a registry of exactly these records (the watch's own file is not
// read) is the shared one while this lives.
class DAFixtureApps {
public:
    explicit DAFixtureApps(std::initializer_list<services::ApplicationRegistry::Record> records)
    {
        auto registry = services::ApplicationRegistry::create();
        registry->setReadsWatchFile(false);
        for (const auto& record : records)
            registry->setRecord(record);
        services::ApplicationRegistry::setShared(registry);
    }
    ~DAFixtureApps() { services::ApplicationRegistry::setShared(nullptr); }
    DAFixtureApps(const DAFixtureApps&) = delete;
    DAFixtureApps& operator=(const DAFixtureApps&) = delete;
};
