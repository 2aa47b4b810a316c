/*
 * Simulates the accelerometer and the gyroscope. A pose that may be turning from one gravity
 * direction to another, plus rotation rate, bias, offset and seeded noise, gives the reading for a
 * time; samples given through setStream replace that model once their time has come. Callers can
 * ask for the motion at a time, or a HID service's ReportInterval starts a chain of ticks that
 * dispatches events while the service is watched. attach links the services and must run before
 * streaming, which shared() sees to. m_mutex guards pose and streams; givenAt and the methods
 * ending in Locked expect the caller to hold it.
 */
#include <Sensors/SimulatedMotion.h>

#include <Core/Clock.h>
#include <Hardware/SharedInstance.h>
#include <Sensors/SensorsSection.h>
#include <System/WearerDispatch.h>
#include <System/WearerRegistration.h>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace sensors {

namespace {

hw::SharedInstance<SimulatedMotion>& instance()
{
    static hw::SharedInstance<SimulatedMotion> shared;
    return shared;
}

constexpr int64_t kMotionUsagePage = 0xFF00;
// This table and the one below are indexed by slot(), as is m_streams, so all three keep the
// accelerometer first and the gyroscope second.
constexpr int64_t kUsages[] = {0x03, 0x09};   // accelerometer, gyroscope
constexpr uint32_t kEventTypes[] = {hw::kHIDEventTypeAccelerometer, hw::kHIDEventTypeGyro};

size_t slot(MotionSensor sensor)
{
    return static_cast<size_t>(sensor);
}

// The SplitMix64 mixing step: neighbouring inputs give outputs that look unrelated, and the same
// input gives the same output on every run. The arithmetic relies on unsigned wraparound.
uint64_t splitmix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}

std::shared_ptr<SimulatedMotion> SimulatedMotion::shared()
{
    auto motion = instance().get();
    motion->attach(hw::HIDEventSystem::shared());
    installWearerSteps();
    return motion;
}

namespace {

double component(const core::Value& v)
{
    return v.isNumber() ? v.doubleValue() : std::nan("");
}

Vector3 vectorOf(const core::Array& values)
{
    double c[3] = {0, 0, 0};
    for (size_t i = 0; i < 3 && i < values.size(); ++i)
        c[i] = component(values[i]);
    return {c[0], c[1], c[2]};
}

std::optional<MotionSensor> sensorNamed(const std::string& name)
{
    if (name == "accelerometer")
        return MotionSensor::Accelerometer;
    if (name == "gyro" || name == "gyroscope")
        return MotionSensor::Gyroscope;
    return std::nullopt;
}

}

void SimulatedMotion::installWearerSteps()
{
    static sys::WearerRegistration registration([](sys::WearerDispatch& dispatch) {
        auto queue = core::DispatchQueue::main();
        dispatch.addHandler("orientation", queue, [](const sys::WearerStep& step) {
            const auto& f = step.fields;
            Vector3 gravity;
            // An array in "gravity" wins over pitch and roll. With none of the fields both angles
            // are 0, which gives (0, 0, -1), the same as faceUp.
            if (const auto* g = f.find("gravity"); g && g->isArray())
                gravity = vectorOf(*g->ifArray());
            else
                gravity = gravityForPitchRoll(f.find("pitch") ? component(*f.find("pitch")) : 0,
                                              f.find("roll") ? component(*f.find("roll")) : 0);
            double duration = f.find("duration") ? component(*f.find("duration")) : 0;
            SimulatedMotion::shared()->setGravity(gravity, duration);
        });
        dispatch.addHandler("sensor", queue, [](const sys::WearerStep& step) {
            const auto* name = step.fields.find("sensor");
            auto sensor = name && name->isString() ? sensorNamed(*name->ifString()) : std::nullopt;
            const auto* samples = step.fields.find("samples");
            if (!sensor || !samples || !samples->isArray())
                return;   // another sensor's samples: its own substitute plays them
            // Sample times are relative to this step. The clock is read once, so all samples share
            // one origin: at clock time 100 a t of 0.5 becomes 100.5.
            double start = core::Clock::current()->monotonic();
            std::vector<Sample> given;
            for (const auto& s : *samples->ifArray()) {
                const auto* d = s.ifDictionary();
                const auto* t = d ? d->find("t") : nullptr;
                const auto* values = d ? d->find("values") : nullptr;
                if (t && t->isNumber() && values && values->isArray())
                    given.push_back({start + t->doubleValue(), vectorOf(*values->ifArray())});
            }
            SimulatedMotion::shared()->setStream(*sensor, std::move(given));
        });
    });
    registration.ensure();
}

