// A device against the real stand-in service host (sim/servicehost) playing a scenario, with its tests run
// by the real extension host in child processes (the framework's sample extension, Diagnostic-9001).
#include <Core/Json.h>
#include <Core/TemporaryWatchRoot.h>
#include <Diagnostics/Shared/Engine/DADevice.h>
#include <Diagnostics/Shared/Engine/DAVexkitHost.h>
#include <Diagnostics/Shared/Engine/testing/DADeviceFakes.h>
#include <TST/TSTLocalization.h>
#include <gtest/gtest.h>
#include <tests/engine/ChildProcess.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace testing_fakes;

namespace {

// Runs a device end to end against a service host process and compares what both sides recorded:
// the host's JSON report and the events kept by the fake screen. The fixture supplies the device's
// context; play starts the host, waits until it is ready, starts the device and returns the parsed
// report once the host prints its done line. The device may still be working at that point, so
// tests wait for a closing screen event before they judge the event list.
class ServiceHostTest : public ::testing::Test {
protected:
    DADeviceContext context()
    {
        auto c = fx.context();
        // Replaces the fixture's diagnostics host with a real one pointed at the sample
        // extensions; each call of the factory builds a new VKHost.
        c.makeDiagnosticsHost = [] {
            auto host = VKHost::create();
            host->setExtensionsDirectory(ENGINE_SAMPLE_EXTENSIONS_DIR);
            return std::make_shared<DAVexkitHost>(host);
        };
        return c;
    }

    // Runs the scenario against a new device until the host is done; answers the host's report.
    core::Dictionary play(const std::string& scenario)
    {
        const std::string report = root.hostPath() + "/report.json";
        ChildProcess host(ChildProcess::buildProgram("servicehost"),
                          {"--scenario", std::string(ENGINE_SCENARIOS_DIR) + "/" + scenario, "--report", report,
                           "--enroll-timeout", "20"});
        // The device is started only after this line, or it could look for a host that is not up
        // yet. EXPECT is used because ASSERT needs a function that returns void.
        EXPECT_TRUE(host.waitForLine("ready"));
        device = DADevice::create(context());
        device->setDelegate(fx.screen);
        device->start();
        // The limit applies to each wait for the next byte, so 120000 allows two minutes of
        // silence, not two minutes in all. The report is opened only after this wait.
        EXPECT_TRUE(host.waitForLine("done", 120000)) << "the host did not finish " << scenario;
        std::ifstream in(report);
        std::stringstream text;
        text << in.rdbuf();
        core::ErrorPtr error;
        core::Value parsed = core::Json::parse(text.str(), &error);
        EXPECT_FALSE(error) << text.str();
        // A report that is not a dictionary comes back as an empty one. Returning also destroys
        // host, which ends and reaps the process, while the device lives on in the fixture.
        return parsed.ifDictionary() ? *parsed.ifDictionary() : core::Dictionary();
    }

    core::TemporaryWatchRoot root;
    DeviceFixture fx;
    std::shared_ptr<DADevice> device;   // lives through the test: the session may still report after the host is done
};

// Gives a reference into v, or to one shared empty dictionary when v holds something else, so
// lookups can be chained. v has to outlive the result.
const core::Dictionary& dict(const core::Value& v)
{
    static const core::Dictionary empty;
    return v.ifDictionary() ? *v.ifDictionary() : empty;
}

}

TEST_F(ServiceHostTest, ASuiteOfTwoTestsLandsInTheReport)
{
    // Set before play, because the device is created and started inside it; the same records are
    // expected back in the host's report.
    fx.components->profile = core::Array{core::Dictionary{{"type", "System"}, {"serialNumber", "FH7Q2LLPJ9"}}};
    auto report = play("two-tests.json");

    EXPECT_EQ(report.get("enrolled"), core::Value(true));
    EXPECT_EQ(report.get("serialNumber"), core::Value("FH7Q2LLPJ9"));
    EXPECT_EQ(report.get("profile"), core::Value(fx.components->profile));
    ASSERT_FALSE(fx.components->filters.empty());
    EXPECT_EQ(fx.components->filters[0], (core::Dictionary{{"Button", "Side"}, {"System", core::Value::null()}}));

    auto tests = report.get("availableTests");
    ASSERT_TRUE(tests && tests->ifArray());
    EXPECT_TRUE(tests->ifArray()->contains(core::Dictionary{{"testId", 9001}, {"version", "2.5"}}));
    EXPECT_EQ(report.get("settings"), core::Value(core::Dictionary{{"displayDeviceIdentifier", true}, {"deviceIdentifier", "QA-17"}}));

    auto results = report.get("results");
    ASSERT_TRUE(results && results->ifArray());
    ASSERT_EQ(results->ifArray()->size(), 2u);
    const auto& first = dict((*results->ifArray())[0]);
    const auto& second = dict((*results->ifArray())[1]);
    EXPECT_EQ(first.get("testId"), core::Value(9001));
    EXPECT_EQ(first.get("statusCode"), core::Value(0));
    EXPECT_EQ(dict(*first.get("data")).get("count"), core::Value(3));
    EXPECT_GT(first.get("duration")->doubleValue(), 0);
    EXPECT_EQ(second.get("statusCode"), core::Value(0));
    EXPECT_EQ(dict(*second.get("data")).get("asset"), core::Value("pattern bytes"));

    // Kept in a named variable because files below refers into it; a missing key becomes a default
    // Value, which the next assertion rejects.
    const core::Value filesValue = first.get("files").value_or(core::Value());
    ASSERT_TRUE(filesValue.ifArray());
    const core::Array& files = *filesValue.ifArray();
    ASSERT_EQ(files.size(), 1u);
    auto copied = dict(files[0]).get("copied");
    ASSERT_TRUE(copied && copied->ifString());
    std::ifstream copy(*copied->ifString());
    std::string line;
    std::getline(copy, line);
    EXPECT_EQ(line, "result file");

    EXPECT_EQ(report.get("assetRequests"), core::Value(core::Array{core::Dictionary{{"name", "pattern-1"}, {"served", true}}}));
    EXPECT_EQ(report.get("endedBy"), core::Value("host"));

    // The host can be done before the device has archived its session, so the events are copied
    // only after this wait. The loop below checks presence, not order.
    ASSERT_TRUE(fx.screen->waitFor("archive"));
    auto events = fx.screen->events();
    for (const char* e : {"enroll", "showIdentifier", "setIdentifier QA-17", "startSuite Sample suite", "progress 50",
                          "completeSuite Sample suite", "history"})
        EXPECT_NE(std::find(events.begin(), events.end(), e), events.end()) << e;
    ASSERT_EQ(device->history().size(), 1u);
    EXPECT_EQ(device->history()[0]->testSuiteName(), "Sample suite");
    EXPECT_FALSE(device->isActive());
}

