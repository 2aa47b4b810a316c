/*
 * Plays the movements of a simulated watch crown. A turn is planned as timed groups of steps, and
 * each group becomes a scroll event on the shared HID event system, a set of optical sensor
 * packets, or both. turn and the wearer's "crown" step both end in play, which queues the groups
 * on the crown's own queue; sendPackets then builds the packets of one group. Fetching the crown
 * through shared() also brings the HID service's step count into line and registers the wearer
 * step.
 */
#include <Sensors/SimulatedCrown.h>

#include <Core/Clock.h>
#include <Hardware/CrownWearer.h>
#include <Hardware/HIDEventSystem.h>
#include <System/WearerDispatch.h>
#include <System/WearerRegistration.h>
#include <Hardware/SharedInstance.h>
#include <Sensors/SensorsSection.h>
#include <Sensors/TKOndriDevice.h>
#include <Sensors/TKPacketWriter.h>
#include <Sensors/TKQuellDevice.h>
#include <algorithm>
#include <cmath>

namespace sensors {

namespace {

hw::SharedInstance<SimulatedCrown>& instance()
{
    static hw::SharedInstance<SimulatedCrown> shared;
    return shared;
}

core::Dictionary crownMatching()
{
    return core::Dictionary{{"PrimaryUsagePage", int64_t{0xFF0B}}, {"PrimaryUsage", int64_t{0x01}}};
}

std::shared_ptr<TKDevice> makeSensor(SimulatedCrown::OpticalSensor kind)
{
    switch (kind) {
    case SimulatedCrown::OpticalSensor::Ondri:
        return TKOndriDevice::create();
    case SimulatedCrown::OpticalSensor::Quell:
        return TKQuellDevice::create();
    case SimulatedCrown::OpticalSensor::None:
        break;
    }
    return {};
}

}

std::shared_ptr<SimulatedCrown> SimulatedCrown::shared()
{
    auto crown = instance().get();
    // The crown's HID service counts its steps the way this crown turns.
    for (const auto& service : hw::HIDEventSystem::shared()->servicesMatching({crownMatching()}))
        if (service->property("StepsPerTurn") != core::Value(crown->stepsPerTurn()))
            service->setProperty("StepsPerTurn", crown->stepsPerTurn());
    installWearerSteps();
    return crown;
}

// A crown set here does not touch the HID service's StepsPerTurn; that follows on the next call of
// shared().
void SimulatedCrown::setShared(std::shared_ptr<SimulatedCrown> crown)
{
    instance().set(std::move(crown));
}

std::shared_ptr<SimulatedCrown> SimulatedCrown::create(int64_t stepsPerTurn, OpticalSensor sensor)
{
    return std::make_shared<SimulatedCrown>(stepsPerTurn, sensor);
}

// A count of zero or less becomes the default, which keeps m_stepsPerTurn positive; sendPackets
// divides by it.
SimulatedCrown::SimulatedCrown(int64_t stepsPerTurn, OpticalSensor sensor)
    : m_stepsPerTurn(stepsPerTurn > 0 ? stepsPerTurn : kDefaultStepsPerTurn),
      m_kind(sensor),
      m_sensor(makeSensor(sensor)),
      m_queue(core::DispatchQueue::create("com.tamber.sensors.crown"))
{
}

std::shared_ptr<SimulatedCrown> SimulatedCrown::fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error)
{
    // A watch without the part has a crown of the default steps and no optical sensor.
    auto make = [] { return create(kDefaultStepsPerTurn, OpticalSensor::None); };
    return load(profile, kSensorsSection, error, make, [](auto& crown, const hw::ProfileNode& section) {
        allowSensorParts(section);
        auto part = section.optionalMember("crown");
        if (!part)
            return;
        part->allowOnly({"stepsPerTurn", "opticalSensor", "refuses"});
        int64_t steps = kDefaultStepsPerTurn;
        if (auto s = part->optionalMember("stepsPerTurn"))
            steps = s->integer(1, 100000);
        OpticalSensor kind = OpticalSensor::None;
        if (auto o = part->optionalMember("opticalSensor")) {
            auto name = o->string();
            if (name == "Ondri")
                kind = OpticalSensor::Ondri;
            else if (name == "Quell")
                kind = OpticalSensor::Quell;
            else if (name != "none")
                o->fail("expected \"Ondri\", \"Quell\" or \"none\"");
        }
        // The step count and the kind are const members, so the crown is made only after both are
        // read. The refusals come last because they are handed to its sensor.
        crown = create(steps, kind);
        if (auto refuses = part->optionalMember("refuses")) {
            refuses->forEachElement([&](const hw::ProfileNode& node) {
                auto operation = TKDevice::operationNamed(node.string());
                if (!operation)
                    node.fail("not an operation of the optical sensor");
                if (crown->m_sensor)
                    crown->m_sensor->refuse(*operation);
            });
        }
    });
}

void SimulatedCrown::turn(double degrees, double seconds, bool withPackets)
{
    if (!std::isfinite(degrees) || degrees == 0)
        return;
    // 90 degrees in 0.1 seconds give 900 degrees per second. Without a usable duration the speed
    // is so high that the whole turn takes practically no time.
    double speed = std::isfinite(seconds) && seconds > 0 ? std::fabs(degrees) / seconds : 1e12;
    play({{"degrees", std::fabs(degrees)}, {"direction", degrees < 0 ? "down" : "up"}, {"speed", speed}}, true,
         withPackets);
}

