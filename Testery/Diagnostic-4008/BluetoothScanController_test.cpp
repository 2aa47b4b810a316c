/*
 * Runs the Bluetooth check and its scanner against a scripted radio in virtual time. radio()
 * builds a behaviour, ScriptedRadio installs it as the shared stack for one run, and
 * runAdvancing() moves the clock while the blocking call waits. The tests then compare the status,
 * the elapsed virtual seconds, the log lines and the state the radio is left in.
 */
#include <Core/Log.h>
#include <Core/Semaphore.h>
#include <Radios/BluetoothStack.h>
#include <Testery/Common/testing/DAAdvancingRun.h>
#include <Testery/Common/testing/DACheckHarness.h>
#include <Testery/Diagnostic-4008/BluetoothScanController.h>
#include <Testery/Diagnostic-4008/OSDBluetooth.h>

using radios::BluetoothBehaviour;
using radios::BluetoothStack;

namespace {

using ScanRun = DACheckRun<BluetoothScanController>;
constexpr uint32_t kOn = radios::kBTModulePowerOn;
constexpr uint32_t kOff = radios::kBTModulePowerOff;

// A watch whose radio behaves as given, for one scan in this process.
struct ScriptedRadio {
    explicit ScriptedRadio(BluetoothBehaviour behaviour) : stack(BluetoothStack::create(std::move(behaviour)))
    {
        // Dropping the old scanner makes the next sharedInstance() call build a new one, so no
        // session, handle or flag of an earlier case carries over.
        BluetoothStack::setShared(stack);
        OSDBluetooth::resetSharedInstanceForTesting();
    }
    ~ScriptedRadio()
    {
        // The scan's last events (its detach) are handled before the scanner goes, so none is left to run
        // while the process exits.
        stack->settleDeliveries();
        OSDBluetooth::resetSharedInstanceForTesting();
        // Handles what is still to be delivered once the scanner is gone; the shared stack is
        // cleared last.
        stack->settleDeliveries();
        BluetoothStack::setShared(nullptr);
    }
    std::shared_ptr<BluetoothStack> stack;
};

// The base case is a powered radio with one named speaker, whose scan stops by itself after about
// 3 s. The change function alters just what a case needs.
BluetoothBehaviour radio(const std::function<void(BluetoothBehaviour&)>& change = {})
{
    BluetoothBehaviour b;
    b.devices = {{"a4:83:e7:00:00:01", "Kitchen speaker", "Speaker", 1, 0x240414, 0.5}};
    if (change)
        change(b);
    return b;
}

}

