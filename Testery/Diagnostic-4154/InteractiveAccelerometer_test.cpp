/*
 * Checks the orientation test at four levels: validation of its inputs, the angle helpers, the
 * per-frame classifier and whole runs. Inputs builds a validated input object, and
 * OrientationHarness joins it to simulated motion, an HID test watch and a virtual clock. The
 * classifier tests pass frames straight to _updateForRotation, converting degrees to radians; most
 * run tests let follow take the requested pose and move the clock, then read the status and the
 * recorded entries. The motion and the automation records are shared instances, so each harness
 * installs its own and clears them when destroyed.
 */
#include <Core/VirtualClock.h>
#include <Sensors/SimulatedMotion.h>
#include <Testery/Common/testing/DAHIDTestWatch.h>
#include <Testery/Diagnostic-4154/DAOrientationMath.h>
#include <Testery/Diagnostic-4154/InteractiveAccelerometerViewController.h>
#include <Vexbase/VBTestAutomation.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using sensors::SimulatedMotion;
using sensors::Vector3;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The expected value of each axis becomes a lower and an upper limit, spread away on either side:
// bounds(0, -1, 0) limits y to -1.1 and -0.9. The zero and shift thresholds are in degrees.
core::Dictionary bounds(double x, double y, double z, double spread = 0.1, double zero = 2, double shift = 10)
{
    return {{"lowerBoundOffsetX", x - spread}, {"upperBoundOffsetX", x + spread}, {"lowerBoundOffsetY", y - spread},
            {"upperBoundOffsetY", y + spread}, {"lowerBoundOffsetZ", z - spread}, {"upperBoundOffsetZ", z + spread},
            {"zeroRangeThreshold", zero},     {"degreesShiftRangeThreshold", shift}};
}

// The inputs of a run: the accelerometer's bounds for portrait and face up (and the gyroscope's, all near 0).
struct Inputs {
    std::string type = "Accelerometer";
    std::vector<std::string> orientations{"portrait", "faceUp"};
    // Seconds. With the defaults an orientation needs 1 to hold and 1 to sample once level, so two
    // orientations fit well within the 20 that the runs allow, while a missed one costs 10.
    double notStationary = 10, hold = 1, sampling = 1;

    core::Dictionary specifications() const
    {
        auto entry = [](double x, double y, double z) {
            return core::Dictionary{{"accelerometer", bounds(x, y, z)}, {"gyroscope", bounds(0, 0, 0, 0.5)}};
        };
        // landscapeLeft has bounds though the default parameters don't ask for it: specifications
        // may cover more orientations than a run uses, but not fewer.
        return {{"orientations", core::Dictionary{{"portrait", entry(0, -1, 0)}, {"faceUp", entry(0, 0, -1)},
                                                  {"landscapeLeft", entry(1, 0, 0)}}},
                {"outputDataRate", 10000},
                {"secondsToRunOrientation", sampling}};
    }
    core::Dictionary parameters() const
    {
        core::MutableArray names;
        for (const auto& n : orientations)
            names.append(n);
        return {{"orientations", names.build()}, {"notStationaryTimeout", notStationary},
                {"holdStationaryTimeout", hold}};
    }
    // The parameters go last, because the orientation names they ask for must have bounds in the
    // specifications. The checks are EXPECT, since ASSERT can't be used in a function that returns
    // a value.
    std::shared_ptr<InteractiveAccelerometerInputs> make() const
    {
        auto inputs = std::make_shared<InteractiveAccelerometerInputs>();
        EXPECT_TRUE(inputs->validateAndInitializePredicates({{"type", type}}));
        EXPECT_TRUE(inputs->validateAndInitializeSpecifications(specifications()));
        EXPECT_TRUE(inputs->validateAndInitializeParameters(parameters()));
        return inputs;
    }
};

