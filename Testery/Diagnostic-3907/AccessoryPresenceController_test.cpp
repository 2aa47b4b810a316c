#include <Core/Log.h>
#include <Core/VirtualClock.h>
#include <Radios/AccessoryManager.h>
#include <Radios/AudioSession.h>
#include <Testery/Diagnostic-3907/AccessoryPresenceController.h>
#include <gtest/gtest.h>

using radios::Accessory;
using radios::AccessoryManager;
using radios::AudioSession;

namespace {

// The watch's accessories and audio route for one case; put back afterwards.
struct AccessoryWatch {
    AccessoryWatch(std::vector<Accessory> accessories, std::vector<std::string> pluggedPorts)
    {
        manager = AccessoryManager::create();
        for (auto& accessory : accessories)
            manager->addAccessory(std::move(accessory));
        // The controller looks the manager up through shared(), so installing it here is what
        // makes the listed accessories visible to the probe.
        AccessoryManager::setShared(manager);
        audio = AudioSession::create();
        // The port name fills both fields; the headset probe compares only portType.
        for (const auto& port : pluggedPorts)
            audio->plugIn({port, port});
        AudioSession::setShared(audio);
    }
    ~AccessoryWatch()
    {
        AccessoryManager::setShared(nullptr);
        AudioSession::setShared(nullptr);
    }
    std::shared_ptr<AccessoryManager> manager;
    std::shared_ptr<AudioSession> audio;
};

struct Outcome {
    bool valid = false;
    // Empty when the check set no status code, which keeps a cancelled run apart from a run that
    // ended with 0.
    std::optional<int64_t> status;
    core::Dictionary data;
    double seconds = 0;
};

// Validates, then runs one check to its end on the calling thread. Inputs that fail validation
// return early with valid false and the other fields at their defaults, so no controller is made
// for them. beforeStart is called between setup and start, which lets a case cancel the check
// before its first pass.
Outcome runCheck(core::VirtualTime& time, const core::Dictionary& predicates, const core::Dictionary& parameters,
                 const std::function<void(AccessoryPresenceController&)>& beforeStart = {})
{
    auto inputs = std::make_shared<AccessoryPresenceInputs>();
    Outcome outcome;
    bool predicatesValid = inputs->validateAndInitializePredicates(predicates);
    // The parameters stand on the left of && so that they are validated even when the predicates
    // have already failed.
    outcome.valid = inputs->validateAndInitializeParameters(parameters) && predicatesValid;
    if (!outcome.valid)
        return outcome;
    auto check = std::make_shared<AccessoryPresenceController>();
    check->setupWithInputs(inputs, nullptr);
    if (beforeStart)
        beforeStart(*check);
    // Taken just before start, so the difference holds only the virtual time spent in the polling
    // waits.
    double before = time.monotonic();
    check->start();
    EXPECT_TRUE(check->isFinished());
    outcome.status = check->result()->statusCode();
    outcome.data = check->result()->data();
    outcome.seconds = time.monotonic() - before;
    return outcome;
}

// Without a model number the accessory can never match the list. connectsAfter delays its
// appearance by that many seconds, which lets a case have the first passes miss.
Accessory dock(const std::string& name, std::optional<std::string> model, double connectsAfter = 0)
{
    Accessory a;
    a.name = name;
    a.modelNumber = std::move(model);
    a.kind = "dock";
    a.connectsAfter = connectsAfter;
    return a;
}

const core::Dictionary kUSB{{"identifier", "USB"}};
const core::Dictionary kMiniJack{{"identifier", "MiniJack"}};

}

