/*
 * Runs the orientation test: the wearer brings the watch level in one orientation after another,
 * and the sensor's averages are checked while it is held there. Two streams feed it: sensor events
 * append raw samples under m_rawMutex, and the display link reads the attitude, classifies it,
 * counts level frames and draws. A change of level swaps between the deadline timer and the hold
 * timer; the end of the hold starts sampling, and the end of sampling checks the averages and
 * moves on. setupWithInputs() must come before start(), and the first status code to end the test
 * wins.
 */
#include <Testery/Diagnostic-4154/InteractiveAccelerometerViewController.h>

#include <Core/Clock.h>
#include <Core/Format.h>
#include <Core/Preferences.h>
#include <Core/RunLoop.h>
#include <Diagnostics/Shared/Engine/DAValueUtilities.h>
#include <Hardware/DeviceAnswers.h>
#include <Testery/Common/DAHIDEventMonitor.h>
#include <Testery/Diagnostic-4154/DAOrientationMath.h>
#include <UI/AnimationTimingFunction.h>
#include <UI/Transaction.h>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr float kLargest = std::numeric_limits<float>::max();
constexpr double kPi = std::numbers::pi;
// The order fixes the orientation numbers used below: index plus one, so portrait is 1 and face
// down 6. _updateForRotation() produces the same numbers.
const char* const kNames[] = {kDAPortrait, kDAPortraitUpsideDown, kDALandscapeLeft, kDALandscapeRight, kDAFaceUp,
                              kDAFaceDown};

std::shared_ptr<DAHIDEventMonitor> monitor()
{
    return DAHIDEventMonitor::sharedInstance();
}

double now()
{
    return core::Clock::current()->now();
}

core::Dictionary sample(double x, double y, double z)
{
    return {{"x", x}, {"y", y}, {"z", z}};
}

}

void InteractiveAccelerometerViewController::setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs,
                                                             std::shared_ptr<VKResponder>)
{
    // Inputs of another class give null here, and start() then returns without doing anything.
    m_inputs = std::dynamic_pointer_cast<InteractiveAccelerometerInputs>(inputs);
    m_testingOrientation = m_orientationsIndex = 0;
    m_orientationMissed = m_samplingRawData = false;
    m_averagedRawData = m_notStationaryData = m_stationaryData = {};
    m_motionManagerData.clear();
    m_copiedMotionManagerData.clear();
    m_copiedRawComponentData.clear();
    m_allResults.clear();
    {
        std::lock_guard lock(m_rawMutex);
        m_rawComponentData.clear();
    }
    // Needs the index reset above, since the thresholds are looked up by the current orientation's
    // name.
    if (m_inputs && !m_inputs->orientationsParameter.empty())
        setZeroRangeAndDegreesShiftRange();
    m_manager = sensors::MotionManager::create();
    m_manager->setShowsDeviceMovementDisplay(true);
    m_manager->setDeviceMotionUpdateInterval(static_cast<double>(0.01f));
    m_manager->startDeviceMotionUpdatesUsingReferenceFrame(sensors::AttitudeReferenceFrame::XArbitraryZVertical);
    m_orientation = m_previousOrientation = 1;
    // Extreme starting values make the first frame count as a change: it differs from them by more
    // than any threshold, so the level is placed and the number written.
    m_lastLevelChange = kLargest;
    m_lastDisplayDegrees = std::numeric_limits<int32_t>::max();
    m_previousRotation = m_previousShift = kLargest;
    m_framesLevel = m_rotationOrientation = 0;
    if (m_inputs)
        postConfiguration({{"parameters", m_inputs->parameters},
                           {"predicates", m_inputs->predicates},
                           {"specifications", m_inputs->specifications}});
}

// Debugging counts as off unless the preferences open and the read reports a valid value that is
// true.
bool InteractiveAccelerometerViewController::isDebuggingEnabled() const
{
    auto prefs = core::Preferences::forDomain("com.tamber.Diagnostics");
    if (!prefs)
        return false;
    prefs->synchronize();
    bool valid = false;
    bool value = prefs->boolValue(kDebuggingKey, &valid);
    return valid && value;
}

