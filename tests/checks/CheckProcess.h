// tests/checks/CheckProcess.h
#pragma once
#include "WatchSeed.h"

#include <Core/TemporaryWatchRoot.h>
#include <Testery/Common/testing/DAArchiveListing.h>
#include <Vexkit/VKHost.h>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// One log check run as its own extension process through VKHost on a seeded simulated watch.
namespace check_process {

inline std::string sourceDir()
{
    const char* dir = std::getenv("ORRIN_SOURCE_DIR");
    return dir ? dir : ".";
}

struct Outcome {
    std::shared_ptr<VKResult> result;
    core::ErrorPtr error;
    std::shared_ptr<core::TemporaryWatchRoot> root;   // kept while the result's files are looked at
};

// Runs one check on a fresh watch root seeded for the profile, and waits (generous real safety time-out).
// `plant` changes the seeded root before the check runs.
inline Outcome runCheck(const std::string& profile, int64_t identifier, core::Dictionary parameters = {},
                 const std::function<void(const std::string& hostRoot)>& plant = {})
{
    auto root = std::make_shared<core::TemporaryWatchRoot>();
    EXPECT_TRUE(installWatchSeed(sourceDir() + "/sim/seeds/" + profile, root->hostPath())) << profile;
    if (plant)
        plant(root->hostPath());
    auto host = VKHost::create();
    std::mutex mutex;
    std::condition_variable done;
    std::optional<Outcome> outcome;
    host->beginDiagnosticWithIdentifier(
        identifier, core::Dictionary{{"parameters", parameters}}, nullptr,
        core::Dictionary{{"ORRIN_DEVICE", sourceDir() + "/sim/devices/" + profile + ".json"}},
        [&](std::shared_ptr<VKResult> result, core::ErrorPtr error) {
            std::lock_guard lock(mutex);
            outcome = Outcome{std::move(result), std::move(error), root};
            done.notify_all();
        });
    std::unique_lock lock(mutex);
    EXPECT_TRUE(done.wait_for(lock, std::chrono::seconds(120), [&] { return outcome.has_value(); }))
        << "Diagnostic-" << identifier << " on " << profile;
    if (!outcome)
        return {};
    if (outcome->result) {
        // Result files are read here, while the watch root still exists.
        for (const auto& file : outcome->result->files())
            EXPECT_TRUE(DAArchiveListing::read(file).ok) << file;
    }
    return *outcome;
}

inline core::Value value(const Outcome& o, const std::string& key)
{
    return o.result ? o.result->data().get(key).value_or(core::Value("<missing>")) : core::Value("<no result>");
}

}