TEST(AccessoryPresence, PollsOnceASecondUntilSeenOrTimedOut)
{
    struct Case {
        const char* name;
        std::vector<Accessory> accessories;
        std::vector<std::string> plugged;
        core::Dictionary predicates;
        core::Dictionary parameters;
        int64_t status;
        double seconds;
        core::Dictionary data;
    };
    const core::Dictionary models{{"accessoryModelNumbers", core::Array{"A2255", "A2256"}}, {"timeOut", 5}};
    // Seconds count whole passes, including the wait after a hit. The dock that connects after 2 s
    // is missed at 0 and 1, seen at 2 and reported at 3. Two listed docks yield A2256 because the
    // later match overwrites the earlier one, and a time-out gives 900 with empty data.
    const Case cases[] = {
        {"two listed docks: the last one's model", {dock("one", "A2255"), dock("two", "A2256")}, {}, kUSB, models, 0,
         1, {{"dockModel", "A2256"}}},
        {"dock connected after 2 s", {dock("later", "A2255", 2)}, {}, kUSB, models, 0, 3, {{"dockModel", "A2255"}}},
        {"dock never connected", {}, {}, kUSB, models, 900, 5, {}},
        {"dock not in the list", {dock("other", "A9999")}, {}, kUSB, models, 900, 5, {}},
        {"dock without a model number", {dock("plain", std::nullopt)}, {}, kUSB, models, 900, 5, {}},
        {"default time-out of one pass", {}, {}, kUSB, {}, 900, 1, {}},
        {"headphones from the start", {}, {radios::kAudioSessionPortHeadphones}, kMiniJack, {{"timeOut", 3}}, 0, 1,
         {}},
        {"line out", {}, {radios::kAudioSessionPortLineOut}, kMiniJack, {{"timeOut", 3}}, 0, 1, {}},
        {"nothing plugged in", {}, {}, kMiniJack, {{"timeOut", 3}}, 900, 3, {}},
    };
    for (const auto& c : cases) {
        // A new clock and new hardware for each row keep elapsed time and accessories from
        // carrying over into the next.
        core::VirtualTime time;
        AccessoryWatch watch(c.accessories, c.plugged);
        auto outcome = runCheck(time, c.predicates, c.parameters);
        ASSERT_TRUE(outcome.valid) << c.name;
        EXPECT_EQ(outcome.status, c.status) << c.name;
        EXPECT_DOUBLE_EQ(outcome.seconds, c.seconds) << c.name;
        EXPECT_EQ(outcome.data, c.data) << c.name;
    }
}

TEST(AccessoryPresence, InputsOutsideTheirLimitsFailValidation)
{
    // Builds n distinct strings, A0 up to A(n-1), to reach both sides of the list's size limit.
    auto models = [](int n) {
        core::MutableArray list;
        for (int i = 0; i < n; ++i)
            list.append("A" + std::to_string(i));
        return list.build();
    };
    struct Case {
        const char* name;
        core::Dictionary predicates;
        core::Dictionary parameters;
        bool valid;
    };
    // The rows sit on the edges: 100 model numbers pass and 101 fail, and a time-out of 3600
    // passes while 0 and 3601 fail. The last row pairs a bad identifier with good parameters, so
    // success of the second validation must not hide failure of the first.
    const Case cases[] = {
        {"USB, defaults", kUSB, {}, true},
        {"100 model numbers", kUSB, {{"accessoryModelNumbers", models(100)}}, true},
        {"101 model numbers", kUSB, {{"accessoryModelNumbers", models(101)}}, false},
        {"a model number that is not a string", kUSB, {{"accessoryModelNumbers", core::Array{7}}}, false},
        {"timeOut 0", kUSB, {{"timeOut", 0}}, false},
        {"timeOut 3601", kUSB, {{"timeOut", 3601}}, false},
        {"timeOut 3600", kMiniJack, {{"timeOut", 3600}}, true},
        {"another identifier", {{"identifier", "Lightning"}}, {}, false},
        {"no identifier", {}, {}, false},
        {"a bad identifier with good parameters", {{"identifier", 3}}, {{"timeOut", 2}}, false},
    };
    // Rows that validate also run the whole check, so even the 3600-second time-out relies on
    // virtual time; only the validity is compared.
    core::VirtualTime time;
    for (const auto& c : cases)
        EXPECT_EQ(runCheck(time, c.predicates, c.parameters).valid, c.valid) << c.name;
}

TEST(AccessoryPresence, NoProbeAndCancellation)
{
    AccessoryWatch watch({}, {});
    // Has to exist before start so that it catches the error logged there.
    core::LogCapture capture;
    // An inputs object the host never validated has no identifier: there is no probe for it.
    core::VirtualTime time;
    auto check = std::make_shared<AccessoryPresenceController>();
    check->setupWithInputs(std::make_shared<AccessoryPresenceInputs>(), nullptr);
    check->start();
    EXPECT_EQ(check->result()->statusCode(), -901);
    // The two spaces are intended: the empty identifier is put between them.
    EXPECT_TRUE(capture.contains("Test  is not found."));

    // Cancelled before start, the check skips its loop: no status is set and no time passes,
    // although ten passes were allowed.
    auto cancelled = runCheck(time, kUSB, {{"timeOut", 10}}, [](auto& c) { c.vk_cancel(); });
    EXPECT_EQ(cancelled.status, std::nullopt);
    EXPECT_DOUBLE_EQ(cancelled.seconds, 0);
}