// The delegate is set before monitoring starts, so that the first events have a receiver. The
// three steps that can fail end the test with their own codes (-4, -6, -7) before any view or
// timer exists.
void InteractiveAccelerometerViewController::start()
{
    if (hasEnded() || !m_inputs)
        return;
    m_debuggingEnabled = isDebuggingEnabled();
    monitor()->setDelegate(std::dynamic_pointer_cast<DAHIDEventMonitorDelegate>(sharedSelf()));
    uint64_t entry = m_inputs->componentSensor != 0 ? DAHIDEventMonitor::kGyroscope : DAHIDEventMonitor::kAccelerometer;
    if (!monitor()->startMonitoringWithHIDEvents({static_cast<int64_t>(entry)})) {
        endTestWithStatusCode(-4);
        return;
    }
    if (!monitor()->serviceClientSetPropertyValue(int64_t{m_inputs->outputDataRate}, "ReportInterval", entry)) {
        endTestWithStatusCode(-6);
        return;
    }
    if (!determineTestingOrientation()) {
        endTestWithStatusCode(-7);
        return;
    }
    setupView();
    startAnimations();
    // Start of the current orientation's deadline; updateColors() works out the time left from it.
    m_startDate = now();
    postListenEvent();
    armTimer(m_inputs->notStationaryTimeout, [this] { notStationaryTimedOut(); });
}

void InteractiveAccelerometerViewController::postListenEvent() const
{
    postInteractiveTestEvent(m_inputs->componentSensor == 0 ? "ListenForAccelerometerPosition" : "ListenForGyroPosition",
                             {{"deviceOrientation", int64_t{m_testingOrientation}}});
}

// An index past the end gives an empty name, which matches no orientation or specification, so
// callers handle it as not found.
std::string InteractiveAccelerometerViewController::currentName() const
{
    const auto& names = m_inputs->orientationsParameter;
    return m_orientationsIndex >= 0 && static_cast<size_t>(m_orientationsIndex) < names.size()
               ? names[static_cast<size_t>(m_orientationsIndex)]
               : std::string();
}

bool InteractiveAccelerometerViewController::determineTestingOrientation()
{
    std::string name = currentName();
    for (int32_t i = 0; i < 6; ++i) {
        if (name == kNames[i]) {
            m_testingOrientation = i + 1;
            return true;
        }
    }
    return false;
}

// Copies the current orientation's thresholds to where the per-frame code reads them. It has to
// run again after the index moves; without a specification the previous values stay.
void InteractiveAccelerometerViewController::setZeroRangeAndDegreesShiftRange()
{
    auto it = m_inputs->componentOrientationSpecifications.find(currentName());
    if (it == m_inputs->componentOrientationSpecifications.end())
        return;
    m_inputs->zeroRange = it->second->zeroRangeThreshold;
    m_inputs->degreesShiftRange = it->second->degreesShiftRangeThreshold;
}

void InteractiveAccelerometerViewController::cleanUp()
{
    DAInteractiveTestController::cleanUp();
    monitor()->stopMonitoring();
    stopAnimations();
}

// Timers, frames and the sensor callback can all get here, so calls after the first end are
// ignored. Code -912 is logged and sent without results; other codes carry the orientations
// recorded so far.
void InteractiveAccelerometerViewController::endTestWithStatusCode(int64_t code)
{
    if (hasEnded())
        return;
    core::Dictionary data;
    if (code == -912)
        log().error("[ERROR] - Interactive Accelerometer and Gyroscope Test: Failed Test Specifications sanity check");
    else
        data = {{"orientations", m_allResults.build()}};
    DAInteractiveTestController::endTestWithStatusCode(code, data, 0);
}

void InteractiveAccelerometerViewController::handleHIDEvent(const std::shared_ptr<const hw::HIDEvent>& event)
{
    uint32_t type = event->type();
    if (type != hw::kHIDEventTypeAccelerometer && type != hw::kHIDEventTypeGyro)
        return;
    double x = event->floatValue(hw::hidEventField(type, 0));
    double y = event->floatValue(hw::hidEventField(type, 1));
    double z = event->floatValue(hw::hidEventField(type, 2));
    // One NaN axis ends the whole test: the current orientation is recorded with -10 and the
    // status is 900.
    if (std::isnan(x) || std::isnan(y) || std::isnan(z)) {
        // The monitor cannot be stopped from inside its own callback: the end runs on the main thread.
        auto self = std::static_pointer_cast<InteractiveAccelerometerViewController>(sharedSelf());
        performOnMain([self] {
            self->m_allResults.append(core::Dictionary{{"orientation", self->currentName()},
                                                       {"didCompleteSuccessfully", int64_t{-10}},
                                                       {"averagedRawData", self->m_averagedRawData}});
            self->endTestWithStatusCode(900);
        });
        return;
    }
    // The main thread copies and clears this array, so the append takes the same lock.
    std::lock_guard lock(m_rawMutex);
    m_rawComponentData.append(sample(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)));
}