void SimulatedMotion::setShared(std::shared_ptr<SimulatedMotion> motion)
{
    instance().set(std::move(motion));
}

std::shared_ptr<SimulatedMotion> SimulatedMotion::create(Configuration configuration)
{
    return std::make_shared<SimulatedMotion>(configuration);
}

SimulatedMotion::SimulatedMotion(Configuration configuration)
    : m_configuration(configuration), m_queue(core::DispatchQueue::create("com.tamber.sensors.motion"))
{
    m_pose.from = m_pose.to = configuration.gravity;
}

std::shared_ptr<SimulatedMotion> SimulatedMotion::fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error)
{
    auto make = [] { return create({}); };
    return load(profile, kSensorsSection, error, make, [](auto& motion, const hw::ProfileNode& section) {
        allowSensorParts(section);
        auto part = section.optionalMember("motion");
        if (!part)
            return;
        part->allowOnly({"available", "pose", "accelerometerBias", "gyroscopeBias", "accelerometerNoise",
                         "gyroscopeNoise", "seed"});
        Configuration c;
        if (auto v = part->optionalMember("available"))
            c.available = v->boolean();
        if (auto v = part->optionalMember("pose")) {
            if (v->value().isString()) {
                auto gravity = gravityForPose(v->string());
                if (!gravity)
                    v->fail("not a pose name");
                c.gravity = *gravity;
            } else {
                c.gravity = readVector3(*v).normalized();
            }
        }
        if (auto v = part->optionalMember("accelerometerBias"))
            c.accelerometerBias = readVector3(*v);
        if (auto v = part->optionalMember("gyroscopeBias"))
            c.gyroscopeBias = readVector3(*v);
        if (auto v = part->optionalMember("accelerometerNoise"))
            c.accelerometerNoise = std::fabs(v->number());
        if (auto v = part->optionalMember("gyroscopeNoise"))
            c.gyroscopeNoise = std::fabs(v->number());
        if (auto v = part->optionalMember("seed"))
            c.seed = static_cast<uint64_t>(v->integer(0));
        motion = create(c);
    });
}

// Unit vectors of gravity in the device's axes, consistent with gravityForPitchRoll: portrait is a
// pitch of 90 degrees, landscapeLeft a roll of 90.
std::optional<Vector3> SimulatedMotion::gravityForPose(std::string_view pose)
{
    if (pose == "portrait")
        return Vector3{0, -1, 0};
    if (pose == "portraitUpsideDown")
        return Vector3{0, 1, 0};
    if (pose == "landscapeLeft")
        return Vector3{1, 0, 0};
    if (pose == "landscapeRight")
        return Vector3{-1, 0, 0};
    if (pose == "faceUp")
        return Vector3{0, 0, -1};
    if (pose == "faceDown")
        return Vector3{0, 0, 1};
    return std::nullopt;
}

Vector3 SimulatedMotion::gravityForPitchRoll(double pitchDegrees, double rollDegrees)
{
    double p = pitchDegrees * std::numbers::pi / 180;
    double r = rollDegrees * std::numbers::pi / 180;
    return {std::sin(r) * std::cos(p), -std::sin(p), -std::cos(r) * std::cos(p)};
}

bool SimulatedMotion::isAvailable() const
{
    return m_configuration.available;
}

void SimulatedMotion::setGravity(Vector3 gravity, double seconds)
{
    double now = core::Clock::current()->monotonic();
    std::lock_guard lock(m_mutex);
    // The direction at this moment has to be worked out before m_pose is overwritten: a change in
    // the middle of a turn then starts from where the turn has got to, without a jump. Without a
    // usable duration start and end are equal, and gravityLocked returns the new direction at
    // once.
    Vector3 from = gravityLocked(now);
    m_pose = {from, gravity.normalized(), now, now + (std::isfinite(seconds) && seconds > 0 ? seconds : 0)};
}

void SimulatedMotion::setRotationRate(Vector3 rate)
{
    std::lock_guard lock(m_mutex);
    m_rotationRate = rate;
}