void SimulatedCrown::play(const core::Dictionary& fields, bool scrolls, bool packets)
{
    // The queued blocks hold only a weak pointer, so pending steps do not keep the crown alive. If
    // it goes away, scroll events are still sent, through the shared event system, while packets
    // stop.
    std::weak_ptr<SimulatedCrown> weak = weak_from_this();
    for (const auto& scroll : hw::CrownWearer::plan(fields, m_stepsPerTurn)) {
        m_queue->after(scroll.at, [weak, steps = scroll.steps, scrolls, packets] {
            if (scrolls)
                hw::HIDEventSystem::shared()->dispatchEventFrom(
                    crownMatching(), hw::HIDEvent::create(hw::kHIDEventTypeScroll, {0.0, static_cast<double>(steps)}));
            if (auto crown = weak.lock(); crown && packets)
                crown->sendPackets(steps);
        });
    }
}

void SimulatedCrown::installWearerSteps()
{
    static sys::WearerRegistration registration([](sys::WearerDispatch& dispatch) {
        dispatch.addHandler("crown", core::DispatchQueue::main(), [](const sys::WearerStep& step) {
            // Only a boolean true counts; a missing field, a number or a string is ignored.
            // Scrolls are off in this call because sending them here too would double the wearer's
            // turn.
            const auto* optical = step.fields.find("optical");
            if (optical && optical->isBoolean() && optical->boolValue())
                SimulatedCrown::shared()->play(step.fields, false, true);
        });
    });
    registration.ensure();
}

void SimulatedCrown::sendPackets(int64_t steps)
{
    if (!m_sensor)
        return;
    uint16_t frame;
    {
        // The lock covers just the counter, so no device call is made while holding it. The first
        // frame is 1, and after 65535 the number wraps to 0.
        std::lock_guard lock(m_mutex);
        frame = ++m_frameNumber;
    }
    // A brighter reflection while the crown moves faster; the sensor's counts follow the steps.
    auto moved = static_cast<uint16_t>(std::min<int64_t>(std::llabs(steps), 4000));
    tk::Channels dark{}, light{};
    for (size_t s = 0; s < tk::kSamples; ++s)
        for (size_t c = 0; c < tk::kChannels; ++c) {
            dark[s][c] = static_cast<uint16_t>(100 + c);
            light[s][c] = static_cast<uint16_t>(1000 + 10 * c + moved);
        }
    // Milliseconds are reduced modulo 2^32 while still a double, because converting a larger value
    // to uint32_t would be undefined. The timestamp therefore starts over after about 49.7 days.
    auto timestamp = static_cast<uint32_t>(std::fmod(core::Clock::current()->monotonic() * 1000, 4294967296.0));
    tk::PacketHeader header{1, frame, 0, timestamp, 0, 1, 512, 7};
    tk::AlgorithmValues algorithm;
    algorithm.packetTrigger = 1;
    algorithm.countsPerRevolution = kCountsPerRevolution;
    // 12 steps of 360 give 12 * 1024 / 360 = 34 counts; the division truncates toward zero, so -12
    // steps give -34. The clamp holds large movements at the ends of int16_t instead of changing
    // their sign.
    algorithm.countDelta = static_cast<int16_t>(std::clamp<int64_t>(
        steps * kCountsPerRevolution / m_stepsPerTurn, INT16_MIN, INT16_MAX));
    algorithm.fingerDetect = 1;
    algorithm.timeDelta = static_cast<uint32_t>(hw::CrownWearer::kInterval * 1000);
    std::array<int16_t, tk::kDebugEntries> phases{};
    std::array<uint8_t, tk::kDebugEntries> scans{};
    for (size_t i = 0; i < tk::kDebugEntries; ++i) {
        phases[i] = static_cast<int16_t>(static_cast<int64_t>(i) * 16 - 256 + algorithm.countDelta);
        scans[i] = static_cast<uint8_t>(i % 4);
    }
    // An Ondri takes its header as a separate argument, the same one for all three packets. For a
    // Quell the writer gets the header along with each payload, so the second argument stays
    // empty.
    if (m_kind == OpticalSensor::Ondri) {
        auto h = tk::TKPacketWriter::ondriHeader(header);
        m_sensor->sendImagePacket(tk::TKPacketWriter::ondriImage(dark, light), h);
        m_sensor->sendAlgorithmPacket(tk::TKPacketWriter::ondriAlgorithm(algorithm), h);
        m_sensor->sendDebugPacket(tk::TKPacketWriter::ondriDebug(phases, scans), h);
    } else {
        m_sensor->sendImagePacket(tk::TKPacketWriter::quellImage(header, dark, light), {});
        m_sensor->sendAlgorithmPacket(tk::TKPacketWriter::quellAlgorithm(header, algorithm), {});
        m_sensor->sendDebugPacket(tk::TKPacketWriter::quellDebug(header, phases), {});
    }
}

}