void InteractiveAccelerometerViewController::setupView()
{
    double k = hw::QDGetBoolAnswer(hw::kQDCompactLevelDisplayQuestion) ? 0.85 : 1.0;
    m_level = std::make_unique<InteractiveAccelerometerLevelView>(view(), k);
    m_level->layout();
}

void InteractiveAccelerometerViewController::viewWillLayoutSubviews()
{
    // Layout can happen before start() has built the level.
    if (m_level)
        m_level->layout();
}

void InteractiveAccelerometerViewController::startAnimations()
{
    if (m_displayLink)
        return;
    // The controller owns the display link, so a strong reference in its callback would keep both
    // alive in a cycle.
    std::weak_ptr<InteractiveAccelerometerViewController> weak =
        std::static_pointer_cast<InteractiveAccelerometerViewController>(sharedSelf());
    m_displayLink = core::DisplayLink::create([weak](core::DisplayLink&) {
        if (auto self = weak.lock())
            self->updateDisplay();
    });
    m_displayLink->addToRunLoop(core::RunLoop::current());
}

void InteractiveAccelerometerViewController::stopAnimations()
{
    if (m_displayLink) {
        m_displayLink->invalidate();
        m_displayLink.reset();
    }
}

// Handles one frame: it derives the angles from the attitude, updates orientation and level state,
// and redraws if something visible changed. That state update comes first because the slide below
// depends on its level count.
void InteractiveAccelerometerViewController::updateDisplay()
{
    auto motion = m_manager ? m_manager->deviceMotion() : std::nullopt;
    if (!motion || !m_level)
        return;   // no pose yet: nothing to classify, show or sample
    const auto& m = motion->attitude;
    // Rotation rates are gathered from the first frame on; those from before the hold are dropped
    // when sampling begins.
    if (m_inputs->componentSensor == 1)
        m_motionManagerData.append(sample(motion->rotationRate.x, motion->rotationRate.y, motion->rotationRate.z));
    // The matrix's third column gives the pose. With m23 = 1 the rotation is 0 and the shift 0;
    // with m33 = 1 the shift is acos(-1) - π/2 = +π/2, face up; with m33 = -1 it is -π/2, face
    // down.
    auto rotation = static_cast<float>(std::atan2(-m.m13, m.m23));
    auto shift = static_cast<float>(std::acos(-m.m33) - kPi / 2);
    // The third column has length 1, so this is the sine of the tilt away from flat: 0 lying flat,
    // 1 upright.
    double squares = m.m13 * m.m13 + m.m23 * m.m23;
    float magnitude = squares > 0 ? std::sqrt(static_cast<float>(squares)) : 0.0f;
    bool changed = _updateForRotation(rotation, shift);
    if (hasEnded())
        return;

    float ticAngle = 0, theta = rotation;
    static constexpr float kQuadrantAngles[] = {0, static_cast<float>(-kPi), static_cast<float>(kPi / 2),
                                                static_cast<float>(-kPi / 2)};
    // Above 0.1, about 5.7 degrees from flat, the rotation is steady enough to choose the quadrant
    // for the tics.
    if (magnitude > 0.1f) {
        float r = degreesOf(rotation);
        int32_t quadrant = std::fabs(r) < 45 ? 1 : std::fabs(r) > 135 ? 2 : (r > 45 && r < 135) ? 3 : 4;
        m_rotationOrientation = quadrant;
        ticAngle = kQuadrantAngles[quadrant - 1];
    } else {
        // Nearly flat, the rotation swings with tiny movements, so the last quadrant is kept and
        // the shown angle blends towards it. At magnitude 0.0625, f is 1 - 0.0375 / 0.075 = 0.5,
        // halfway. At 0.1, f is 0, which meets the other branch without a jump.
        float quadrantAngle = m_rotationOrientation >= 1 && m_rotationOrientation <= 4
                                  ? kQuadrantAngles[m_rotationOrientation - 1]
                                  : 0.0f;
        // Whole turns are added so that the blend takes the short way: a rotation of 3.1 goes to
        // 3.1416, not to -3.1416.
        ticAngle = normalizedRotation(rotation, quadrantAngle);
        float f = magnitude < 0.025f ? 1.0f : 1.0f - (magnitude - 0.025f) / 0.075f;
        theta = lerp(rotation, ticAngle, f);
    }
    changed = changed || std::fabs(shift - m_previousShift) > 0.0001f || std::fabs(theta - m_previousRotation) > 0.0001f;
    auto s = static_cast<float>(static_cast<double>(shift) / (kPi / 2));
    // While level frames add up, the slide is drawn to exactly 1 or -1 so that the ring closes.
    // Face up with s = 0.96 and p = 0.5 gives 0.5 + 0.48 = 0.98.
    if (m_framesLevel >= 1) {
        float p = static_cast<float>(m_framesLevel) / kLevelFrames;
        if (m_orientation == 6)
            s = s * (1 - p) - p;
        else if (m_orientation == 5)
            s = p + s * (1 - p);
    }
    if (changed) {
        ui::Transaction::begin();
        // Without this, each placement could start an implicit animation and the level would trail
        // behind the watch.
        ui::Transaction::setDisableActions(true);
        double h = view()->bounds().size.height;
        double travel = 1.3 * h;
        double e = ui::AnimationTimingFunction::easeOut()->valueAt(magnitude);
        // The circles' spread runs from 0.6 of the travel when flat to the full travel when
        // upright.
        m_level->place(theta, s, travel * (0.4 * e + 0.6), travel, ticAngle);
        ui::Transaction::commit();
    }
    m_previousShift = shift;
    m_previousRotation = theta;
}