void SimulatedMotion::setOffset(MotionSensor sensor, Vector3 offset)
{
    std::lock_guard lock(m_mutex);
    m_streams[slot(sensor)].offset = offset;
}

void SimulatedMotion::setStream(MotionSensor sensor, std::vector<Sample> samples)
{
    // Sorting before the lock keeps it short. The sort has to be stable: givenAt picks the last
    // match, so of two samples with the same time the one given later wins.
    std::stable_sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.at < b.at; });
    std::lock_guard lock(m_mutex);
    m_streams[slot(sensor)].given = std::move(samples);
}

// Returns the last sample at or before t, and null before the first one, which leaves the caller
// with the model. The last sample holds until setStream replaces the stream: with samples at 100
// and 101, t = 100.5 gives the first and t = 500 the second. The pointer is into m_streams, so it
// is valid only while the caller holds m_mutex.
const SimulatedMotion::Sample* SimulatedMotion::givenAt(MotionSensor sensor, double t) const
{
    const Sample* found = nullptr;
    for (const auto& sample : m_streams[slot(sensor)].given)
        if (sample.at <= t)
            found = &sample;
    return found;
}

Vector3 SimulatedMotion::gravityLocked(double t) const
{
    if (t >= m_pose.end || m_pose.end <= m_pose.start)
        return m_pose.to;
    if (t <= m_pose.start)
        return m_pose.from;
    double f = (t - m_pose.start) / (m_pose.end - m_pose.start);
    // Halfway from (0, 0, -1) to (0, -1, 0) the mix (0, -0.5, -0.5) is stretched to length 1.
    // Between opposite directions the halfway mix is zero and has no direction, so the target is
    // used instead.
    Vector3 between = (m_pose.from * (1 - f) + m_pose.to * f).normalized();
    return between.length() > 0 ? between : m_pose.to;
}

Vector3 SimulatedMotion::rotationRateLocked(double t) const
{
    Vector3 rate = m_rotationRate;
    if (t >= m_pose.start && t < m_pose.end) {
        // Turning from one pose to the other at an even rate, about the axis across both.
        Vector3 axis = m_pose.from.cross(m_pose.to);
        // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives
        // NaN. A quarter turn over 2 seconds adds pi / 4 radians per second. Equal or opposite
        // poses have a zero cross product, and nothing is added.
        double angle = std::acos(std::clamp(m_pose.from.dot(m_pose.to), -1.0, 1.0));
        if (axis.length() > 0)
            rate = rate + axis.normalized() * (angle / (m_pose.end - m_pose.start));
    }
    return rate;
}

Vector3 SimulatedMotion::gravityAt(double t) const
{
    std::lock_guard lock(m_mutex);
    return gravityLocked(t);
}

Vector3 SimulatedMotion::rotationRateAt(double t) const
{
    std::lock_guard lock(m_mutex);
    return rotationRateLocked(t);
}

Vector3 SimulatedMotion::noise(MotionSensor sensor, uint64_t index, double amplitude) const
{
    if (amplitude == 0)
        return {};
    auto axis = [&](uint64_t a) {
        // Each axis gets its own input: reading 3 of the gyroscope, axis 2, is 3 * 8 + 4 + 2 = 30.
        // The result depends on seed, sensor, index and axis alone, so a run can be repeated
        // exactly.
        uint64_t bits = splitmix(m_configuration.seed ^ splitmix(index * 8 + slot(sensor) * 4 + a));
        return amplitude * (static_cast<double>(bits >> 11) / 4503599627370496.0 - 1);   // [-1, 1)
    };
    return {axis(0), axis(1), axis(2)};
}

// The caller's update number serves as noise index, so asking here does not advance the count of
// readings that nextReading uses. A given gyroscope sample replaces the whole sum, bias and noise
// included; gravity comes from the pose even when accelerometer samples are given.
DeviceMotion SimulatedMotion::deviceMotionAt(double t, uint64_t update) const
{
    std::lock_guard lock(m_mutex);
    Vector3 gravity = gravityLocked(t);
    // The motion service's rotation rate is the gyroscope's.
    const Sample* given = givenAt(MotionSensor::Gyroscope, t);
    Vector3 rate = given ? given->value
                         : rotationRateLocked(t) + m_configuration.gyroscopeBias + m_streams[1].offset +
                               noise(MotionSensor::Gyroscope, update, m_configuration.gyroscopeNoise);
    return {RotationMatrix::withUp(-gravity), rate, gravity};
}