TEST(BluetoothScan, ScriptedStacksGiveTheirStatusAndLeaveTheRadioAsFound)
{
    struct Case {
        const char* name;
        BluetoothBehaviour behaviour;
        int64_t status;
        // The requests the stack recorded, in order. A refused switch-on is not among them, as the
        // 2107 case shows.
        std::vector<uint32_t> powerRequests;
        uint32_t finalPower;
        double seconds;   // virtual seconds of the run
    };
    // Setup takes about 0.05 s, as the cases that fail before scanning show. So 3.05 is setup plus
    // a 3-s scan, 10.15 is setup, the 10-s scan time and about 0.1 s for the stop report, and
    // 12.05 is setup, 10 s and the full 2-s grace period. Six unknown power reads add five waits
    // of 5 s to 3.05, which gives 28.05.
    const Case cases[] = {
        {"radio on, scan stops after 3 s", radio(), 0, {}, kOn, 3.05},
        {"radio off: on for the scan, off again", radio([](auto& b) { b.powerOn = false; }), 0, {kOn, kOff}, kOff,
         3.45},
        {"attach fails", radio([](auto& b) { b.attach = BluetoothBehaviour::Attach::Fails; }), 2101, {}, kOn, 5.0},
        {"attach never reported", radio([](auto& b) { b.attach = BluetoothBehaviour::Attach::Silent; }), 2102, {},
         kOn, 5.0},
        {"attach reported after the 5-s wait", radio([](auto& b) { b.attachEventDelay = 6; }), 2102, {}, kOn, 5.0},
        {"no default local device", radio([](auto& b) { b.localDevice = false; }), 2102, {}, kOn, 0.05},
        {"local-device callbacks refused", radio([](auto& b) { b.localDeviceCallbacks = false; }), 2103, {}, kOn,
         0.05},
        {"no discovery agent", radio([](auto& b) { b.discoveryAgent = false; }), 2104, {}, kOn, 0.05},
        {"start-scan call fails: no wait", radio([](auto& b) { b.scanStart = BluetoothBehaviour::ScanStart::Fails; }),
         2108, {}, kOn, 0.05},
        {"start never reported", radio([](auto& b) { b.scanStart = BluetoothBehaviour::ScanStart::Unreported; }),
         2108, {}, kOn, 3.0},
        {"never stops, stop command honoured", radio([](auto& b) { b.scanStopsAfter.reset(); }), 0, {}, kOn, 10.15},
        {"never stops at all: grace then 2109", radio([](auto& b) {
             // With no stop report and an ignored stop command, both the scan wait and the grace
             // wait run to their ends.
             b.scanStopsAfter.reset();
             b.stopCommandHonoured = false;
         }),
         2109, {}, kOn, 12.05},
        {"power state unknown six times: read as off, left on", radio([](auto& b) { b.unknownPowerReads = 6; }), 0,
         {}, kOn, 28.05},
        {"failed first power read: counted off, left on", radio([](auto& b) { b.failingPowerReads = 1; }), 0, {}, kOn,
         3.05},
        {"radio off and cannot be switched on", radio([](auto& b) {
             // The scan is still attempted after the failed switch-on, yet 2107 stays as the first
             // error.
             b.powerOn = false;
             b.powerChange = BluetoothBehaviour::PowerChange::Fails;
         }),
         2107, {}, kOff, 0.05},
        {"a second power report during the scan does not end it", radio([](auto& b) {
             // Power and stop reports are waited for separately, so the second power report cannot
             // cut the 3-s scan short.
             b.powerOn = false;
             b.powerChangeEvents = 2;
             b.stopCommandHonoured = false;
         }),
         0, {kOn, kOff}, kOff, 3.45},
    };
    for (const auto& c : cases) {
        core::VirtualTime time;
        ScriptedRadio watch(c.behaviour);
        ScanRun run;
        double seconds = runAdvancing(time, [&] { run = ScanRun::run(); });
        EXPECT_EQ(run.status(), c.status) << c.name;
        EXPECT_EQ(watch.stack->powerRequests(), c.powerRequests) << c.name;
        EXPECT_EQ(watch.stack->modulePower(), c.finalPower) << c.name;
        // Within this tolerance 3.0 and 3.05 in the table count as the same time.
        EXPECT_NEAR(seconds, c.seconds, 0.1) << c.name;
        // A session the stack never reported cannot be detached; every other one is, a late one once it comes.
        time.advance(2);
        // The late attach is due at 6 s: its run ends at 5 s and the 2-s advance passes it, so
        // that session has come and been detached before the count.
        bool silent = c.behaviour.attach == BluetoothBehaviour::Attach::Silent;
        EXPECT_EQ(watch.stack->attachedSessions(), silent ? 1 : 0) << c.name;
        EXPECT_FALSE(watch.stack->isScanning()) << c.name;
    }
}

