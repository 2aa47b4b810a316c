// The service host's report, the daemon's last state, a scenario and a test-inputs file, all from the same bytes.
#include <sim/orrin/DaemonState.h>
#include <sim/orrin/HostReport.h>
#include <sim/orrin/ScenarioOutline.h>
#include <sim/orrin/SessionFollower.h>
#include <sim/orrin/TestInputs.h>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto report = orrin::HostReport::fromJson(text, &error);
    auto state = orrin::DaemonState::fromJson(text);
    if (state) {
        (void)state->phaseName();
        (void)state->progress();
        (void)state->endedWithError();
    }
    orrin::SessionFollower follower("", orrin::ScenarioOutline::suiteSizesFromJson(text));
    auto update = follower.follow(state, report);
    (void)update.progress.line();
    (void)orrin::TestInputs::buildFromText(text, "fuzz.json", {"key=" + text.substr(0, 64)}, &error);
    return 0;
}