Vector3 SimulatedMotion::nextReading(MotionSensor sensor, double t)
{
    std::lock_guard lock(m_mutex);
    auto& stream = m_streams[slot(sensor)];
    // Counted even when a given sample answers, so the noise after it goes on from the number of
    // readings made.
    uint64_t index = stream.readings++;
    if (const Sample* given = givenAt(sensor, t))
        return given->value;
    if (sensor == MotionSensor::Accelerometer)
        return gravityLocked(t) + m_configuration.accelerometerBias + stream.offset +
               noise(sensor, index, m_configuration.accelerometerNoise);
    return rotationRateLocked(t) + m_configuration.gyroscopeBias + stream.offset +
           noise(sensor, index, m_configuration.gyroscopeNoise);
}

void SimulatedMotion::attach(const std::shared_ptr<hw::HIDEventSystem>& system)
{
    if (!system)
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_system.lock() == system)
            return;
        m_system = system;
        for (auto& stream : m_streams) {
            stream.serviceID = 0;
            // Ticks still queued for the former system carry the old number and end at their next
            // run.
            ++stream.generation;
        }
    }
    std::weak_ptr<SimulatedMotion> weak = weak_from_this();
    for (MotionSensor sensor : {MotionSensor::Accelerometer, MotionSensor::Gyroscope}) {
        auto services = system->servicesMatching({core::Dictionary{
            {"PrimaryUsagePage", kMotionUsagePage}, {"PrimaryUsage", kUsages[slot(sensor)]}}});
        if (services.empty())
            continue;
        auto service = services.back();
        {
            std::lock_guard lock(m_mutex);
            m_streams[slot(sensor)].serviceID = service->registryID();
        }
        // Set without holding m_mutex, because the observer leads to startStream, which locks it.
        // The interval comes in microseconds: 10000 means 0.01 seconds, and very short ones are
        // raised to kShortestReportInterval. Zero or less is ignored and leaves a running stream
        // as it is.
        service->setPropertyObserver([weak, sensor](const std::string& key, const core::Value& value) {
            auto motion = weak.lock();
            if (!motion || key != "ReportInterval" || !value.isNumber())
                return;
            double microseconds = value.doubleValue();
            if (std::isfinite(microseconds) && microseconds > 0)
                motion->startStream(sensor, std::max(microseconds / 1e6, kShortestReportInterval));
        });
    }
}

void SimulatedMotion::startStream(MotionSensor sensor, double interval)
{
    uint64_t generation;
    {
        std::lock_guard lock(m_mutex);
        auto& stream = m_streams[slot(sensor)];
        stream.interval = interval;
        // A new number retires the chain of ticks already running, so a changed interval does not
        // leave two chains. The first reading comes after one interval, not at once.
        generation = ++stream.generation;
    }
    std::weak_ptr<SimulatedMotion> weak = weak_from_this();
    m_queue->after(interval, [weak, sensor, generation] {
        if (auto motion = weak.lock())
            motion->tick(sensor, generation);
    });
}

void SimulatedMotion::tick(MotionSensor sensor, uint64_t generation)
{
    std::shared_ptr<hw::HIDEventSystem> system;
    uint64_t serviceID;
    double interval;
    {
        // What the tick needs is copied out and the lock released, because nextReading below takes
        // m_mutex again.
        std::lock_guard lock(m_mutex);
        const auto& stream = m_streams[slot(sensor)];
        if (stream.generation != generation)
            return;   // a newer interval took over
        system = m_system.lock();
        serviceID = stream.serviceID;
        interval = stream.interval;
    }
    // The sensor stops once nobody watches it; setting the interval again starts it anew.
    if (!system || !serviceID || !system->isWatched(serviceID))
        return;
    Vector3 v = nextReading(sensor, core::Clock::current()->monotonic());
    system->dispatchEvent(serviceID, hw::HIDEvent::create(kEventTypes[slot(sensor)], {v.x, v.y, v.z}));
    std::weak_ptr<SimulatedMotion> weak = weak_from_this();
    // The next wait begins after this event is sent. If the interval was changed meanwhile, the
    // generation differs and that tick ends without a reading.
    m_queue->after(interval, [weak, sensor, generation] {
        if (auto motion = weak.lock())
            motion->tick(sensor, generation);
    });
}

}