TEST_F(ServiceHostTest, PausesCancelAndAnErrorEnd)
{
    auto report = play("network-pauses.json");
    ASSERT_TRUE(fx.screen->waitFor("error 3"));   // host code -1002
    auto events = fx.screen->events();
    // Index of the first such event in the copied list, so the checks below compare order, not
    // times.
    auto position = [&](const std::string& e) { return std::find(events.begin(), events.end(), e) - events.begin(); };
    EXPECT_LT(position("showNetwork"), position("hideNetwork"));
    EXPECT_LT(position("showWiFi Connectivity"), position("hideWiFi"));
    EXPECT_LT(position("cancelSuite"), position("error 3"));
    ASSERT_EQ(report.get("results")->ifArray()->size(), 1u);
    EXPECT_EQ(report.get("endCode"), core::Value(-1002));
}

TEST_F(ServiceHostTest, AHostThatDropsTheLinkEndsTheSessionWithAnError)
{
    // play still expects the done line here, so the host process has to outlive the link it drops.
    auto report = play("sample-drop.json");
    EXPECT_EQ(report.get("endedBy"), core::Value("drop"));
    ASSERT_EQ(report.get("results")->ifArray()->size(), 1u);
    EXPECT_EQ(dict((*report.get("results")->ifArray())[0]).get("suite"), core::Value("Dropped suite"));
    ASSERT_TRUE(fx.screen->waitFor("error 3"));   // the link went: host unreachable
    EXPECT_TRUE(fx.screen->waitFor("hideIdentifier"));
}

TEST_F(ServiceHostTest, ARefusedEnrollmentEndsTheSessionWithProfileError)
{
    auto report = play("refused-enrollment.json");
    EXPECT_EQ(report.get("enrolled"), core::Value(false));
    ASSERT_TRUE(fx.screen->waitFor("error 0")) << ::testing::PrintToString(fx.screen->events());
}

TEST_F(ServiceHostTest, NoHostEndsTheSessionWithAnError)
{
    device = DADevice::create(context());
    device->setDelegate(fx.screen);
    device->start();
    ASSERT_TRUE(fx.screen->waitFor("error 3"));   // host unreachable: -1002
    // The error can reach the screen before the device turns inactive, so the flag is polled
    // instead of read once.
    EXPECT_TRUE(eventually([&] { return !device->isActive(); }));
}

TEST_F(ServiceHostTest, TheHostsTextsArePreparedForTheApp)
{
    // The host is started here instead of through play, since this test needs its texts but no
    // device; the enrollment time-out is 1 instead of 20.
    const std::string report = root.hostPath() + "/report.json";
    ChildProcess host(ChildProcess::buildProgram("servicehost"),
                      {"--scenario", std::string(ENGINE_SCENARIOS_DIR) + "/two-tests.json", "--report", report,
                       "--enroll-timeout", "1"});
    ASSERT_TRUE(host.waitForLine("ready"));
    auto done = core::Semaphore::create();
    bool answered = false;
    TSTLocalization::prepareLocalizedStringsWithCompletionHandler([&](bool ok) {
        answered = ok;
        done->signal();
    });
    ASSERT_TRUE(done->wait(core::Deadline::after(kSafetySeconds)));
    EXPECT_TRUE(answered);
    EXPECT_EQ(TSTLocalization::localizedStringForKey("SKIP_SUITE"), "Skip %@?");
    // The texts are set through a static call and would otherwise stay for later tests in the same
    // process.
    TSTLocalization::setLocalizedStrings({});
}