// One orientation test on a simulated watch: the HID motion services and the simulated motion, under the
// virtual clock. The wearer follows each orientation asked for unless told otherwise.
class OrientationHarness {
public:
    // Declared first, so the virtual clock is constructed before the watch, the motion and the
    // controller, and destroyed after them.
    core::VirtualTime time;
    DAHIDTestWatch watch;
    std::shared_ptr<SimulatedMotion> motion;
    std::shared_ptr<InteractiveAccelerometerViewController> test =
        std::make_shared<InteractiveAccelerometerViewController>();

    // The controller is a member, so it already exists when this body installs the simulated
    // motion; setup and start have to wait until run. Resetting the automation instance lets a
    // test index the records from 0 for its own run.
    explicit OrientationHarness(SimulatedMotion::Configuration c = {})
    {
        SimulatedMotion::setShared(SimulatedMotion::create(c));
        motion = SimulatedMotion::shared();
        VBTestAutomation::resetSharedInstance();
        VBTestAutomation::sharedInstance()->setTestAutomationEnabled(true);
    }
    // The controller is torn down first, while the motion it may still be using is installed.
    ~OrientationHarness()
    {
        test->teardown();
        SimulatedMotion::setShared({});
        VBTestAutomation::resetSharedInstance();
    }
    // Faults that must be present at start, such as a removed service, have to be set before this
    // call. A run can already be finished when it returns, with no clock movement.
    void run(const Inputs& inputs)
    {
        test->setupWithInputs(inputs.make(), nullptr);
        test->start();
    }
    // Plays the wearer: takes each orientation's pose as the test asks for it, for at most `seconds`.
    void follow(double seconds, std::function<std::optional<Vector3>(int32_t)> pose = {})
    {
        // Indexed by orientation code, 1 to 6.
        static const char* names[] = {"", "portrait", "portraitUpsideDown", "landscapeLeft", "landscapeRight",
                                      "faceUp", "faceDown"};
        // Not an orientation code, so the first pass of every call sets a pose, even if the same
        // orientation is still being asked for.
        int32_t asked = -1;
        // Steps of 0.05 s: a newly requested orientation gets its pose at most one step late, and
        // 20 seconds take about 400 steps. The loop ends early once the test finishes.
        for (double t = 0; t < seconds && !test->isFinished(); t += 0.05) {
            if (test->testingOrientation() != asked) {
                asked = test->testingOrientation();
                // A pose function that returns no value leaves gravity as it was.
                auto g = pose ? pose(asked) : SimulatedMotion::gravityForPose(names[asked]);
                if (g)
                    motion->setGravity(*g);
            }
            time.advance(0.05);
        }
    }
    // -424242 stands for a result without a status code; it matches none of the codes expected
    // here.
    int64_t status() const { return test->result()->statusCode().value_or(-424242); }
    // Needs a result that carries an orientations array, because both lookups are dereferenced
    // unchecked. An empty array is fine, but a run ended with -912 reports no data and can't be
    // read this way.
    core::Array entries() const { return *test->result()->data().find("orientations")->ifArray(); }
    int64_t code(size_t i) const { return entries()[i].ifDictionary()->find("didCompleteSuccessfully")->integerValue(); }
    core::Dictionary averages(size_t i) const { return *entries()[i].ifDictionary()->find("averagedRawData")->ifDictionary(); }
};

}