// Classifies the pose, measures its offset from level and counts consecutive level frames. Returns
// whether the caller has to redraw.
bool InteractiveAccelerometerViewController::_updateForRotation(float rotation, float shift)
{
    bool changed = false;
    m_currentShift = shift;
    m_currentRotation = rotation;
    m_degreesShift = degreesOf(shift);
    float r = degreesOf(rotation);
    // Starts from the current orientation because the ranges below leave gaps, and a pose in a gap
    // keeps it. Turning from portrait, 45 degrees still counts as 1, and 3 takes over past 70.
    int32_t o = m_orientation;
    if (std::fabs(m_degreesShift) > 40)
        o = shift > 0 ? 5 : 6;
    else if (std::fabs(r) < 20)
        o = 1;
    else if (std::fabs(r) > 160)
        o = 2;
    else if (r > 70 && r < 110)
        o = 3;
    else if (r > -110 && r < -70)
        o = 4;
    bool turned = o != m_orientation;
    if (turned) {
        ui::Transaction::begin();
        ui::Transaction::setDisableActions(true);
        changed = true;
        m_previousOrientation = o;
        updateTicsForOrientation(o);
        ui::Transaction::commit();
        // Whatever was level was level in the orientation left behind.
        m_framesLevel = 0;
    }
    m_orientation = o;
    // Signed degrees from level in the current orientation. Normalizing keeps the value continuous
    // across ±180: upside down at -175 degrees becomes 185, so d is 5. In orientation 4, -85
    // degrees gives 5. Lying flat, the shift is measured against ±π/2.
    float d = 0;
    switch (m_orientation) {
    case 1: d = r; break;
    case 2: d = degreesOf(normalizedRotation(static_cast<float>(kPi), rotation)) - 180; break;
    case 3: d = degreesOf(normalizedRotation(static_cast<float>(kPi / 2), rotation)) - 90; break;
    case 4: d = degreesOf(normalizedRotation(-2.3561945f, rotation)) + 90; break;
    case 5: d = degreesOf(shift - 1.5707964f); break;
    case 6: d = degreesOf(shift + 1.5707964f); break;
    default: break;
    }
    // Upright orientations must also not lean forwards or back by degreesShiftRange or more. Flat
    // ones already have the shift in d.
    bool shiftAllowed = m_orientation < 1 || m_orientation > 4 || std::fabs(m_degreesShift) < m_inputs->degreesShiftRange;
    if (shiftAllowed && std::fabs(d) < m_inputs->zeroRange) {
        // The count stops at kLevelFrames, and one frame outside the range sets it back to 0.
        // Counting asks for a redraw because the slide depends on it.
        if (m_framesLevel <= kLevelFrames - 1) {
            ++m_framesLevel;
            changed = true;
        }
    } else {
        m_framesLevel = 0;
    }
    bool level = m_framesLevel >= kLevelFrames;
    if (level != m_isLeveled) {
        // Keeps a level watch level through small wobbles: if level was reached at 2.8 degrees
        // with a range of 3, then 3.3 still holds and 3.6 does not. A turn is excluded, since d
        // then refers to another orientation.
        if (m_isLeveled && !turned && shiftAllowed && std::fabs(m_lastLevelChange - d) <= 0.75f) {
            m_framesLevel = kLevelFrames;
            return false;
        }
        // Level in an orientation other than the tested one does not count.
        m_isLeveled = level && m_orientation == m_testingOrientation;
        m_lastLevelChange = d;
        updateColors();
        if (hasEnded())
            return changed;
        changed = true;
    }
    _updateOffsetLabel(m_framesLevel >= kLevelFrames ? 0 : d);
    return changed;
}