// The second device has no name, so the scanner must leave it out of the list without failing the
// scan.
TEST(BluetoothScan, DevicesWithoutANameAreLoggedAndLeftOut)
{
    core::VirtualTime time;
    ScriptedRadio watch(radio([](auto& b) {
        b.devices.push_back({"a4:83:e7:00:00:02", std::nullopt, "Nameless", 2, 0, 1.0});
    }));
    core::LogCapture capture;
    std::optional<OSDBluetooth::Devices> found;
    core::ErrorPtr error;
    runAdvancing(time, [&] {
        auto done = core::Semaphore::create(0);
        // Times of 0 select the defaults of 8.0 s and 2.0 s; this radio stops by itself well
        // before that.
        OSDBluetooth::sharedInstance()->performScanOnQueue(core::DispatchQueue::create("test.scan"), 0, 0,
                                                           [&](auto devices, auto e) {
                                                               found = devices;
                                                               error = e;
                                                               done->signal();
                                                           });
        // The completion writes to locals by reference, so the lambda must not return before it
        // has signalled.
        done->wait();
    });
    EXPECT_EQ(error, nullptr);
    ASSERT_TRUE(found);
    // Ends the test on a wrong size, because the lines below index the first entry.
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ((*found)[0]->name(), "Kitchen speaker");
    EXPECT_EQ((*found)[0]->defaultName(), "Speaker");
    EXPECT_EQ((*found)[0]->address(), "a4:83:e7:00:00:01");
    EXPECT_EQ((*found)[0]->deviceClass(), 0x240414u);
    EXPECT_TRUE(capture.contains("Discovered a BT device but could not find an associated name"));
    EXPECT_TRUE(capture.contains("Discovered a BT device: "));
}

TEST(BluetoothScan, DefaultTimesAndTheSynchronousScan)
{
    struct Case {
        const char* name;
        BluetoothBehaviour behaviour;
        bool giveList;
        int64_t status;
        size_t names;
    };
    // Finding nothing is an error only for a caller that passes a list: the same empty scan gives
    // 2110 with one and 0 without.
    const Case cases[] = {
        {"a device found, list given", radio(), true, 0, 1},
        {"nothing found, list given", radio([](auto& b) { b.devices.clear(); }), true, 2110, 0},
        {"nothing found, no list", radio([](auto& b) { b.devices.clear(); }), false, 0, 0},
        {"an error", radio([](auto& b) { b.attach = BluetoothBehaviour::Attach::Fails; }), true, 2101, 0},
    };
    for (const auto& c : cases) {
        core::VirtualTime time;
        ScriptedRadio watch(c.behaviour);
        std::vector<std::string> names;
        // Not a status in the table, so a call that sets nothing would show.
        int64_t status = -1;
        runAdvancing(time, [&] {
            status = OSDBluetooth::sharedInstance()->performBluetoothScanWithTimeout(10, c.giveList ? &names : nullptr);
        });
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_EQ(names.size(), c.names) << c.name;
    }

    // A scan time of 0 becomes 8.0 s: a scan that never stops by itself is stopped then.
    core::VirtualTime time;
    ScriptedRadio watch(radio([](auto& b) { b.scanStopsAfter.reset(); }));
    double seconds = runAdvancing(time, [&] { OSDBluetooth::sharedInstance()->performBluetoothScanWithTimeout(0, nullptr); });
    // About 0.05 s of setup, 8.0 s of scanning and 0.1 s until the stop report.
    EXPECT_NEAR(seconds, 8.15, 0.1);
}

TEST(BluetoothScan, CancelledDuringTheScanStoresNothingAndRestoresTheRadio)
{
    core::VirtualTime time;
    // The radio starts off, so the scan has a power change to undo even though the check is
    // cancelled.
    ScriptedRadio watch(radio([](auto& b) {
        b.powerOn = false;
        b.scanStopsAfter = 6;
    }));
    auto controller = std::make_shared<BluetoothScanController>();
    // The last function cancels the check once scanning is seen. Cancelling does not interrupt the
    // scan: start() still waits until it has stopped and the radio is off again.
    runAdvancing(time, [&] { controller->start(); }, 120, [&] {
        if (watch.stack->isScanning())
            controller->vk_cancel();
    });
    EXPECT_TRUE(controller->isFinished());
    EXPECT_EQ(controller->result()->statusCode(), std::nullopt);
    EXPECT_EQ(watch.stack->modulePower(), kOff);
    EXPECT_EQ(watch.stack->powerRequests(), (std::vector<uint32_t>{kOn, kOff}));
}