TEST(OrientationInputs, ValidationTable)
{
    Inputs good;
    struct Case {
        const char* what;
        std::string type;
        core::Dictionary specifications, parameters;
        bool valid;
    };
    // Specifications with one orientation and one sensor's bounds; the rate of 100 and the
    // sampling time of 1 stay fixed, so a row varies only the name, the bounds or the sensor.
    auto specWith = [&](const char* name, core::Dictionary bounds, const char* sensor = "accelerometer") {
        return core::Dictionary{{"orientations", core::Dictionary{{name, core::Dictionary{{sensor, bounds}}}}},
                                {"outputDataRate", 100},
                                {"secondsToRunOrientation", 1}};
    };
    core::Dictionary portraitOnly{{"orientations", core::Array{"portrait"}}, {"notStationaryTimeout", 1},
                                  {"holdStationaryTimeout", 1}};
    // Numeric rows sit just past a limit: bounds(2.45, 0, 0) puts the upper x limit at 2.55, and
    // the gyroscope's 94.95 gives 95.05. The accepted side is covered too, by a rate of 10000,
    // timeouts of 0 and 3600, and a repeated orientation. The type decides which sensor's bounds
    // must be there, so Gyro fails with only the accelerometer's.
    const Case cases[] = {
        {"good", "Accelerometer", good.specifications(), good.parameters(), true},
        {"gyro with both", "Gyro", good.specifications(), good.parameters(), true},
        {"gyro, accelerometer bounds only", "Gyro", specWith("portrait", bounds(0, -1, 0)), portraitOnly, false},
        {"bad type", "Compass", good.specifications(), good.parameters(), false},
        {"axis 2.5", "Accelerometer", specWith("portrait", bounds(2.45, 0, 0)), portraitOnly, false},
        {"gyro 95", "Gyro", specWith("portrait", bounds(94.95, 0, 0), "gyroscope"), portraitOnly, false},
        {"zero range 90.5", "Accelerometer", specWith("portrait", bounds(0, -1, 0, 0.1, 90.5)), portraitOnly, false},
        {"unknown orientation", "Accelerometer", specWith("sideways", bounds(0, -1, 0)), portraitOnly, false},
        {"unknown threshold", "Accelerometer",
         specWith("portrait", [] { core::MutableDictionary d(bounds(0, -1, 0)); d.set("tilt", 1); return d.build(); }()),
         portraitOnly, false},
        {"orientation not a dictionary", "Accelerometer",
         {{"orientations", core::Dictionary{{"portrait", 3}}}, {"outputDataRate", 100}, {"secondsToRunOrientation", 1}},
         portraitOnly, false},
        {"rate 0", "Accelerometer",
         {{"orientations", core::Dictionary{}}, {"outputDataRate", 0}, {"secondsToRunOrientation", 1}}, portraitOnly, false},
        {"rate 10001", "Accelerometer",
         {{"orientations", core::Dictionary{}}, {"outputDataRate", 10001}, {"secondsToRunOrientation", 1}}, portraitOnly, false},
        {"sampling 3600.5", "Accelerometer",
         {{"orientations", core::Dictionary{}}, {"outputDataRate", 1}, {"secondsToRunOrientation", 3600.5}}, portraitOnly, false},
        {"unspecified name", "Accelerometer", specWith("faceUp", bounds(0, 0, -1)), portraitOnly, false},
        {"empty orientations", "Accelerometer", good.specifications(),
         {{"orientations", core::Array{}}, {"notStationaryTimeout", 1}, {"holdStationaryTimeout", 1}}, false},
        {"timeout 3600.5", "Accelerometer", good.specifications(),
         {{"orientations", core::Array{"portrait"}}, {"notStationaryTimeout", 3600.5}, {"holdStationaryTimeout", 1}}, false},
        {"repeats and bounds 0, 3600", "Accelerometer", good.specifications(),
         {{"orientations", core::Array{"portrait", "portrait"}}, {"notStationaryTimeout", 0}, {"holdStationaryTimeout", 3600}},
         true},
    };
    for (const auto& c : cases) {
        InteractiveAccelerometerInputs inputs;
        // The && stops at the first refusal, so a later validator only sees inputs whose earlier
        // stages were accepted.
        bool valid = inputs.validateAndInitializePredicates({{"type", c.type}}) &&
                     inputs.validateAndInitializeSpecifications(c.specifications) &&
                     inputs.validateAndInitializeParameters(c.parameters);
        EXPECT_EQ(valid, c.valid) << c.what;
    }
}

