/*
 * Simulates the ambient light sensor as a chain of delayed ticks on its own queue. Attaching finds
 * the HID service and observes its report interval; setting that interval starts the chain, and
 * each tick sends one reading and schedules the next while the service is watched. Samples played
 * by the wearer are sent separately and hold back the regular readings until they end. A
 * generation number retires old chains, and the mutex guards the values that callers, observers
 * and ticks share.
 */
#include <Core/Clock.h>
#include <Hardware/HIDEvent.h>
#include <Hardware/ProfileNode.h>
#include <Hardware/SharedInstance.h>
#include <Sensors/SensorsSection.h>
#include <Sensors/SimulatedAmbientLight.h>
#include <System/WearerDispatch.h>
#include <algorithm>
#include <cmath>

namespace sensors {

namespace {
constexpr int64_t kUsagePage = 0xFF00;
constexpr int64_t kUsage = 4;

hw::SharedInstance<SimulatedAmbientLight>& instance()
{
    static hw::SharedInstance<SimulatedAmbientLight> shared;
    return shared;
}

// A null channel becomes NaN; all five places must still be present.
SimulatedAmbientLight::Reading readReading(const hw::ProfileNode& node)
{
    if (node.count() != 5)
        node.fail("expected five values (lux, red, green, blue, clear)");
    SimulatedAmbientLight::Reading r{};
    for (size_t i = 0; i < 5; ++i) {
        auto element = node.element(i);
        r[i] = element.value().isNull() ? NAN : element.number();
    }
    return r;
}
}

SimulatedAmbientLight::SimulatedAmbientLight(Reading values, std::vector<Reading> stream)
    : m_queue(core::DispatchQueue::create("com.tamber.orrin.sensors.als")), m_values(values),
      m_given(stream.begin(), stream.end())
{
}

std::shared_ptr<SimulatedAmbientLight> SimulatedAmbientLight::create(Reading values, std::vector<Reading> stream)
{
    return std::make_shared<SimulatedAmbientLight>(values, std::move(stream));
}

std::shared_ptr<SimulatedAmbientLight> SimulatedAmbientLight::fromProfile(const core::DeviceProfile& profile,
                                                                          core::ErrorPtr* error)
{
    auto make = [] { return create(); };
    return load(profile, kSensorsSection, error, make, [&](auto& sensor, const hw::ProfileNode& section) {
        allowSensorParts(section);
        auto part = section.optionalMember("ambientLight");
        // A profile without this part keeps the default values and an empty stream.
        if (!part)
            return;
        part->allowOnly({"values", "stream"});
        if (auto values = part->optionalMember("values"))
            sensor->setValues(readReading(*values));
        if (auto stream = part->optionalMember("stream")) {
            std::vector<Reading> given;
            stream->forEachElement([&](const hw::ProfileNode& r) { given.push_back(readReading(r)); });
            sensor->setStream(std::move(given));
        }
    });
}

std::shared_ptr<SimulatedAmbientLight> SimulatedAmbientLight::shared()
{
    auto sensor = instance().get();
    // Attaching on every call follows a replaced HID system; for the same system it returns early.
    sensor->attach(hw::HIDEventSystem::shared());
    return sensor;
}

void SimulatedAmbientLight::setShared(std::shared_ptr<SimulatedAmbientLight> sensor)
{
    instance().set(std::move(sensor));
}

void SimulatedAmbientLight::setValues(Reading values)
{
    std::lock_guard lock(m_mutex);
    m_values = values;
}

void SimulatedAmbientLight::setStream(std::vector<Reading> values)
{
    std::lock_guard lock(m_mutex);
    m_given.assign(values.begin(), values.end());
}

SimulatedAmbientLight::Reading SimulatedAmbientLight::nextReading()
{
    std::lock_guard lock(m_mutex);
    // Given readings go out once each, in order; after that the steady values repeat.
    if (m_given.empty())
        return m_values;
    Reading r = m_given.front();
    m_given.pop_front();
    return r;
}

void SimulatedAmbientLight::attach(const std::shared_ptr<hw::HIDEventSystem>& system)
{
    if (!system)
        return;
    // The callbacks hold the sensor weakly, so a registered handler or pending tick does not keep
    // it alive.
    std::weak_ptr<SimulatedAmbientLight> weak = weak_from_this();
    {
        std::lock_guard lock(m_mutex);
        if (m_system.lock() == system)
            return;
        m_system = system;
        m_serviceID = 0;
        // Retires any tick still queued for the previous system.
        ++m_generation;
        // The handler is not tied to a system, so it is kept when the sensor moves to another one.
        if (!m_wearerToken)
            m_wearerToken = sys::WearerDispatch::shared()->addHandler("sensor", m_queue, [weak](const sys::WearerStep& step) {
                auto self = weak.lock();
                auto name = step.fields.get("sensor");
                auto samples = step.fields.get("samples");
                if (!self || !name || name->stringValue() != "als" || !samples || !samples->isArray())
                    return;
                std::vector<std::pair<double, Reading>> played;
                for (const auto& sample : *samples->ifArray()) {
                    const core::Dictionary* s = sample.ifDictionary();
                    auto t = s ? s->get("t") : std::nullopt;
                    auto values = s ? s->get("values") : std::nullopt;
                    if (!t || !values || !values->isArray())
                        continue;
                    // Short lists leave the remaining channels NaN and extra values are ignored:
                    // [50, 1] gives 50, 1, NaN, NaN, NaN.
                    Reading r{NAN, NAN, NAN, NAN, NAN};
                    const auto& list = *values->ifArray();
                    for (size_t i = 0; i < std::min<size_t>(5, list.size()); ++i)
                        r[i] = list[i].isNumber() ? list[i].doubleValue() : NAN;
                    played.emplace_back(t->doubleValue(), r);
                }
                self->playSamples(played);
            });
    }
    auto services = system->servicesMatching({core::Dictionary{{"PrimaryUsagePage", kUsagePage}, {"PrimaryUsage", kUsage}}});
    // The service ID stays 0, which makes sending do nothing.
    if (services.empty())
        return;
    auto service = services.back();
    {
        std::lock_guard lock(m_mutex);
        m_serviceID = service->registryID();
    }
    service->setPropertyObserver([weak](const std::string& key, const core::Value& value) {
        auto self = weak.lock();
        if (!self || key != "ReportInterval" || !value.isNumber())
            return;
        double microseconds = value.doubleValue();
        // 100000 microseconds gives 0.1 seconds; 500 would give 0.0005 and is raised to 0.001.
        // Zero, negative and non-finite intervals change nothing.
        if (std::isfinite(microseconds) && microseconds > 0)
            self->startStream(std::max(microseconds / 1e6, kShortestReportInterval));
    });
}

// Raising the generation makes a tick of the earlier chain stop when it runs, so setting the
// interval twice does not double the rate. The first reading comes one interval later, not at
// once.
void SimulatedAmbientLight::startStream(double interval)
{
    uint64_t generation;
    {
        std::lock_guard lock(m_mutex);
        m_interval = interval;
        generation = ++m_generation;
    }
    std::weak_ptr<SimulatedAmbientLight> weak = weak_from_this();
    m_queue->after(interval, [weak, generation] {
        if (auto self = weak.lock())
            self->tick(generation);
    });
}

void SimulatedAmbientLight::send(const Reading& reading)
{
    std::shared_ptr<hw::HIDEventSystem> system;
    uint64_t serviceID;
    {
        // The system and ID are copied so that the event is dispatched without the lock; a watcher
        // calling back into the sensor would otherwise block on it.
        std::lock_guard lock(m_mutex);
        system = m_system.lock();
        serviceID = m_serviceID;
    }
    if (!system || !serviceID || !system->isWatched(serviceID))
        return;
    system->dispatchEvent(serviceID, hw::HIDEvent::create(hw::kHIDEventTypeAmbientLightSensor,
                                                          {reading[0], reading[1], reading[2], reading[3], reading[4]}));
}

void SimulatedAmbientLight::tick(uint64_t generation)
{
    double interval;
    bool overridden;
    {
        std::lock_guard lock(m_mutex);
        if (generation != m_generation)
            return;   // a newer interval took over
        interval = m_interval;
        overridden = core::Clock::current()->monotonic() < m_overrideUntil;
    }
    std::shared_ptr<hw::HIDEventSystem> system = m_system.lock();
    if (!system || !system->isWatched(m_serviceID))
        return;   // the sensor stops once nobody watches it; setting the interval again starts it anew
    // While samples play, the chain keeps ticking but takes no reading, so the given stream
    // resumes where it paused.
    if (!overridden)
        send(nextReading());
    std::weak_ptr<SimulatedAmbientLight> weak = weak_from_this();
    m_queue->after(interval, [weak, generation] {
        if (auto self = weak.lock())
            self->tick(generation);
    });
}

void SimulatedAmbientLight::playSamples(const std::vector<std::pair<double, Reading>>& samples)
{
    double last = 0;
    // Samples need not be in time order, so the latest time is searched for.
    for (const auto& [at, reading] : samples)
        last = std::max(last, at);
    {
        std::lock_guard lock(m_mutex);
        // The small margin keeps a regular tick at the very moment of the last sample paused:
        // played at 100 with a last sample at 2, the pause still covers 102.
        m_overrideUntil = core::Clock::current()->monotonic() + last + 1e-9;
    }
    std::weak_ptr<SimulatedAmbientLight> weak = weak_from_this();
    for (const auto& [at, reading] : samples)
        m_queue->after(std::max(0.0, at), [weak, reading = reading] {
            if (auto self = weak.lock())
                self->send(reading);
        });
}

}