// Recolours the level and chooses the timer. During sampling, or with no timer armed, it changes
// colours alone, so a wobble does not restart the sampling period.
void InteractiveAccelerometerViewController::updateColors()
{
    bool green = m_isLeveled && m_orientation == m_testingOrientation;
    if (m_level)
        m_level->setColor(green ? ui::Color::systemGreenColor() : ui::Color::blackColor(), green);
    if (m_samplingRawData || !hasTimer())
        return;
    // Losing level arms what is left of the deadline, not a new one: with a timeout of 30 s and 12
    // s gone, 18 s remain. Once it has passed, the delay is 0.
    if (green)
        armTimer(m_inputs->holdStationaryTimeout, [this] { heldOrientationStationary(); });
    else
        armTimer(std::max(0.0, m_inputs->notStationaryTimeout + (m_startDate - now())),
                 [this] { notStationaryTimedOut(); });
}

void InteractiveAccelerometerViewController::_updateOffsetLabel(float degrees)
{
    float magnitude = std::fabs(degrees);
    // The fraction is cut off, so -3.7 shows as -3. NaN and values too large for int32_t are
    // handled first, because converting them would be undefined.
    int32_t v = std::isnan(degrees) ? 0
                : magnitude >= 2147483520.0f ? (degrees < 0 ? INT32_MIN : INT32_MAX)
                                             : static_cast<int32_t>(degrees);
    // An offset below 1 but outside the zero range shows as 1 or -1, so that 0 does not appear for
    // a watch that is not level: with a range of 0.5, 0.7 shows 1 and 0.3 shows 0.
    if (magnitude < 1 && magnitude > m_inputs->zeroRange)
        v = degrees < 0 ? -1 : 1;
    if (v == m_lastDisplayDegrees)
        return;
    m_lastDisplayDegrees = v;
    if (m_level)
        m_level->setDegreesText(core::format(localizedString("COMPASS_DEGREES"), static_cast<int>(v)));
}

void InteractiveAccelerometerViewController::updateTicsForOrientation(int32_t orientation)
{
    if (m_level)
        m_level->setTicsHidden(orientation < 1 || orientation > 4);
}

// Empties both sample arrays at the end of the waiting phase, so the averages later cover the hold
// alone. The samples are kept only for debugging.
void InteractiveAccelerometerViewController::addNotStationaryData()
{
    core::Array raw;
    {
        // Copying and clearing under one lock means no event can slip in between and be lost.
        std::lock_guard lock(m_rawMutex);
        raw = m_rawComponentData.build();
        m_rawComponentData.clear();
    }
    if (m_debuggingEnabled)
        m_notStationaryData = {{"rawData", raw}, {"calibratedData", m_motionManagerData.build()}};
    m_motionManagerData.clear();
}

void InteractiveAccelerometerViewController::addStationaryData()
{
    {
        std::lock_guard lock(m_rawMutex);
        // Copied even without debugging, because checkWithinOffset() averages these copies.
        m_copiedRawComponentData = core::MutableArray(m_rawComponentData.build());
        m_rawComponentData.clear();
    }
    m_copiedMotionManagerData = core::MutableArray(m_motionManagerData.build());
    if (m_debuggingEnabled)
        m_stationaryData = {{"rawData", m_copiedRawComponentData.build()},
                            {"calibratedData", m_copiedMotionManagerData.build()}};
    m_motionManagerData.clear();
}

// A sample without the key adds 0 but still counts in the divisor. With no samples the result is 0
// / 0, which is NaN.
double InteractiveAccelerometerViewController::average(const core::Array& samples, const std::string& key, size_t size)
{
    double sum = 0;
    for (size_t i = 0; i < size && i < samples.size(); ++i) {
        const auto* value = samples[i].ifDictionary() ? samples[i].ifDictionary()->find(key) : nullptr;
        sum += value ? static_cast<double>(static_cast<float>(value->doubleValue())) : 0.0;
    }
    return sum / static_cast<double>(size);
}