// normalizedRotation shifts its second angle by full turns until it lies within half a turn of the
// first, so interpolating between them takes the short way round. From 0, 3π/2 becomes -π/2; from
// -π/2, π is 3π/2 away and becomes -π.
TEST(OrientationMath, NormalizedRotationAndLerp)
{
    EXPECT_FLOAT_EQ(normalizedRotation(kPi, -kPi + 0.1f), kPi + 0.1f);
    EXPECT_FLOAT_EQ(normalizedRotation(0, 3 * kPi / 2), -kPi / 2);
    EXPECT_FLOAT_EQ(normalizedRotation(-kPi / 2, kPi), -kPi);
    EXPECT_FLOAT_EQ(normalizedRotation(0.5f, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(lerp(1, 3, 0.25f), 1.5f);
    EXPECT_FLOAT_EQ(degreesOf(kPi / 2), 90);
}

TEST(OrientationClassifier, OrientationsByRotationAndShift)
{
    OrientationHarness h;
    // Set up but not started, and the clock stands still, so the classifier sees only the frames
    // passed below.
    h.test->setupWithInputs(Inputs().make(), nullptr);
    struct Case {
        float rotationDegrees, shiftDegrees;
        int32_t before, after;
    };
    // Portrait (1) needs a rotation under 20 degrees either way, upside down (2) more than 160,
    // and the landscapes (3 and 4) lie between 70 and 110 on either side. In the gaps, and exactly
    // on 20, 110 or 160, the previous orientation stays. A shift beyond 40 overrides the rotation:
    // 120 with shift 41 is face up (5), though 120 alone would change nothing.
    const Case cases[] = {
        {0, 0, 3, 1},     {19.9f, 0, 3, 1},  {20, 0, 3, 3},   {160, 0, 1, 1},   {160.1f, 0, 1, 2},
        {-170, 0, 1, 2},  {69.99f, 0, 1, 1},  {70.1f, 0, 1, 3}, {109.9f, 0, 1, 3}, {110, 0, 1, 1},
        {-90, 0, 1, 4},   {-110, 0, 1, 1},   {0, 40, 1, 1},   {0, 40.1f, 1, 5}, {120, 41, 1, 5},
        {0, -41, 1, 6},   {45, -40, 6, 6},
    };
    for (const auto& c : cases) {
        // From a frame in `before`, then the case.
        float pre[] = {0, 0, 180, 90, -90, 0, 0};
        // Both tables are indexed by orientation code. Codes 5 and 6 come from the shift alone,
        // well past the 40 it has to exceed.
        float preShift[] = {0, 0, 0, 0, 0, 80, -80};
        h.test->_updateForRotation(pre[c.before] * kPi / 180, preShift[c.before] * kPi / 180);
        // Many cases expect the earlier orientation to be kept, which means nothing unless the
        // first frame really reached it.
        ASSERT_EQ(h.test->orientation(), c.before) << c.rotationDegrees;
        h.test->_updateForRotation(c.rotationDegrees * kPi / 180, c.shiftDegrees * kPi / 180);
        EXPECT_EQ(h.test->orientation(), c.after) << c.rotationDegrees << " / " << c.shiftDegrees;
    }
}

TEST(OrientationClassifier, ThirtyLevelFramesAndTheHysteresisBand)
{
    OrientationHarness h;
    auto inputs = Inputs().make();
    h.test->setupWithInputs(inputs, nullptr);
    h.test->start();
    // With the 2 degrees from bounds(), 0.99 would still be inside the zero range and the wider
    // band for staying level would not be exercised.
    inputs->zeroRange = 0.5f;
    auto frame = [&](float degrees) { return h.test->_updateForRotation(degrees * kPi / 180, 0); };
    for (int i = 0; i < 29; ++i)
        frame(0.25f);
    frame(3);   // outside: the count starts again
    EXPECT_EQ(h.test->framesLevel(), 0);
    for (int i = 0; i < 30; ++i)
        frame(0.25f);
    EXPECT_EQ(h.test->framesLevel(), 30);
    EXPECT_TRUE(h.test->isLeveled());
    EXPECT_EQ(h.test->lastDisplayDegrees(), 0) << "level shows 0";
    // The count stops at 30 instead of growing with further level frames.
    frame(0.25f);
    EXPECT_EQ(h.test->framesLevel(), 30);
    // Outside the zero range but within 0.75 of the offset it became level at: still level.
    EXPECT_FALSE(frame(0.99f));
    EXPECT_TRUE(h.test->isLeveled());
    // Level was reached at 0.25, so 0.99 is 0.74 away and holds, while 1.02 is 0.77 away and loses
    // it. The count then restarts from 0.
    frame(1.02f);
    EXPECT_FALSE(h.test->isLeveled());
    EXPECT_EQ(h.test->framesLevel(), 0);
}

TEST(OrientationClassifier, TheOffsetLabelNeverShowsZeroOutsideTheRange)
{
    OrientationHarness h;
    Inputs in;
    auto inputs = in.make();
    h.test->setupWithInputs(inputs, nullptr);
    inputs->zeroRange = 0.5f;
    h.test->start();
    struct Case {
        float degrees;
        int32_t shown;
    };
    // Portrait's offset is the rotation itself.
    for (const auto& c : {Case{0.6f, 1}, Case{-0.6f, -1}, Case{0.4f, 0}, Case{1.9f, 1}, Case{-2.5f, -2}}) {
        h.test->_updateForRotation(c.degrees * kPi / 180, 0);
        EXPECT_EQ(h.test->lastDisplayDegrees(), c.shown) << c.degrees;
    }
}

TEST(OrientationRun, HeldInEveryOrientationPasses)
{
    SimulatedMotion::Configuration c;
    c.accelerometerNoise = 0.01;
    OrientationHarness h(c);
    h.run(Inputs());
    h.follow(20);
    // Asserted before the result is read, since follow also returns when its time runs out.
    ASSERT_TRUE(h.test->isFinished());
    EXPECT_EQ(h.status(), 0);
    ASSERT_EQ(h.entries().size(), 2u);
    EXPECT_EQ(h.code(0), 0);
    EXPECT_EQ(h.code(1), 0);
    EXPECT_NEAR(h.averages(0).find("y")->doubleValue(), -1, 0.01);
    EXPECT_NEAR(h.averages(1).find("z")->doubleValue(), -1, 0.01);
    // The configuration comes first, then a listen event for portrait; the third record belongs to
    // face up, code 5.
    auto records = VBTestAutomation::sharedInstance()->records();
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records[0].kind, "configuration");
    EXPECT_EQ(*records[1].name, "ListenForAccelerometerPosition");
    EXPECT_EQ(records[2].info.find("deviceOrientation")->integerValue(), 5);
}

TEST(OrientationRun, TheGyroscopeChecksTheRotationRate)
{
    SimulatedMotion::Configuration c;
    c.gyroscopeBias = {0.2, 0, 0};   // within the gyroscope's bounds of 0.5
    OrientationHarness h(c);
    Inputs in;
    in.type = "Gyro";
    h.run(in);
    h.follow(20);
    EXPECT_EQ(h.status(), 0);
    // A constant rate averages to itself, hence a much tighter tolerance than for the noisy
    // accelerometer.
    EXPECT_NEAR(h.averages(0).find("x")->doubleValue(), 0.2, 1e-6);
}

TEST(OrientationRun, FaultsAndTheirCodes)
{
    struct Case {
        const char* what;
        std::function<void(OrientationHarness&)> wearer;
        int64_t status;
        std::vector<int64_t> codes;
    };
    // Any failed orientation makes the status 900, but a bounds failure or a missed deadline
    // doesn't stop the run. An x offset of 0.4 exceeds the upper limit of 0.1 in both poses,
    // giving -8 twice. Lying face up misses portrait's deadline after 10 s (-5), then passes face
    // up with about 2 s of hold and sampling, within the 25 allowed.
    const Case cases[] = {
        {"an axis outside its bounds",
         [](OrientationHarness& h) {
             h.motion->setOffset(sensors::MotionSensor::Accelerometer, {0.4, 0, 0});
             h.follow(20);
         },
         900, {-8, -8}},
        {"a NaN value",
         [](OrientationHarness& h) {
             h.follow(1);
             // Unlike the other faults, a NaN ends the whole run: the portrait entry gets -10 and
             // face up has no entry.
             h.motion->setStream(sensors::MotionSensor::Accelerometer, {{h.time.monotonic(), {std::nan(""), 0, 0}}});
             h.follow(2);
         },
         900, {-10}},
        {"face up while portrait is asked",
         [](OrientationHarness& h) { h.follow(25, [](int32_t) { return Vector3{0, 0, -1}; }); },
         900, {-5, 0}},
    };
    for (const auto& c : cases) {
        OrientationHarness h;
        h.run(Inputs());
        c.wearer(h);
        EXPECT_TRUE(h.test->isFinished()) << c.what;
        EXPECT_EQ(h.status(), c.status) << c.what;
        // Asserted, because the loop below indexes the entries by the expected count.
        ASSERT_EQ(h.entries().size(), c.codes.size()) << c.what;
        for (size_t i = 0; i < c.codes.size(); ++i)
            EXPECT_EQ(h.code(i), c.codes[i]) << c.what << " entry " << i;
    }
}

TEST(OrientationRun, ASilentMotionServiceNeverCountsAsLevel)
{
    SimulatedMotion::Configuration c;
    c.available = false;
    OrientationHarness h(c);
    Inputs in;
    in.orientations = {"portrait"};
    // Shorter than the 5 seconds of follow, so the run ends by its deadline, with -5.
    in.notStationary = 3;
    h.run(in);
    h.follow(5);
    EXPECT_EQ(h.status(), 900);
    EXPECT_EQ(h.code(0), -5);
    EXPECT_EQ(h.test->framesLevel(), 0);
}

TEST(OrientationRun, TurningAwayWhileHoldingEndsTheHold)
{
    OrientationHarness h;
    Inputs in;
    in.orientations = {"portrait"};
    in.hold = 2;
    in.notStationary = 4;
    h.run(in);
    h.follow(1);   // level in portrait: holding
    ASSERT_TRUE(h.test->isLeveled());
    // Set directly, because another call to follow would put the watch back in portrait.
    h.motion->setGravity(*SimulatedMotion::gravityForPose("landscapeLeft"));
    h.time.advance(0.1);
    EXPECT_FALSE(h.test->isLeveled()) << "not level in the orientation asked for";
    h.time.advance(1.5);   // the hold would have passed
    EXPECT_FALSE(h.test->samplingRawData());
    // Now 4.6 s have passed since the turn, more than the 4 s deadline, even if it was restarted
    // when the hold was lost.
    h.time.advance(3);
    EXPECT_EQ(h.status(), 900);
    EXPECT_EQ(h.code(0), -5);
}

// A missing sensor service gives -4 and a refused report interval -6, both straight from run
// without moving the clock. The separate scopes destroy the first harness, and clear the shared
// instances, before the second one installs its own.
TEST(OrientationRun, MonitorAndReportIntervalFailures)
{
    {
        OrientationHarness h;
        h.watch.system()->removeService(DAHIDTestWatch::kAccelerometer);
        h.run(Inputs());
        EXPECT_EQ(h.status(), -4);
        EXPECT_TRUE(h.entries().empty());
        EXPECT_EQ(h.test->level(), nullptr) << "no screen built";
    }
    {
        OrientationHarness h;
        h.watch.system()->service(DAHIDTestWatch::kGyroscope)->refuseProperty("ReportInterval");
        Inputs in;
        in.type = "Gyro";
        h.run(in);
        EXPECT_EQ(h.status(), -6);
        EXPECT_TRUE(h.test->isFinished());
    }
}