void InteractiveAccelerometerViewController::checkWithinOffset()
{
    auto it = m_inputs->componentOrientationSpecifications.find(currentName());
    if (currentName().empty() || it == m_inputs->componentOrientationSpecifications.end()) {
        endTestWithStatusCode(-912);
        return;
    }
    const auto& spec = *it->second;
    // The gyroscope check averages the motion manager's rotation rates; the accelerometer check
    // averages the raw sensor samples.
    core::Array data = m_inputs->componentSensor != 0 ? m_copiedMotionManagerData.build() : m_copiedRawComponentData.build();
    core::Value x = numberOrNullForDouble(average(data, "x", data.size()));
    core::Value y = numberOrNullForDouble(average(data, "y", data.size()));
    core::Value z = numberOrNullForDouble(average(data, "z", data.size()));
    int32_t code = 0;
    // An average that cannot be given as a number makes the result -10, and the bounds are not
    // compared.
    if (x.isNull() || y.isNull() || z.isNull()) {
        code = -10;
    } else {
        struct Axis {
            const core::Value& mean;
            float upper, lower;
        };
        for (const Axis& a : {Axis{x, spec.upperBoundOffsetThresholdX, spec.lowerBoundOffsetThresholdX},
                              Axis{y, spec.upperBoundOffsetThresholdY, spec.lowerBoundOffsetThresholdY},
                              Axis{z, spec.upperBoundOffsetThresholdZ, spec.lowerBoundOffsetThresholdZ}}) {
            double mean = a.mean.doubleValue();
            // The bounds themselves pass: with -1.1 to -0.9, a mean of -0.9 is accepted and -0.85
            // gives -8. The first axis outside decides.
            if (mean > static_cast<double>(a.upper) || mean < static_cast<double>(a.lower)) {
                code = -8;
                break;
            }
        }
    }
    m_didCompleteSuccessfully = code;
    // Stays set for the rest of the run, so one missed orientation makes the final status 900 even
    // if the others pass.
    if (code != 0)
        m_orientationMissed = true;
    m_averagedRawData = {{"x", x}, {"y", y}, {"z", z}};
}

// Runs when the level was held long enough. The earlier samples are dropped before the flag is
// set, and from then on updateColors() leaves the sampling timer alone.
void InteractiveAccelerometerViewController::heldOrientationStationary()
{
    addNotStationaryData();
    m_samplingRawData = true;
    armTimer(m_inputs->secondsToRunOrientation, [this] { checkForNextOrientation(); });
}

// Sampling has not begun here, so the next step skips the averages and records -5 with empty
// averaged data.
void InteractiveAccelerometerViewController::notStationaryTimedOut()
{
    addNotStationaryData();
    m_didCompleteSuccessfully = -5;
    m_orientationMissed = true;
    checkForNextOrientation();
}

// Closes the current orientation and starts the next. After sampling, the averages are checked
// first, because the entry below records their outcome.
void InteractiveAccelerometerViewController::checkForNextOrientation()
{
    if (m_samplingRawData) {
        m_samplingRawData = false;
        addStationaryData();
        checkWithinOffset();
        // A missing specification has already ended the test with -912, so no entry is added.
        if (hasEnded())
            return;
    }
    core::MutableDictionary entry;
    entry.set("orientation", currentName());
    entry.set("didCompleteSuccessfully", int64_t{m_didCompleteSuccessfully});
    entry.set("averagedRawData", m_averagedRawData);
    if (m_debuggingEnabled) {
        entry.set("notStationaryData", m_notStationaryData);
        entry.set("stationaryData", m_stationaryData);
    }
    m_allResults.append(entry.build());
    ++m_orientationsIndex;
    if (static_cast<size_t>(m_orientationsIndex) >= m_inputs->orientationsParameter.size()) {
        endTestWithStatusCode(m_orientationMissed ? 900 : 0);
        return;
    }
    if (!determineTestingOrientation()) {
        endTestWithStatusCode(-7);
        return;
    }
    // Follows the index change, so that the next frame is judged by the new orientation's
    // thresholds.
    setZeroRangeAndDegreesShiftRange();
    m_averagedRawData = {};
    if (m_debuggingEnabled)
        m_notStationaryData = m_stationaryData = {};
    m_startDate = now();
    postListenEvent();
    // The deadline of the new orientation, or the hold when the watch is already level in it.
    armTimer(m_inputs->notStationaryTimeout, [this] { notStationaryTimedOut(); });
    // Has to follow the arming above, since updateColors() does not touch timers when none is
    // armed.
    updateColors();
}
